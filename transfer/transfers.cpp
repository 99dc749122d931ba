#include "transfer/transfers.h"

#include "records/write_text.h"
#include "text/leading_int.h"

#include <algorithm>
#include <new>

namespace transfer {

namespace {

// Runs `read` over a zeroed buffer of `size` bytes from the heap; the reply is
// the text up to the first NUL.
template <class Read> ReadStatus ReadReply(int size, std::string& reply, Read read) {
    std::vector<char> buffer;
    try {
        buffer.assign(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        return {-1, true};
    }
    const int result = read(buffer.data(), size);
    if (result >= 0) {
        const auto end = std::find(buffer.begin(), buffer.end(), '\0');
        reply.assign(buffer.begin(), end);
    }
    return {result, false};
}

} // namespace

GroupListRead ReadGroupList(UnlockerOperations& unlocker) {
    GroupListRead read;
    std::string reply;
    read.status = ReadReply(kGroupReplySize, reply, [&](char* buffer, int size) {
        return unlocker.ReadGroup(buffer, size);
    });
    if (read.status.Ok())
        read.groups = records::ParseGroupReply(reply);
    return read;
}

GroupRecordsRead ReadGroupRecords(UnlockerOperations& unlocker, int group) {
    GroupRecordsRead read;
    std::string reply;
    read.status = ReadReply(kLockReplySize, reply, [&](char* buffer, int size) {
        return unlocker.ReadByGroupExt(group, buffer, size);
    });
    if (read.status.Ok())
        read.rows = records::ParseLockReply(reply, &read.unreadableLines);
    return read;
}

bool FlushGroupForWrite(UnlockerOperations& unlocker, int group, int* result) {
    const int flushed = unlocker.FlushByGroup(group);
    if (result)
        *result = flushed;
    return flushed >= 0;
}

std::string FlushFailedText(int group) {
    return "清空第 " + std::to_string(group) + " 组失败：解锁器没有应答，未写入任何记录";
}

WriteOutcome WriteGroup(UnlockerOperations& unlocker, std::optional<int> group,
                        const std::vector<records::LockRecord>& rows) {
    WriteOutcome outcome;
    outcome.sent = static_cast<int>(rows.size());
    if (group && !FlushGroupForWrite(unlocker, *group, &outcome.flushResult)) {
        outcome.flushFailed = true;
        return outcome;
    }
    outcome.writeResult = unlocker.Write(records::WriteText(rows));
    outcome.accepted = std::max(outcome.writeResult, 0);
    return outcome;
}

int DeleteGroup(UnlockerOperations& unlocker, int group) {
    return unlocker.DeleteGroup(group);
}

int DeleteAllGroups(UnlockerOperations& unlocker) {
    return unlocker.Flush();
}

std::optional<int> BatteryPercent(const std::string& field) {
    const int value = text::ReadLeadingInt(field);
    if (value < 0 || value > 100)
        return std::nullopt;
    return value;
}

std::string BatteryText(const std::string& field) {
    const std::optional<int> percent = BatteryPercent(field);
    return percent ? std::to_string(*percent) + "%" : "---";
}

} // namespace transfer
