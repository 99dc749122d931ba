// The subcommands of quillon-cli. Each returns the process's exit status
// (exit_codes.h); arguments have been checked by the parser in main.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct GlobalOptions {
    bool json = false;  // one JSON document on stdout instead of text
    bool quiet = false; // no progress on stderr
    // The record history: another archive than the user's, or none at all.
    std::optional<std::string> archive;
    bool noHistory = false;
};

int RunPorts(const GlobalOptions& options, bool existingOnly);
int RunConnect(const GlobalOptions& options);
int RunSyncTime(const GlobalOptions& options);
// Until an unlocker answers the port search, or `timeoutSeconds` passed.
int RunWait(const GlobalOptions& options, std::optional<double> timeoutSeconds);
int RunGroups(const GlobalOptions& options);
// `allowPartial`: export the records read even when some lines of the group
// could not be read (the file then lacks them).
int RunRecords(const GlobalOptions& options, int group,
               const std::optional<std::string>& exportPath, bool allowPartial);
int RunCheck(const GlobalOptions& options, const std::string& file);
// `verify`: read the group back afterwards and compare it with the file.
int RunWrite(const GlobalOptions& options, int group, const std::string& file, bool verify);
// `allowPartial`: delete even when some lines of the copy kept first could
// not be read.
int RunDeleteGroup(const GlobalOptions& options, int group, bool confirmed, bool allowPartial);
int RunDeleteAll(const GlobalOptions& options, bool confirmed, bool allowPartial);

struct HistoryOptions {
    std::optional<int> group;
    std::optional<std::string> barcode;    // any part of a barcode or an authorization code
    std::optional<std::string> since;      // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", local time
    bool team = false;                     // the team archive instead of the local one
    std::optional<std::string> show;       // a snapshot's id (its UUID with team)
    std::optional<std::string> exportPath; // with show
    bool allowInvalid = false;             // export records that break the rule
    std::optional<int> pruneDays;
    std::optional<std::string> maxSize; // bytes, K, M or G
};
// Lists snapshots; with `show` one snapshot and its records (exported with
// `exportPath`); with a limit sets the retention and prunes. With `team`
// the same in the team archive (`show` then names a UUID).
int RunHistory(const GlobalOptions& options, const HistoryOptions& history);

struct TeamOptions {
    std::optional<std::string> configure; // team configure CONNINFO ("" clears it)
    std::optional<std::string> conninfo;  // instead of the configured one (an administrator's)
    bool init = false;
    bool status = false;
    bool sync = false;
    std::optional<int> pruneDays; // team prune --older-than DAYS
};
int RunTeam(const GlobalOptions& options, const TeamOptions& team);

} // namespace cli
