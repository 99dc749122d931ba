/*
 * Maps column indexes to the cells of a LockRecord, and converts the one-character codes of lock
 * state and collection method to and from their fixed code page 936 texts. Each fixed text is a
 * function-local static, converted on first use, so the returned references stay valid for the
 * program's life. MakeManualRecord composes the row helpers into the row that manual entry adds.
 */
#include "records/lock_record.h"

#include "text/cp936.h"

#include <stdexcept>

namespace records {

std::string& CellOf(LockRecord& record, int column) {
    switch (column) {
    case kColumnRowNumber:
        return record.rowNumber;
    case kColumnGroup:
        return record.group;
    case kColumnBarcode:
        return record.barcode;
    case kColumnModel:
        return record.model;
    case kColumnLockState:
        return record.lockState;
    case kColumnAuthCode:
        return record.authCode;
    case kColumnCollectionTime:
        return record.collectionTime;
    case kColumnCollectionMethod:
        return record.collectionMethod;
    }
    // Reached only for a column outside 0..7, which therefore always throws.
    throw std::out_of_range("lock record has no column " + std::to_string(column));
}

const std::string& CellOf(const LockRecord& record, int column) {
    // The const overload reuses the mutable switch; it only returns a reference and writes
    // nothing.
    return CellOf(const_cast<LockRecord&>(record), column);
}

const std::string& LockedText() {
    static const std::string text = text::ToCp936("未解锁");
    return text;
}

const std::string& UnlockedText() {
    static const std::string text = text::ToCp936("已解锁");
    return text;
}

const std::string& LockStateText(std::string_view code) {
    // "" and "1" give the locked text; "0", or any other first character such as "x", gives the
    // unlocked one.
    if (code.empty() || code.front() == '1')
        return LockedText();
    return UnlockedText();
}

std::string_view LockStateCode(std::string_view stateText) {
    // A byte comparison: any text other than the exact unlocked text, unknown imported states
    // included, maps to "1".
    return stateText == UnlockedText() ? "0" : "1";
}

const std::string& ScanEntryText() {
    static const std::string text = text::ToCp936("扫描录入");
    return text;
}

const std::string& WirelessReadText() {
    static const std::string text = text::ToCp936("无线读取");
    return text;
}

const std::string& ManualEntryText() {
    static const std::string text = text::ToCp936("手工录入");
    return text;
}

const std::string& DashText() {
    static const std::string text = "-";
    return text;
}

const std::string& CollectionMethodText(std::string_view code) {
    // An empty code is switched as '\0', falling to the dash.
    switch (code.empty() ? '\0' : code.front()) {
    case '1':
        return ScanEntryText();
    case '2':
        return WirelessReadText();
    case '3':
        return ManualEntryText();
    default:
        return DashText();
    }
}

std::string RowNumberText(std::size_t index) {
    return std::to_string(index + 1);
}

std::string CurrentGroupText(std::optional<int> currentGroup) {
    // Without a current group the cell is "0".
    return std::to_string(currentGroup.value_or(0));
}

std::string CollectionTimeText(const std::tm& localTime) {
    char buffer[64];
    // strftime returns 0 when the text does not fit, giving an empty string; the 19-character
    // stamp fits in 64.
    const std::size_t length =
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &localTime);
    return std::string(buffer, length);
}

LockRecord MakeManualRecord(std::size_t index, std::optional<int> currentGroup,
                            const std::tm& localTime) {
    // Barcode and authorization code stay empty for the operator to type.
    LockRecord record;
    record.rowNumber = RowNumberText(index);
    record.group = CurrentGroupText(currentGroup);
    record.model = DashText();
    record.lockState = LockedText();
    record.collectionTime = CollectionTimeText(localTime);
    record.collectionMethod = ManualEntryText();
    return record;
}

const std::string& RecordColumnSpec() {
    static const std::string columnSpec =
        text::ToCp936("序号, 50, 1, 0; 组号, 60, 1, 0; 外机条码号, 180, 0; 机型, 80, 1, 0; "
                      "锁状态, 80, 1, 0; 授权码, 320, 0; 采集时间, 200, 1, 0; 采集方法, 100, 1, 0");
    return columnSpec;
}

} // namespace records
