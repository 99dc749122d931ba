// Invariants of the simulated unlocker's command set
// (tools/unlocker-sim/command_set.h), for any run of command lines against a
// small store: no crash; every reply is "ERROR\r\n" or text closed by
// "OK\r\n"; the groups stay in strictly ascending order of number; and the
// group list it answers reads back (records/reply_text.h) as one entry a
// group, with the group numbers in order, and its records read back as one
// row a record, with the same barcodes in the same order.
#include "fuzz/fuzz_check.h"
#include "records/reply_text.h"
#include "tools/unlocker-sim/command_set.h"
#include "tools/unlocker-sim/options.h"
#include "tools/unlocker-sim/sample_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    static const std::vector<unlocker_sim::Group> kSample = unlocker_sim::SampleGroups(3, 2);

    unlocker_sim::Options unlocker;
    unlocker.groups = kSample;
    std::int64_t lastSyncTime = 0;

    // One command a line, as the serving loop cuts them at LF.
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        const std::string reply = unlocker_sim::ExecuteCommand(
            unlocker_sim::CommandOf(line), unlocker, lastSyncTime, "2024-05-06 09:22:17");
        FUZZ_CHECK(reply == "ERROR\r\n" || EndsWith(reply, "OK\r\n"));
        for (std::size_t i = 1; i < unlocker.groups.size(); ++i)
            FUZZ_CHECK(unlocker.groups[i - 1].number < unlocker.groups[i].number);
    }

    const std::string groupReply =
        unlocker_sim::ExecuteCommand("AT+IREADGROUP", unlocker, lastSyncTime, "");
    FUZZ_CHECK(EndsWith(groupReply, "OK\r\n"));
    const auto entries =
        records::ParseGroupReply(std::string_view(groupReply).substr(0, groupReply.size() - 4));
    FUZZ_CHECK(entries.size() == unlocker.groups.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(entries[i].number == unlocker.groups[i].number);

    const std::string lockReply =
        unlocker_sim::ExecuteCommand("AT+IREADLOCK2=ALL", unlocker, lastSyncTime, "");
    FUZZ_CHECK(EndsWith(lockReply, "OK\r\n"));
    const auto rows =
        records::ParseLockReply(std::string_view(lockReply).substr(0, lockReply.size() - 4));
    std::size_t row = 0;
    for (const unlocker_sim::Group& group : unlocker.groups) {
        for (const unlocker_sim::LockRecord& record : group.records) {
            // A line with a NUL byte is no record to the program: unreadable.
            const std::string fields = record.barcode + record.model + record.lockState +
                                       record.authCode + record.collectedAt + record.method;
            if (fields.find('\0') != std::string::npos)
                continue;
            FUZZ_CHECK(row < rows.size());
            FUZZ_CHECK(rows[row].group == std::to_string(group.number));
            FUZZ_CHECK(rows[row].barcode == record.barcode);
            ++row;
        }
    }
    FUZZ_CHECK(row == rows.size());
    return 0;
}
