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
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace transfer {

// Reply buffers: the group list and one group's records to begin with. A
// reply that fills its buffer is read again into one four times as large, up
// to kMaxReplySize (a group of 3,000 records with long model names is over
// 300 KB; imports take files of any size, so groups can be as large).
inline constexpr int kGroupReplySize = 131072;
inline constexpr int kLockReplySize = 262144;
inline constexpr int kMaxReplySize = 64 * 1024 * 1024;

// A read's outcome: the library's result (negative: failed), or no memory
// for the reply buffer.
struct ReadStatus {
    int result = -1;
    bool outOfMemory = false;
    bool tooLarge = false; // still filled the largest buffer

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
    // Lock lines with too few fields or a NUL byte: not in rows, and so the
    // rows are not the whole group.
    std::size_t unreadableLines = 0;
};
GroupRecordsRead ReadGroupRecords(UnlockerOperations& unlocker, int group);
// Every record of every group in one reply, read like a group's records.
GroupRecordsRead ReadAllRecords(UnlockerOperations& unlocker);

// How a write went, line by line and as read back.
struct WriteOutcome {
    int total = 0;              // records to write
    int flushResult = 0;        // the group flush's result (0 when no group was flushed)
    bool flushFailed = false;   // no answer to the flush: nothing was written
    int sent = 0;               // write lines that went out
    int accepted = 0;           // answered with a bare OK
    int refused = 0;            // answered with text
    int unanswered = 0;         // no answer within the time limit
    bool stoppedSilent = false; // kSilentLinesToStop unanswered in a row
    bool stoppedNoPort = false; // the port was gone: nothing more could go out
    bool stoppedByCaller = false;

    // The group read back after the lines, compared with what was sent by
    // barcode (each occurrence of a barcode paired with the next one of the
    // same barcode on the other side): the barcodes of each kind, code page
    // 936 bytes, in the order met.
    bool verifyRan = false;
    bool verifyReadFailed = false;
    std::vector<std::string> missingBarcodes; // sent, not in the group
    std::vector<std::string> extraBarcodes;   // in the group, not sent
    std::vector<std::string> changedBarcodes; // in both, lock state or code differ
    int unreadableLines = 0;                  // lines of the group read back that are no record
    int missing = 0;                          // missingBarcodes.size()
    int extra = 0;                            // extraBarcodes.size() + unreadableLines
    int changed = 0;                          // changedBarcodes.size()

    bool Stopped() const {
        return flushFailed || stoppedSilent || stoppedNoPort || stoppedByCaller;
    }
    bool Verified() const {
        return verifyRan && !verifyReadFailed && missing == 0 && extra == 0 && changed == 0;
    }
    // Only this is a success: the group holds what was sent (or, without a
    // read-back, every line was accepted).
    bool Succeeded() const {
        if (Stopped() || sent != total)
            return false;
        return verifyRan ? Verified() : accepted == total;
    }
};

// After this many write lines in a row without an answer the unlocker counts
// as gone: the write stops instead of waiting 3 s for each of the rest.
inline constexpr int kSilentLinesToStop = 3;

struct WriteOptions {
    // Read the group back after the lines and compare (needs a group).
    bool verify = true;
    // After each line: its index in the rows and the library's result; false
    // stops the write there (an interrupt).
    std::function<bool(std::size_t index, int result)> afterLine;
};

// Flushes `group` (when there is one) and writes every record, one write line
// at a time, then reads the group back. A flush without an answer stops
// before anything is sent: lines appended to a group that was not emptied
// would double it.
WriteOutcome WriteGroup(UnlockerOperations& unlocker, std::optional<int> group,
                        const std::vector<records::LockRecord>& rows,
                        const WriteOptions& options = {});

// The flush that starts every write of a group; false when the unlocker did
// not answer it, and then nothing may be written.
bool FlushGroupForWrite(UnlockerOperations& unlocker, int group, int* result = nullptr);
// "清空第 N 组失败：解锁器没有应答，未写入任何记录"
std::string FlushFailedText(int group);
// The first line of the message after a write that did not succeed: the
// failure text, or that the operator stopped it.
const char* WriteFailureHeadline(const WriteOutcome& outcome);
// What went wrong with a write that did not succeed, one line a fact (UTF-8),
// after the headline.
std::string WriteProblemText(const WriteOutcome& outcome, std::optional<int> group);

// A failure text of the program, with the reason on a second line when the
// library's `result` says that no port is open.
std::string FailureText(const char* failedText, int result);
// The failure text with the reason that no unlocker is connected.
std::string NotConnectedText(const char* failedText);

// The deletions: the library's results.
int DeleteGroup(UnlockerOperations& unlocker, int group);
int DeleteAllGroups(UnlockerOperations& unlocker);

// The battery as the operator sees it: "%d%%" of the unlocker's battery field
// read as a C integer (no digits: 0) when it lies from 0 to 100, else "---".
std::optional<int> BatteryPercent(const std::string& field);
std::string BatteryText(const std::string& field);

} // namespace transfer
