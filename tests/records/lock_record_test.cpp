// Lock state and collection method codes both ways, the cells, manual rows.
#include "records/lock_record.h"

#include "cp936.h"
#include "ui/reportlist/column_spec.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace records;

// Checks the mappings between codes and shown text for lock state and collection method, the
// column-indexed cell access of LockRecord, the builder for manual rows and the column spec string
// the record list is built from. Expected texts are written in UTF-8 and passed through Cp936
// before comparing, because the functions under test produce CP936 bytes. Each table case puts its
// input in the failure message, so a failing row names itself.
TEST(LockRecord, LockStateCodeToText) {
    const struct {
        std::string code;
        const char* expected;
    } cases[] = {
        {"", "未解锁"},  {"1", "未解锁"},  {"10", "未解锁"}, {"0", "已解锁"},
        {"2", "已解锁"}, {" 1", "已解锁"}, {"x", "已解锁"},  {Cp936("锁"), "已解锁"},
    };
    // Empty codes and codes whose first byte is '1' ("1", "10") show as not unlocked. Every other
    // code shows as unlocked, even " 1" with a leading space or a CP936 character.
    for (const auto& c : cases)
        EXPECT_EQ(LockStateText(c.code), Cp936(c.expected)) << "code '" << c.code << "'";
}

TEST(LockRecord, LockStateTextToCode) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {Cp936("已解锁"), "0"},
        {Cp936("未解锁"), "1"},
        {"", "1"},
        {Cp936("已解锁 "), "1"},
        {"0", "1"},
        {"已解锁", "1"}, // UTF-8 bytes are not the cell text
    };
    // The reverse mapping is exact. Only the CP936 unlocked text gives "0". A trailing space, the
    // code "0" itself, or the same words as UTF-8 bytes all give "1".
    for (const auto& c : cases)
        EXPECT_EQ(LockStateCode(c.text), c.expected) << c.text;
}

TEST(LockRecord, CollectionMethodCodeToText) {
    const struct {
        std::string code;
        const char* expected;
    } cases[] = {
        {"1", "扫描录入"},   {"12", "扫描录入"}, {"2", "无线读取"}, {"3", "手工录入"},
        {"3,4", "手工录入"}, {"", "-"},          {"0", "-"},        {"9", "-"},
        {"4", "-"},          {" 1", "-"},
    };
    // The first byte decides the method, so "12" is scan and "3,4" is manual. "4", "0", "9", empty
    // and a leading space all give "-".
    for (const auto& c : cases)
        EXPECT_EQ(CollectionMethodText(c.code), Cp936(c.expected)) << "code '" << c.code << "'";
}

TEST(LockRecord, CellsInColumnOrder) {
    LockRecord record;
    // Writing column*11 through the mutable CellOf and comparing with the aggregate shows that
    // column indices follow the LockRecord member order, 0 to 7.
    for (int column = 0; column < kColumnCount; ++column)
        CellOf(record, column) = std::to_string(column * 11);
    const LockRecord expected{"0", "11", "22", "33", "44", "55", "66", "77"};
    EXPECT_EQ(record, expected);
    const LockRecord& constRecord = record;
    // The const overload reaches the same cell, so kColumnAuthCode is index 5 and holds "55".
    EXPECT_EQ(CellOf(constRecord, kColumnAuthCode), "55");
    // Both ends are checked: kColumnCount and -1 throw std::out_of_range instead of wrapping.
    EXPECT_THROW(CellOf(record, kColumnCount), std::out_of_range);
    EXPECT_THROW(CellOf(record, -1), std::out_of_range);
}

TEST(LockRecord, ManualRecord) {
    std::tm when{};
    when.tm_year = 2010 - 1900;
    // tm_mon counts from zero, so 4 is printed as month 05, and every field is zero-padded to two
    // digits.
    when.tm_mon = 4;
    when.tm_mday = 17;
    when.tm_hour = 9;
    when.tm_min = 3;
    when.tm_sec = 41;
    EXPECT_EQ(CollectionTimeText(when), "2010-05-17 09:03:41");

    const LockRecord expected{
        "4", "7", "", "-", Cp936("未解锁"), "", "2010-05-17 09:03:41", Cp936("手工录入")};
    // Row index 3 becomes row number "4". Group 7 becomes "7". Barcode and code stay empty, the
    // model is "-", the state is not unlocked and the method is manual.
    EXPECT_EQ(MakeManualRecord(3, 7, when), expected);
    // A missing group prints as "0", a negative group prints as written, and index 0 gives row
    // number "1".
    EXPECT_EQ(MakeManualRecord(0, std::nullopt, when).group, "0");
    EXPECT_EQ(MakeManualRecord(0, -2, when).group, "-2");
    EXPECT_EQ(MakeManualRecord(0, std::nullopt, when).rowNumber, "1");
}

TEST(LockRecord, ColumnSpecOfTheRecordList) {
    const auto columns = ParseColumnSpec(RecordColumnSpec());
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(kColumnCount));
    const struct {
        const char* heading;
        int width;
        bool editable;
    } expected[] = {
        {"序号", 50, false},       {" 组号", 60, false},      {" 外机条码号", 180, true},
        {" 机型", 80, false},      {" 锁状态", 80, false},    {" 授权码", 320, true},
        {" 采集时间", 200, false}, {" 采集方法", 100, false},
    };
    for (int i = 0; i < kColumnCount; ++i) {
        EXPECT_EQ(columns[i].heading, Cp936(expected[i].heading)) << i;
        EXPECT_EQ(columns[i].width, expected[i].width) << i;
        EXPECT_EQ(columns[i].editable, expected[i].editable) << i;
        // Only the editable barcode and code columns are left-aligned; all the others are centred.
        // Every heading after the first starts with a space.
        EXPECT_EQ(columns[i].format, expected[i].editable ? COLFMT_LEFT : COLFMT_CENTER) << i;
    }
}
