// The lock record: the eight text cells of one row of the record list, and
// the one-character codes of the lock state and the collection method.
//
// All texts are code page 936 bytes. The fixed Chinese texts returned here
// are converted once and live as long as the program.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace records {

// Column indexes of the record list, in display order.
enum RecordColumn : int {
    kColumnRowNumber = 0,
    kColumnGroup = 1,
    kColumnBarcode = 2,
    kColumnModel = 3,
    kColumnLockState = 4,
    kColumnAuthCode = 5,
    kColumnCollectionTime = 6,
    kColumnCollectionMethod = 7,
};
constexpr int kColumnCount = 8;

struct LockRecord {
    std::string rowNumber;        // 1-based position when the row was added
    std::string group;            // group number, decimal text
    std::string barcode;          // outdoor-unit barcode, 16 bytes when valid
    std::string model;            // always "-"
    std::string lockState;        // LockedText() or UnlockedText()
    std::string authCode;         // empty or 32 bytes when valid
    std::string collectionTime;   // free text, may be empty
    std::string collectionMethod; // method text, "-" or empty

    bool operator==(const LockRecord&) const = default;
};

// The cell of `column` (0..7, RecordColumn); throws std::out_of_range otherwise.
std::string& CellOf(LockRecord& record, int column);
const std::string& CellOf(const LockRecord& record, int column);

// "未解锁" (not unlocked) and "已解锁" (unlocked).
const std::string& LockedText();
const std::string& UnlockedText();
// Lock state code -> text: empty or first character '1' is LockedText(),
// any other first character UnlockedText().
const std::string& LockStateText(std::string_view code);
// Text -> code: "0" when `stateText` is exactly UnlockedText(), else "1".
std::string_view LockStateCode(std::string_view stateText);

// "扫描录入", "无线读取", "手工录入" (scan entry, wireless read, manual entry).
const std::string& ScanEntryText();
const std::string& WirelessReadText();
const std::string& ManualEntryText();
// "-": the model of every record, and the method of an unknown code.
const std::string& DashText();
// Collection method code -> text by its first character: '1' scan entry,
// '2' wireless read, '3' manual entry, anything else (or nothing) "-".
const std::string& CollectionMethodText(std::string_view code);

// "%d" of index + 1: the row number of the row at 0-based `index`.
std::string RowNumberText(std::size_t index);
// The group column of an added row: "%d" of the current group, "0" without one.
std::string CurrentGroupText(std::optional<int> currentGroup);
// A collection time stamp: "%Y-%m-%d %H:%M:%S" of a broken-down local time.
std::string CollectionTimeText(const std::tm& localTime);

// The row that manual entry adds at 0-based `index`: the current group (or
// "0"), empty barcode and authorization code, model "-", "未解锁", the given
// time stamp and "手工录入".
LockRecord MakeManualRecord(std::size_t index, std::optional<int> currentGroup,
                            const std::tm& localTime);

// The column specification of the record list (headings in code page 936):
// widths 50 60 180 80 80 320 200 100; barcode and authorization code
// left-aligned and editable, the others centred and read-only.
const std::string& RecordColumnSpec();

} // namespace records
