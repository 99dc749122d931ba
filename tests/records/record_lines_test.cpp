// Write lines for the unlocker, and the import and export record file.
#include "records/record_file.h"
#include "records/record_file_io.h"
#include "records/reply_text.h"
#include "records/text_lines.h"
#include "records/validation.h"
#include "records/write_text.h"

#include "cp936.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace records;

namespace {

// A 16-byte barcode and a 32-byte code, the lengths the record rule accepts.
const std::string kBarcode = "1234567890ABCDEF";
const std::string kAuth = "0123456789abcdef0123456789ABCDEF";

// Builds a row as the list shows it: row number "1", model "-", state and method as CP936 text,
// and a fixed collection time. Tests then differ only in group, barcode, state and code.
LockRecord Shown(const std::string& group, const std::string& barcode, const char* stateUtf8,
                 const std::string& auth) {
    return {
        "1", group, barcode, "-", Cp936(stateUtf8), auth, "2010-05-17 09:03:41", Cp936("扫描录入")};
}

} // namespace

TEST(WriteText, LinesAndText) {
    const LockRecord unlocked = Shown("3", kBarcode, "已解锁", kAuth);
    const LockRecord locked = Shown("3", Cp936("八个汉字条码号码"), "未解锁", "");
    // A write line has five comma-separated fields: group, barcode, a constant 0, the lock code (0
    // for unlocked, 1 otherwise) and the code. Row number, model, time and method are dropped.
    EXPECT_EQ(WriteLine(unlocked), "3,1234567890ABCDEF,0,0,0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(WriteLine(locked), "3," + Cp936("八个汉字条码号码") + ",0,1,");
    // WriteText ends every line with a single LF, the last one included, and gives an empty string
    // for no records.
    EXPECT_EQ(WriteText({}), "");
    EXPECT_EQ(WriteText({unlocked, locked}),
              "3,1234567890ABCDEF,0,0,0123456789abcdef0123456789ABCDEF\n"
              "3," +
                  Cp936("八个汉字条码号码") + ",0,1,\n");
}

TEST(WriteText, LockCodeFromTheShownState) {
    const struct {
        std::string state;
        const char* code;
    } cases[] = {{Cp936("已解锁"), "0"}, {Cp936("未解锁"), "1"}, {"", "1"}, {"anything", "1"}};
    for (const auto& c : cases) {
        LockRecord record = Shown("0", kBarcode, "", "");
        record.lockState = c.state;
        EXPECT_EQ(WriteLine(record), "0,1234567890ABCDEF,0," + std::string(c.code) + ",")
            << c.state;
    }
}

TEST(TextLines, LineNumbersCountEveryLineEnd) {
    const auto lines = SplitLines("a\r\n\r\nb\rc\n\nd\r\n\r\re");
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"a", 1}, {"b", 3}, {"c", 4}, {"d", 6}, {"e", 9}};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].first);
        EXPECT_EQ(lines[i].number, expected[i].second) << lines[i].text;
    }
    // Input that is empty or holds only line ends yields no lines.
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_TRUE(SplitLines("\n\r\r\n").empty());
    // LF CR is two line ends.
    ASSERT_EQ(SplitLines("\n\rx").size(), 1u);
    EXPECT_EQ(SplitLines("\n\rx")[0].number, 3u);
}

// An import line needs at least four commas. Everything after the fourth comma, commas included,
// is the code. Fields are kept as raw bytes, neither trimmed nor unquoted. State 0 becomes the
// unlocked text and 1 or empty becomes the not-unlocked text; any other state is kept verbatim.
TEST(ImportFile, LineRules) {
    const std::string A = kAuth;
    const struct {
        const char* name;
        std::string file;
        std::vector<std::pair<std::size_t, LockRecord>> rows; // line number, record
        // Line numbers of lines with content that were refused as records.
        std::vector<std::size_t> skipped;
    } cases[] = {
        {"empty file", "", {}, {}},
        {"CR LF",
         "9,1234567890ABCDEF,0,0," + A + "\r\n9,BBBBBBBBBBBBBBBB,0,1,\r\n",
         {{1, {"1", "5", kBarcode, "-", Cp936("已解锁"), A, "", ""}},
          {2, {"2", "5", "BBBBBBBBBBBBBBBB", "-", Cp936("未解锁"), "", "", ""}}},
         {}},
        {"LF only",
         "1,B1,0,0,A1\n1,B2,0,1,A2\n",
         {{1, {"1", "5", "B1", "-", Cp936("已解锁"), "A1", "", ""}},
          {2, {"2", "5", "B2", "-", Cp936("未解锁"), "A2", "", ""}}},
         {}},
        {"CR only, last line without end",
         "1,B1,0,0,A1\r1,B2,0,1,A2",
         {{1, {"1", "5", "B1", "-", Cp936("已解锁"), "A1", "", ""}},
          {2, {"2", "5", "B2", "-", Cp936("未解锁"), "A2", "", ""}}},
         {}},
        {"blank lines between records",
         "\r\n1,B1,0,0,A1\r\n\r\n\r\n1,B2,0,0,A2\r\n\r\n",
         {{2, {"1", "5", "B1", "-", Cp936("已解锁"), "A1", "", ""}},
          {5, {"2", "5", "B2", "-", Cp936("已解锁"), "A2", "", ""}}},
         {}},
        {"four commas and nothing after: empty code",
         "1,B,0,0,\r\n",
         {{1, {"1", "5", "B", "-", Cp936("已解锁"), "", "", ""}}},
         {}},
        {"three commas skipped",
         "1,B,0,0\r\nheader line\r\n1,B,0,1,A\r\n",
         {{3, {"1", "5", "B", "-", Cp936("未解锁"), "A", "", ""}}},
         {1, 2}},
        {"code keeps its commas",
         "1,B,0,0,A,B,C\r\n",
         {{1, {"1", "5", "B", "-", Cp936("已解锁"), "A,B,C", "", ""}}},
         {}},
        {"nothing trimmed or unquoted",
         " 1 ,\" B \", x , 0 , \"A\" \r\n",
         {{1, {"1", "5", "\" B \"", "-", " 0 ", " \"A\" ", "", ""}}},
         {}},
        // A state other than empty, 0 or 1 stays as written, for the record
        // rule to refuse, instead of going out as "unlocked".
        {"f4 empty, other, Chinese",
         "1,B,0,,A\n1,B,0,2,A\n1,B,0,10,A\n" + Cp936("1,B,0,锁,A\n"),
         {{1, {"1", "5", "B", "-", Cp936("未解锁"), "A", "", ""}},
          {2, {"2", "5", "B", "-", "2", "A", "", ""}},
          {3, {"3", "5", "B", "-", "10", "A", "", ""}},
          {4, {"4", "5", "B", "-", Cp936("锁"), "A", "", ""}}},
         {}},
    };
    for (const auto& c : cases) {
        // The current group 5 replaces field 1 of the file in every row, and field 3 is ignored.
        // In these cases rows are numbered from 1 in the order they were kept, the model is "-"
        // and time and method are empty.
        const ImportResult result = ParseImportText(c.file, 5);
        ASSERT_EQ(result.rows.size(), c.rows.size()) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(result.rows[i].lineNumber, c.rows[i].first) << c.name << " row " << i;
            EXPECT_EQ(result.rows[i].record, c.rows[i].second) << c.name << " row " << i;
        }
        // Lines with content but fewer than four commas, such as a header, are skipped. Blank
        // lines are neither rows nor skipped.
        EXPECT_EQ(result.skippedLines, c.skipped) << c.name;
    }
}

TEST(ImportFile, GroupFromTheCurrentGroup) {
    const std::string file = "77,1234567890ABCDEF,0,0,\r\n";
    // With no current group, rows get group "0".
    EXPECT_EQ(ParseImportText(file, std::nullopt).rows.at(0).record.group, "0");
    EXPECT_EQ(ParseImportText(file, 12).rows.at(0).record.group, "12");
}

TEST(ImportFile, BarcodeWithCommaShiftsFieldsAndFails) {
    // Meant: barcode "12345678,ABCDEFG", not unlocked, no authorization code.
    const auto result = ParseImportText("1,12345678,ABCDEFG,0,1,\r\n", 1);
    // The extra comma shifts every field right. f4 receives the constant 0 and reads as unlocked,
    // and the code takes the rest, "1,". Only the record rule catches this, through the length
    // checks on the 8-byte barcode and the 2-byte code.
    ASSERT_EQ(result.rows.size(), 1u);
    const LockRecord& record = result.rows[0].record;
    EXPECT_EQ(record.barcode, "12345678");
    EXPECT_EQ(record.lockState, Cp936("已解锁")); // the constant 0 moved into f4
    EXPECT_EQ(record.authCode, "1,");
    EXPECT_FALSE(IsValidRecord(record));
}

TEST(ExportFile, ExactBytes) {
    const LockRecord unlocked = Shown("3", kBarcode, "已解锁", kAuth);
    const LockRecord locked = Shown("4", Cp936("八个汉字条码号码"), "未解锁", "");
    // An export line matches a write line but ends in CR LF instead of LF.
    EXPECT_EQ(ExportLine(unlocked), "3,1234567890ABCDEF,0,0,0123456789abcdef0123456789ABCDEF\r\n");
    EXPECT_EQ(ExportText({}), "");
    EXPECT_EQ(ExportText({unlocked, locked}),
              "3,1234567890ABCDEF,0,0,0123456789abcdef0123456789ABCDEF\r\n"
              "4," +
                  Cp936("八个汉字条码号码") + ",0,1,\r\n");
}

TEST(ExportFile, RoundTripThroughImport) {
    const std::vector<LockRecord> shown = {
        Shown("3", kBarcode, "已解锁", kAuth),
        Shown("3", Cp936("八个汉字条码号码"), "未解锁", ""),
        Shown("8", "ABCDEFGHIJKLMNOP", "已解锁", "0123456789,123456789,1234567890,"),
    };
    // Group 6 replaces the exported groups. Barcode, state and code come back unchanged, including
    // commas inside the code, because the code is the last field and takes everything after the
    // fourth comma. Time and method are not in the file and come back empty.
    const ImportResult back = ParseImportText(ExportText(shown), 6);
    EXPECT_TRUE(back.skippedLines.empty());
    ASSERT_EQ(back.rows.size(), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const LockRecord& record = back.rows[i].record;
        EXPECT_EQ(back.rows[i].lineNumber, i + 1);
        EXPECT_EQ(record.rowNumber, std::to_string(i + 1));
        EXPECT_EQ(record.group, "6");
        EXPECT_EQ(record.barcode, shown[i].barcode);
        EXPECT_EQ(record.model, "-");
        EXPECT_EQ(record.lockState, shown[i].lockState);
        EXPECT_EQ(record.authCode, shown[i].authCode);
        EXPECT_EQ(record.collectionTime, "");
        EXPECT_EQ(record.collectionMethod, "");
        EXPECT_TRUE(IsValidRecord(record)) << i;
    }
}

TEST(ExportFile, LockReplyToWriteTextAndBack) {
    // What the unlocker sent comes back out, field for field, as it would be
    // written again.
    const std::string reply =
        "2,1234567890ABCDEF,M,0," + kAuth + ",T,1\r\n2,ABCDEFGHIJKLMNOP,M,1,,T,3\r\n";
    // Of the reply's seven fields, field 3 and the last two (time and method) are not written. The
    // state digit goes through the shown text and back to the same code.
    EXPECT_EQ(WriteText(ParseLockReply(reply)),
              "2,1234567890ABCDEF,0,0," + kAuth + "\n2,ABCDEFGHIJKLMNOP,0,1,\n");
}

namespace {

// A file far larger than any reply buffer is read whole and every line of it
// becomes a row: nothing is cut at a buffer size.
TEST(RecordFileIo, ATenMegabyteImportFileIsReadWhole) {
    const std::string line = "1,ABCDEFGHIJKLMNOP,0,1,0123456789ABCDEF0123456789ABCDEF\r\n";
    // Ten MiB divided by the line length, plus one line, makes the file just over 10 MiB.
    const std::size_t lines = 10 * 1024 * 1024 / line.size() + 1;
    std::string content;
    content.reserve(lines * line.size());
    for (std::size_t i = 0; i < lines; ++i)
        content += line;
    const std::string path = ::testing::TempDir() + "records_big_import.txt";
    ASSERT_EQ(records::WriteWholeFile(path, content), records::WriteFileResult::Ok);

    std::string bytes;
    bool opened = false;
    // The callback runs when the file is opened, as the opened flag shows.
    ASSERT_EQ(records::ReadWholeFile(path, bytes, [&] { opened = true; }),
              records::ReadFileResult::Ok);
    EXPECT_TRUE(opened);
    EXPECT_EQ(bytes.size(), content.size());
    const records::ImportResult result = records::ParseImportText(bytes, 7);
    EXPECT_EQ(result.rows.size(), lines);
    EXPECT_EQ(result.rows.back().lineNumber, lines);
    // A path that does not exist reports Missing.
    EXPECT_EQ(records::ReadWholeFile(path + ".missing", bytes), records::ReadFileResult::Missing);
    // A file that outgrows the limit is refused, and nothing of it is kept.
    EXPECT_EQ(records::ReadWholeFile(path, bytes, {}, content.size() - 1),
              records::ReadFileResult::TooLarge);
    // A read refused for size leaves the output empty, although it still held the earlier content.
    EXPECT_TRUE(bytes.empty());
    // Deletes the temporary file; the result is not checked.
    std::remove(path.c_str());
}

} // namespace
