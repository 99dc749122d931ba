/*
 * Turns one received command line into the simulated unlocker's reply. ExecuteCommand matches the
 * command against exact names or prefixes and hands any argument to a small helper. Reads and
 * writes work on unlocker.groups, the store it shares with the caller. A reply either ends in
 * OK\r\n or is ERROR\r\n on its own.
 */
#include "tools/unlocker-sim/command_set.h"

#include "tools/unlocker-sim/decimal.h"
#include "tools/unlocker-sim/record_lines.h"

#include <optional>
#include <string_view>
#include <vector>

namespace unlocker_sim {
namespace {

const char kOk[] = "OK\r\n";
const char kError[] = "ERROR\r\n";

// The argument after `prefix` when `command` begins with it.
std::optional<std::string> ArgumentOf(const std::string& command, std::string_view prefix) {
    // A command shorter than the prefix compares unequal, so substr is never called past the end.
    if (command.compare(0, prefix.size(), prefix) == 0) {
        return command.substr(prefix.size());
    }
    return std::nullopt;
}

// Keeps empty fields, so the count is exact: "a,,b" gives three fields and an empty string gives
// one.
std::vector<std::string> SplitAll(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t pos = s.find(sep, start);
        if (pos == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// AT+IREADLOCK2= and AT+IREADLOCK=: "ALL" or a group number.
std::string ReadLocks(const std::string& argument, const std::vector<Group>& groups, bool newer) {
    std::optional<int> only;
    // Only the exact text "ALL" reads every group; anything else must parse as a group number or
    // the reply is ERROR.
    if (argument != "ALL") {
        only = ParseGroupNumber(argument);
        if (!only) {
            return kError;
        }
    }
    // `newer` picks the line format: true for AT+IREADLOCK2=, false for AT+IREADLOCK=.
    return (newer ? LockLines(groups, only) : OlderLockLines(groups, only)) + kOk;
}

// AT+IWRITELOCK=group,barcode,model,state,auth: appends a manually entered
// record, making the group when there is none.
std::string WriteLock(const std::string& argument, Options& unlocker, const std::string& now) {
    // Checked before any parsing, so even a malformed write line gets the FULL reply when writes
    // are refused.
    if (unlocker.faults.refuseWrites) {
        return std::string("+IWRITELOCK: FULL\r\n") + kOk;
    }
    const std::vector<std::string> f = SplitAll(argument, ',');
    // Exactly five fields are required: "3,AB1,0,1,x" gives group 3. A comma inside a value makes
    // six fields and the reply is ERROR.
    const std::optional<int> number = f.size() == 5 ? ParseGroupNumber(f[0]) : std::nullopt;
    if (!number || argument.find_first_of("\r\n") != std::string::npos) {
        return kError;
    }
    // The label is used only when the group has to be made; group 3 with suffix S gets label "3S".
    Group& group = FindOrAddGroup(unlocker.groups, *number,
                                  std::to_string(*number) + unlocker.labelSuffix, now);
    // Appended at the end of the group, so records keep the order in which they were written.
    group.records.push_back(LockRecord{f[1], f[2], f[3], f[4], now, "3"});
    return kOk;
}

} // namespace

std::string CommandOf(const std::string& rawLine) {
    // Starts the command at the first "AT", e.g. "\nAT+IBATTERY" gives "AT+IBATTERY". A line
    // without "AT" stays as it is and then matches no command, so it gets ERROR.
    const size_t at = rawLine.find("AT");
    return at == std::string::npos ? rawLine : rawLine.substr(at);
}

std::string ExecuteCommand(const std::string& command, Options& unlocker,
                           std::int64_t& lastSyncTime, const std::string& now) {
    std::vector<Group>& groups = unlocker.groups;
    if (command == "AT+IBATTERY") {
        return "+IBATTERY: " + unlocker.battery + "\r\n" + kOk;
    }
    if (command == "AT+IVERSION") {
        return "+IVERSION: " + unlocker.version + "\r\n" + kOk;
    }
    if (command == "AT+IREADGROUP") {
        return GroupLines(groups) + kOk;
    }
    if (auto arg = ArgumentOf(command, "AT+IREADLOCK2=")) {
        return ReadLocks(*arg, groups, true);
    }
    if (auto arg = ArgumentOf(command, "AT+IREADLOCK=")) {
        return ReadLocks(*arg, groups, false);
    }
    if (command == "AT+IFLUSHLOCK") {
        // Empties the whole store, with no argument.
        groups.clear();
        return kOk;
    }
    if (auto arg = ArgumentOf(command, "AT+IFLUSHGROUP=")) {
        const std::optional<int> number = ParseGroupNumber(*arg);
        if (!number) {
            return kError;
        }
        FlushGroup(groups, *number);
        return kOk;
    }
    if (auto arg = ArgumentOf(command, "AT+IDELETEGROUP=")) {
        const std::optional<int> number = ParseGroupNumber(*arg);
        if (!number) {
            return kError;
        }
        DeleteGroup(groups, *number);
        return kOk;
    }
    if (auto arg = ArgumentOf(command, "AT+IWRITELOCK=")) {
        return WriteLock(*arg, unlocker, now);
    }
    if (auto arg = ArgumentOf(command, "AT+ISYNCTIME=")) {
        // Takes any signed 64-bit value, negative ones included; only non-numbers and overflow get
        // ERROR.
        const std::optional<std::int64_t> seconds = ParseDecimal(*arg, INT64_MIN, INT64_MAX);
        if (!seconds) {
            return kError;
        }
        lastSyncTime = *seconds;
        return kOk;
    }
    return kError;
}

} // namespace unlocker_sim
