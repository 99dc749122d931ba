#include "transfer/transfers.h"

#include "linklib/vaultix.h"
#include "records/write_text.h"
#include "text/leading_int.h"
#include "transfer/operator_texts.h"

#include "text/cp936.h"

#include <algorithm>
#include <map>
#include <new>

namespace transfer {

namespace {

// True when a failed read left the buffer full: the library stopped at its
// end, leaving room only for the closing NUL.
bool FilledUp(const std::vector<char>& buffer) {
    return buffer.size() >= 2 && buffer[buffer.size() - 2] != '\0';
}

// Runs `read` over a zeroed buffer from the heap, `size` bytes to begin with
// and larger while the reply fills it. The reply is the library's count of
// bytes, NUL bytes inside it included (they must not hide the records
// behind them).
template <class Read> ReadStatus ReadReply(int size, std::string& reply, Read read) {
    for (;;) {
        std::vector<char> buffer;
        try {
            buffer.assign(static_cast<std::size_t>(size), '\0');
        } catch (const std::bad_alloc&) {
            return {-1, true, false};
        }
        const int result = read(buffer.data(), size);
        if (result >= 0) {
            reply.assign(buffer.data(), static_cast<std::size_t>(std::min(result, size - 1)));
            return {result, false, false};
        }
        if (!FilledUp(buffer))
            return {result, false, false};
        if (size >= kMaxReplySize)
            return {result, false, true};
        size = size > kMaxReplySize / 4 ? kMaxReplySize : size * 4;
    }
}

// Record lines read whole through `call` (one group's or every group's) and
// parsed, the unreadable ones counted.
template <class Call> GroupRecordsRead ReadLockRows(Call call) {
    GroupRecordsRead read;
    std::string reply;
    read.status = ReadReply(kLockReplySize, reply, call);
    if (read.status.Ok())
        read.rows = records::ParseLockReply(reply, &read.unreadableLines);
    return read;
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
    return ReadLockRows(
        [&](char* buffer, int size) { return unlocker.ReadByGroupExt(group, buffer, size); });
}

GroupRecordsRead ReadAllRecords(UnlockerOperations& unlocker) {
    return ReadLockRows([&](char* buffer, int size) { return unlocker.ReadAllExt(buffer, size); });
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

std::string FailureText(const char* failedText, int result) {
    return result == VAULTIX_NO_PORT ? NotConnectedText(failedText) : std::string(failedText);
}

std::string NotConnectedText(const char* failedText) {
    return std::string(failedText) + "\n" + kNotConnectedText;
}

namespace {

// The fields a write line carries, as the unlocker stores them.
bool SameRecord(const records::LockRecord& sent, const records::LockRecord& stored) {
    return sent.barcode == stored.barcode && sent.authCode == stored.authCode &&
           records::LockStateCode(sent.lockState) == records::LockStateCode(stored.lockState);
}

// A keyed difference: a record refused in the middle is one barcode
// missing, not every record after it "changed". Records of the same barcode
// pair up identical ones first, then in order.
void CompareReadBack(WriteOutcome& outcome, const std::vector<records::LockRecord>& sent,
                     const GroupRecordsRead& read) {
    outcome.verifyRan = true;
    if (!read.status.Ok()) {
        outcome.verifyReadFailed = true;
        return;
    }
    std::map<std::string, std::vector<std::size_t>> storedAt;
    for (std::size_t i = 0; i < read.rows.size(); ++i)
        storedAt[read.rows[i].barcode].push_back(i);
    std::vector<bool> paired(read.rows.size(), false);
    // The first stored record of `r`'s barcode not yet paired that `fits`.
    const auto pair = [&](const records::LockRecord& r, auto fits) -> bool {
        const auto at = storedAt.find(r.barcode);
        if (at == storedAt.end())
            return false;
        for (std::size_t i : at->second) {
            if (!paired[i] && fits(read.rows[i])) {
                paired[i] = true;
                return true;
            }
        }
        return false;
    };
    std::vector<const records::LockRecord*> notSame;
    for (const records::LockRecord& r : sent)
        if (!pair(r, [&](const records::LockRecord& s) { return SameRecord(r, s); }))
            notSame.push_back(&r);
    for (const records::LockRecord* r : notSame) {
        if (pair(*r, [](const records::LockRecord&) { return true; }))
            outcome.changedBarcodes.push_back(r->barcode);
        else
            outcome.missingBarcodes.push_back(r->barcode);
    }
    for (std::size_t i = 0; i < read.rows.size(); ++i)
        if (!paired[i])
            outcome.extraBarcodes.push_back(read.rows[i].barcode);
    outcome.unreadableLines = static_cast<int>(read.unreadableLines);
    outcome.missing = static_cast<int>(outcome.missingBarcodes.size());
    outcome.extra = static_cast<int>(outcome.extraBarcodes.size()) + outcome.unreadableLines;
    outcome.changed = static_cast<int>(outcome.changedBarcodes.size());
}

// "：B1, B2, B3, B4, B5 等 12 条" of up to five barcodes (UTF-8).
std::string NamedBarcodes(const std::vector<std::string>& barcodes) {
    constexpr std::size_t kNamed = 5;
    std::string text = "：";
    for (std::size_t i = 0; i < barcodes.size() && i < kNamed; ++i)
        text += (i > 0 ? ", " : "") + text::Cp936ToUtf8Lossless(barcodes[i]);
    if (barcodes.size() > kNamed)
        text += " 等 " + std::to_string(barcodes.size()) + " 条";
    return text;
}

} // namespace

WriteOutcome WriteGroup(UnlockerOperations& unlocker, std::optional<int> group,
                        const std::vector<records::LockRecord>& rows, const WriteOptions& options) {
    WriteOutcome outcome;
    outcome.total = static_cast<int>(rows.size());
    if (group && !FlushGroupForWrite(unlocker, *group, &outcome.flushResult)) {
        outcome.flushFailed = true;
        return outcome;
    }
    int silentInARow = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int result = unlocker.WriteOneLock(records::WriteLine(rows[i]));
        if (result == VAULTIX_NO_PORT) { // nothing went out, nothing more can
            outcome.stoppedNoPort = true;
            break;
        }
        ++outcome.sent;
        if (result == 0)
            ++outcome.accepted;
        else if (result > 0)
            ++outcome.refused;
        else
            ++outcome.unanswered;
        silentInARow = result < 0 ? silentInARow + 1 : 0;
        // A silent unlocker: each further line would cost its 3 s.
        if (silentInARow >= kSilentLinesToStop) {
            outcome.stoppedSilent = true;
            break;
        }
        if (options.afterLine && !options.afterLine(i, result) && i + 1 < rows.size()) {
            outcome.stoppedByCaller = true;
            break;
        }
    }
    // A silent or gone unlocker would not answer the read-back either.
    if (options.verify && group && !outcome.stoppedSilent && !outcome.stoppedNoPort)
        CompareReadBack(outcome, rows, ReadGroupRecords(unlocker, *group));
    return outcome;
}

const char* WriteFailureHeadline(const WriteOutcome& outcome) {
    return outcome.stoppedByCaller ? kWriteCancelledText : kWriteFailedText;
}

std::string WriteProblemText(const WriteOutcome& outcome, std::optional<int> group) {
    const auto n = [](int value) { return std::to_string(value); };
    const std::string groupText = group ? "第 " + n(*group) + " 组" : std::string("分组");
    if (outcome.flushFailed && outcome.flushResult == VAULTIX_NO_PORT)
        return std::string(kNotConnectedText) + "\n未写入任何记录";
    if (outcome.flushFailed)
        return FlushFailedText(group.value_or(0));
    std::string text = "已接受 " + n(outcome.accepted) + " 条，共发送 " + n(outcome.sent) + " 条";
    if (outcome.sent < outcome.total)
        text += "，未发送 " + n(outcome.total - outcome.sent) + " 条";
    if (outcome.stoppedSilent)
        text += "\n解锁器连续 " + n(kSilentLinesToStop) + " 条记录没有应答，写入已停止";
    if (outcome.stoppedNoPort)
        text += "\n解锁器未连接，写入已停止";
    if (outcome.verifyReadFailed)
        text += "\n写入后无法读回" + groupText + "，无法确认解锁器中的记录";
    else if (outcome.verifyRan && !outcome.Verified()) {
        text += "\n写入后读回" + groupText + "，与写入的记录不一致：缺少 " + n(outcome.missing) +
                " 条，多出 " + n(outcome.extra) + " 条，不同 " + n(outcome.changed) + " 条";
        const std::pair<const char*, const std::vector<std::string>*> kinds[] = {
            {"\n缺少", &outcome.missingBarcodes},
            {"\n多出", &outcome.extraBarcodes},
            {"\n不同", &outcome.changedBarcodes}};
        for (const auto& [kind, barcodes] : kinds)
            if (!barcodes->empty())
                text += kind + NamedBarcodes(*barcodes);
        if (outcome.unreadableLines > 0)
            text += "\n另有 " + n(outcome.unreadableLines) + " 行无法识别";
    }
    return text;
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
