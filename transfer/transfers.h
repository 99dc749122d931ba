// The rules of moving records between the operator and the unlocker, written
// once for the program and quillon-cli: reading the group list and a group's
// records whole, the write (the group flushed first, nothing written when the
// flush gets no answer, accepted lines counted against the lines sent), the
// deletions, and the battery text. No wx: the callers show the outcome.
#pragma once

#include "records/lock_record.h"
#include "records/reply_text.h"
#include "transfer/unlocker_operations.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace transfer {

// Reply buffers: the group list and one group's records.
inline constexpr int kGroupReplySize = 131072;
inline constexpr int kLockReplySize = 262144;

// A read's outcome: the library's result (negative: failed), or no memory
// for the reply buffer.
struct ReadStatus {
    int result = -1;
    bool outOfMemory = false;

    bool Ok() const { return !outOfMemory && result >= 0; }
};

struct GroupListRead {
    ReadStatus status;
    std::vector<records::GroupEntry> groups;
};
GroupListRead ReadGroupList(UnlockerOperations& unlocker);

struct GroupRecordsRead {
    ReadStatus status;
    std::vector<records::LockRecord> rows;
    std::size_t unreadableLines = 0; // lock lines with too few fields, not in rows
};
GroupRecordsRead ReadGroupRecords(UnlockerOperations& unlocker, int group);

struct WriteOutcome {
    int flushResult = 0;      // the group flush's result (0 when no group was flushed)
    bool flushFailed = false; // no answer to the flush: nothing was written
    int writeResult = 0;      // the write's result: lines accepted, or negative
    int sent = 0;             // records in the write text
    int accepted = 0;         // records the unlocker took

    bool Succeeded() const { return !flushFailed && writeResult >= 0 && accepted == sent; }
};

// Flushes `group` (when there is one), then writes every record in one text
// of write lines. A flush without an answer stops before anything is sent:
// lines appended to a group that was not emptied would double it.
WriteOutcome WriteGroup(UnlockerOperations& unlocker, std::optional<int> group,
                        const std::vector<records::LockRecord>& rows);

// The flush that starts every write of a group; false when the unlocker did
// not answer it, and then nothing may be written.
bool FlushGroupForWrite(UnlockerOperations& unlocker, int group, int* result = nullptr);
// "清空第 N 组失败：解锁器没有应答，未写入任何记录"
std::string FlushFailedText(int group);

// The deletions: the library's results.
int DeleteGroup(UnlockerOperations& unlocker, int group);
int DeleteAllGroups(UnlockerOperations& unlocker);

// The battery as the operator sees it: "%d%%" of the unlocker's battery field
// read as a C integer (no digits: 0) when it lies from 0 to 100, else "---".
std::optional<int> BatteryPercent(const std::string& field);
std::string BatteryText(const std::string& field);

} // namespace transfer
