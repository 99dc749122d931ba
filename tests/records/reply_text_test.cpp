// Group lines and lock lines out of the unlocker's reply text.
#include "records/reply_text.h"

#include "cp936.h"

#include <gtest/gtest.h>

using namespace records;

// Group lines are split at CR, LF or CR LF, and blank lines are dropped. Each line needs at least
// two commas. The text before the first comma becomes the number, the way the cases show: leading
// space skipped, reading stops at a non-digit, 0 when there are no digits, capped at 2147483647.
// The label lies between the commas, and the creation time is everything after the second comma.
TEST(ReplyText, GroupLines) {
    const struct {
        const char* name;
        std::string reply;
        std::vector<GroupEntry> expected;
    } cases[] = {
        {"empty reply", "", {}},
        {"only line ends", "\r\n\r\n\n\r", {}},
        {"CR LF",
         "1,A,2010-05-17 09:00:00\r\n2,B,T2\r\n",
         {{1, "A", "2010-05-17 09:00:00"}, {2, "B", "T2"}}},
        {"LF only", "1,A,T1\n2,B,T2\n", {{1, "A", "T1"}, {2, "B", "T2"}}},
        {"CR only", "1,A,T1\r2,B,T2", {{1, "A", "T1"}, {2, "B", "T2"}}},
        {"last line without line end", "1,A,T1\r\n2,B,T2", {{1, "A", "T1"}, {2, "B", "T2"}}},
        {"creation time keeps commas", "3,Label,T,more,text\r\n", {{3, "Label", "T,more,text"}}},
        {"one comma is skipped, neighbours kept",
         "1,A,T1\r\n5,only one\r\n2,B,T2\r\n",
         {{1, "A", "T1"}, {2, "B", "T2"}}},
        {"two commas, empty fields", ",,\r\n", {{0, "", ""}}},
        {"number read as atoi",
         " 12x,L,T\r\nabc,L,T\r\n-4,L,T\r\n",
         {{12, "L", "T"}, {0, "L", "T"}, {-4, "L", "T"}}},
        {"huge number saturates", "99999999999,L,T\n", {{2147483647, "L", "T"}}},
        {"Chinese label",
         Cp936("7,仓库一,2010年5月17日\r\n"),
         {{7, Cp936("仓库一"), Cp936("2010年5月17日")}}},
        {"blank lines between",
         "\r\n1,A,T1\r\n\r\n\r\n2,B,T2\r\n",
         {{1, "A", "T1"}, {2, "B", "T2"}}},
    };
    // A line with fewer than two commas is dropped without stopping the lines around it.
    for (const auto& c : cases)
        EXPECT_EQ(ParseGroupReply(c.reply), c.expected) << c.name;
}

TEST(ReplyText, GroupComboText) {
    // The combo text is the number, a colon, the label, then a CP936 creation-time caption and the
    // time as given. Empty parts keep their separators.
    EXPECT_EQ(GroupComboText({3, "Label", "T,more"}), Cp936("3: Label, 创建时间：T,more"));
    EXPECT_EQ(GroupComboText({-1, "", ""}), Cp936("-1: , 创建时间："));
    EXPECT_EQ(GroupComboText({12, Cp936("仓库"), "2010-05-17"}),
              Cp936("12: 仓库, 创建时间：2010-05-17"));
}

namespace {

// Builds an expected row with the model fixed to "-" and state and method converted to CP936.
LockRecord Row(const char* number, const char* group, const std::string& barcode,
               const char* stateUtf8, const std::string& auth, const std::string& time,
               const char* methodUtf8) {
    return {number, group, barcode, "-", Cp936(stateUtf8), auth, time, Cp936(methodUtf8)};
}

} // namespace

// A lock reply line needs at least six commas. Field 1 becomes the group, field 2 the barcode, and
// field 3 is replaced by "-". Field 4 maps through the lock-state text and field 5 is the code.
// Field 6 is the time, and the seventh runs to the end of the line and gives the method by its
// first byte. Rows are numbered from 1 over kept lines only.
TEST(ReplyText, LockLines) {
    const std::string barcode = "1234567890ABCDEF";
    const std::string auth(32, 'a');
    const std::string chineseBarcode = Cp936("八个汉字条码号码");
    const struct {
        const char* name;
        std::string reply;
        std::vector<LockRecord> expected;
    } cases[] = {
        {"empty reply", "", {}},
        {"CR LF lines",
         "1," + barcode + ",M,0," + auth + ",T1,1\r\n2,B2,M,1,,T2,2\r\n",
         {Row("1", "1", barcode, "已解锁", auth, "T1", "扫描录入"),
          Row("2", "2", "B2", "未解锁", "", "T2", "无线读取")}},
        {"LF only and a last line without line end",
         "1,B1,M,,A,T,3\n1,B2,M,2,A,T,9",
         {Row("1", "1", "B1", "未解锁", "A", "T", "手工录入"),
          Row("2", "1", "B2", "已解锁", "A", "T", "-")}},
        {"five commas is short and skipped; numbering continues over kept lines",
         "1,B1,M,0,A,T\r\n1,B2,M,0,A,T,1\r\nshort\r\n1,B3,M,1,A,T,\r\n",
         {Row("1", "1", "B2", "已解锁", "A", "T", "扫描录入"),
          Row("2", "1", "B3", "未解锁", "A", "T", "-")}},
        {"eight commas: f7 runs to the end, first character counts",
         "1,B,M,0,A,T,2,3\r\n",
         {Row("1", "1", "B", "已解锁", "A", "T", "无线读取")}},
        {"f7 of 1 and 2",
         "1,B,M,0,A,T,12\r\n",
         {Row("1", "1", "B", "已解锁", "A", "T", "扫描录入")}},
        {"six empty commas", ",,,,,,\r\n", {Row("1", "", "", "未解锁", "", "", "-")}},
        {"Chinese barcode and time",
         Cp936("5,八个汉字条码号码,M,0,,2010年5月17日,1\r\n"),
         {Row("1", "5", chineseBarcode, "已解锁", "", Cp936("2010年5月17日"), "扫描录入")}},
        {"spaces belong to fields",
         " 1 , B ,M, 0, A , T , 1\r\n",
         {Row("1", " 1 ", " B ", "已解锁", " A ", " T ", "-")}},
    };
    // No field is trimmed, so " 0" still reads as unlocked and " 1" as method "-", as in the
    // code-to-text rules.
    for (const auto& c : cases)
        EXPECT_EQ(ParseLockReply(c.reply), c.expected) << c.name;
}
