// The unlocker's record replies taken apart: group lines into groups, lock
// lines into lock records ready to show. The reply is the text the link
// library returns (everything before "OK\r\n"), code page 936 bytes.
#pragma once

#include "records/lock_record.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace records {

struct GroupEntry {
    int number = 0;           // field 1 read as atoi reads it (not a number: 0)
    std::string label;        // field 2
    std::string creationTime; // the rest of the line, commas included

    bool operator==(const GroupEntry&) const = default;
};

// Group lines: the text is split at every CR and LF, empty lines vanish, and
// a line with fewer than two commas is skipped. Groups come in reply order.
std::vector<GroupEntry> ParseGroupReply(std::string_view reply);

// The text of a group's combo item: "%d: %s, 创建时间：%s" of number, label
// and creation time (code page 936). The item's data is the group number.
std::string GroupComboText(const GroupEntry& group);

// Lock lines: split like group lines; a line with fewer than six commas is
// skipped, and so is a line holding a NUL byte; field 7 runs to the end of
// the line. The n-th accepted line
// (from 0) becomes row number n + 1 with group = f1, barcode = f2, model
// "-", the lock state text of f4, authorization code = f5, collection time
// = f6 and the collection method text of f7's first character. The count of
// skipped lines goes to *unreadableLines when given.
std::vector<LockRecord> ParseLockReply(std::string_view reply,
                                       std::size_t* unreadableLines = nullptr);

} // namespace records
