// The column string of the list control: pieces, fields, defaults and atoi rules.
#include "ui/reportlist/column_spec.h"

#include "tests/common/cp936.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks all four fields of one column, tagging each failure with the heading.
void ExpectColumn(const ColumnSpecEntry& column, const std::string& heading, int width, int format,
                  bool editable) {
    EXPECT_EQ(column.heading, heading);
    EXPECT_EQ(column.width, width) << column.heading;
    EXPECT_EQ(column.format, format) << column.heading;
    EXPECT_EQ(column.editable, editable) << column.heading;
}

} // namespace

TEST(ColumnSpec, EmptyPiecesAddNothing) {
    // Pieces are split on ';' and empty pieces are skipped. A heading alone gets width 100, left
    // alignment and editable.
    const auto doubled = ParseColumnSpec("Name;;Value");
    ASSERT_EQ(doubled.size(), 2u);
    ExpectColumn(doubled[0], "Name", 100, COLFMT_LEFT, true);
    ExpectColumn(doubled[1], "Value", 100, COLFMT_LEFT, true);

    const auto trailing = ParseColumnSpec("Name;Value;");
    ASSERT_EQ(trailing.size(), 2u);
    EXPECT_EQ(trailing[1].heading, "Value");

    EXPECT_EQ(ParseColumnSpec(";Name").size(), 1u);
}

TEST(ColumnSpec, NothingButSeparatorsMakesNoColumn) {
    EXPECT_TRUE(ParseColumnSpec("").empty());
    EXPECT_TRUE(ParseColumnSpec(";").empty());
    EXPECT_TRUE(ParseColumnSpec(";;;").empty());
    // Commas alone give only empty fields, and a piece with no field left makes no column.
    EXPECT_TRUE(ParseColumnSpec(",").empty());
    EXPECT_TRUE(ParseColumnSpec(",;,,;;,").empty());
}

TEST(ColumnSpec, SingleHeadingGetsAllDefaults) {
    const auto columns = ParseColumnSpec("Barcode");
    ASSERT_EQ(columns.size(), 1u);
    ExpectColumn(columns[0], "Barcode", 100, COLFMT_LEFT, true);
}

TEST(ColumnSpec, WidthAlignmentAndEditableFields) {
    // The format maps 0 to left, 1 to centre and 2 to right; 3, -1 and a non-number all fall back
    // to left. atoi skips the blank before " 180".
    const auto columns = ParseColumnSpec(
        Cp936("外机条码号, 180, 0;序号, 50, 1, 0;Right,70,2;Three,70,3;Minus,70,-1;Word,70,x"));
    ASSERT_EQ(columns.size(), 6u);
    ExpectColumn(columns[0], Cp936("外机条码号"), 180, COLFMT_LEFT, true);
    ExpectColumn(columns[1], Cp936("序号"), 50, COLFMT_CENTER, false);
    ExpectColumn(columns[2], "Right", 70, COLFMT_RIGHT, true);
    ExpectColumn(columns[3], "Three", 70, COLFMT_LEFT, true);
    ExpectColumn(columns[4], "Minus", 70, COLFMT_LEFT, true);
    ExpectColumn(columns[5], "Word", 70, COLFMT_LEFT, true);
}

TEST(ColumnSpec, EditableFlagIsReadAsANumber) {
    // The fourth field is atoi'd and any nonzero value means editable: "00" and " 0" are 0, "-1"
    // is true, and "0x1" stops at the x, giving 0.
    const auto columns = ParseColumnSpec("a,1,0,0;b,1,0,00;c,1,0, 0;d,1,0,1;e,1,0,2;f,1,0,-1;"
                                         "g,1,0,no;h,1,0,0x1");
    ASSERT_EQ(columns.size(), 8u);
    EXPECT_FALSE(columns[0].editable);
    EXPECT_FALSE(columns[1].editable);
    EXPECT_FALSE(columns[2].editable);
    EXPECT_TRUE(columns[3].editable);
    EXPECT_TRUE(columns[4].editable);
    EXPECT_TRUE(columns[5].editable);
    EXPECT_FALSE(columns[6].editable); // no digits read as 0
    EXPECT_FALSE(columns[7].editable); // atoi stops at the x
}

TEST(ColumnSpec, EmptyFieldsAreDroppedBeforeNumbering) {
    // Empty fields are removed before positions are counted. So ",,80" makes 80 the width, and the
    // second piece reads as Lead, 90, 2 (right), 0 (not editable).
    const auto columns = ParseColumnSpec(Cp936("机型,,80;,,Lead,,90,,2,,0,,"));
    ASSERT_EQ(columns.size(), 2u);
    ExpectColumn(columns[0], Cp936("机型"), 80, COLFMT_LEFT, true);
    ExpectColumn(columns[1], "Lead", 90, COLFMT_RIGHT, false);
}

TEST(ColumnSpec, HeadingsKeepTheirBlanks) {
    // The heading is kept exactly as written, while numeric fields go through atoi, which skips
    // leading blanks.
    const auto columns = ParseColumnSpec("First; Second ,  40; \tThird");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].heading, "First");
    EXPECT_EQ(columns[1].heading, " Second ");
    EXPECT_EQ(columns[1].width, 40);
    EXPECT_EQ(columns[2].heading, " \tThird");
    // A blank is not a separator: it is a heading of its own.
    const auto blank = ParseColumnSpec(" ");
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].heading, " ");
}

TEST(ColumnSpec, FieldsAfterTheFourthAreIgnored) {
    // Only the first four fields count; "5" and "extra" are never read.
    const auto columns = ParseColumnSpec("a,10,1,0,5,extra");
    ASSERT_EQ(columns.size(), 1u);
    ExpectColumn(columns[0], "a", 10, COLFMT_CENTER, false);
}

TEST(ColumnSpec, WidthFollowsAtoi) {
    // "12px" stops at the p, giving 12, and "px" gives 0. The oversized number is expected to come
    // out as INT_MAX. A field holding only a blank is not empty, so it is kept and read as 0.
    const auto columns = ParseColumnSpec("a,12px;b,px;c, -20;d,+7;e,99999999999;f, ");
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[0].width, 12);
    EXPECT_EQ(columns[1].width, 0);
    EXPECT_EQ(columns[2].width, -20);
    EXPECT_EQ(columns[3].width, 7);
    EXPECT_EQ(columns[4].width, INT_MAX);
    EXPECT_EQ(columns[5].width, 0);
}

TEST(ColumnSpec, PieceWithoutFieldsDoesNotShiftTheEditableFlags) {
    // The flags belong to the columns made, not to the pieces written.
    const auto columns = ParseColumnSpec("a,10,0,0;,;b,20,0,1;,,;c,30,0,0");
    ASSERT_EQ(columns.size(), 3u);
    ExpectColumn(columns[0], "a", 10, COLFMT_LEFT, false);
    ExpectColumn(columns[1], "b", 20, COLFMT_LEFT, true);
    ExpectColumn(columns[2], "c", 30, COLFMT_LEFT, false);
}

TEST(ColumnSpec, LockRecordViewColumns) {
    // Pieces after "; " keep the leading blank in their heading, and the three-field pieces stay
    // editable by default.
    const std::string columnsText =
        Cp936("序号, 50, 1, 0; 组号, 60, 1, 0; 外机条码号, 180, 0; 机型, 80, 1, 0; "
              "锁状态, 80, 1, 0; 授权码, 320, 0; 采集时间, 200, 1, 0; 采集方法, 100, 1, 0");
    const auto columns = ParseColumnSpec(columnsText);
    ASSERT_EQ(columns.size(), 8u);
    ExpectColumn(columns[0], Cp936("序号"), 50, COLFMT_CENTER, false);
    ExpectColumn(columns[1], Cp936(" 组号"), 60, COLFMT_CENTER, false);
    ExpectColumn(columns[2], Cp936(" 外机条码号"), 180, COLFMT_LEFT, true);
    ExpectColumn(columns[3], Cp936(" 机型"), 80, COLFMT_CENTER, false);
    ExpectColumn(columns[4], Cp936(" 锁状态"), 80, COLFMT_CENTER, false);
    ExpectColumn(columns[5], Cp936(" 授权码"), 320, COLFMT_LEFT, true);
    ExpectColumn(columns[6], Cp936(" 采集时间"), 200, COLFMT_CENTER, false);
    ExpectColumn(columns[7], Cp936(" 采集方法"), 100, COLFMT_CENTER, false);
}
