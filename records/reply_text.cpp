/*
 * Turns reply text into groups and lock records: SplitLines yields non-empty lines, SplitFields
 * cuts each into a fixed field count, and a line too short for that count is dropped (for lock
 * lines also counted). Group fields are copied into owned strings, while lock fields pass through
 * the lock_record.h helpers.
 */
#include "records/reply_text.h"

#include "records/text_lines.h"
#include "text/cp936.h"
#include "text/leading_int.h"

namespace records {

namespace {

// Two commas make three fields, and the last keeps any further commas, so "5,A,x,y" gives number
// 5, label "A" and creation time "x,y".
constexpr std::size_t kGroupLineFields = 3;
constexpr std::size_t kLockLineFields = 7;

} // namespace

std::vector<GroupEntry> ParseGroupReply(std::string_view reply) {
    std::vector<GroupEntry> groups;
    for (const TextLine& line : SplitLines(reply)) {
        const auto fields = SplitFields(line.text, kGroupLineFields);
        if (!fields)
            continue;
        const auto& f = *fields;
        groups.push_back({text::ReadLeadingInt(f[0]), std::string(f[1]), std::string(f[2])});
    }
    return groups;
}

std::string GroupComboText(const GroupEntry& group) {
    static const std::string creationTimeCaption = text::ToCp936(", 创建时间：");
    return std::to_string(group.number) + ": " + group.label + creationTimeCaption +
           group.creationTime;
}

std::vector<LockRecord> ParseLockReply(std::string_view reply, std::size_t* unreadableLines) {
    std::vector<LockRecord> rows;
    std::size_t unreadable = 0;
    for (const TextLine& line : SplitLines(reply)) {
        // A NUL byte is no part of a record: such a line is unreadable.
        const auto fields = SplitFields(line.text, kLockLineFields);
        if (!fields || line.text.find('\0') != std::string_view::npos) {
            ++unreadable;
            continue;
        }
        const auto& f = *fields;
        LockRecord record;
        // rows.size() counts accepted lines only, so a skipped line leaves no gap in the row
        // numbers.
        record.rowNumber = RowNumberText(rows.size());
        record.group = f[0];
        record.barcode = f[1];
        record.model = DashText(); // f3 is not shown
        record.lockState = LockStateText(f[3]);
        record.authCode = f[4];
        record.collectionTime = f[5];
        record.collectionMethod = CollectionMethodText(f[6]);
        rows.push_back(std::move(record));
    }
    // A null pointer just skips the count.
    if (unreadableLines)
        *unreadableLines = unreadable;
    return rows;
}

} // namespace records
