// The log view's parser of log.txt, on code page 936 bytes.
#include "cp936.h"
#include "oplog/log_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Read like atoi: leading blanks and one sign are skipped, digits are read up to the first other
// character, and no digits at all give 0. Any value outside 0 to 3, including a negative one or
// one too large for an int, gives 3, while "-0" stays 0.
TEST(LogLineTest, LevelReadsLikeAtoiAndOutOfRangeIsThree) {
    const struct {
        const char* field;
        int level;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"7", 3},
        {"-2", 3},
        {"-0", 0},
        {"+2", 2},
        {" \t2", 2},
        {"1abc", 1},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+ 1", 0},
        {"4", 3},
        {"00002", 2},
        {"2 3", 2},
        {"99999999999999999999999", 3},
        {"-99999999999999999999", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLogLevel(c.field), c.level) << "field \"" << c.field << "\"";
}

// A row needs a level, a time and a message, so at least two '|' separators. Text after a third
// separator is dropped. A 0x7C byte that trails a double-byte lead byte is not a separator.
TEST(LogLineTest, LinesBecomeRowsOrNothing) {
    const std::string time = Cp936("2010年05月07日 14:03:09");
    const std::string start = Cp936("程序启动");
    // A double-byte character whose second byte is 0x7C: not a separator.
    const std::string trail7c = "\x81\x7C";
    const std::string longMessage(5000, 'x');
    const struct {
        std::string line;
        std::optional<LogRow> row;
    } cases[] = {
        {"1|" + time + "|" + start, LogRow{1, time, start}},
        {"7|t|m", LogRow{3, "t", "m"}},
        {"-2|t|m", LogRow{3, "t", "m"}},
        {"x|t|m", LogRow{0, "t", "m"}},
        {"1|t|", LogRow{1, "t", ""}},
        {"||", LogRow{0, "", ""}},
        {"1|t|a|b|c", LogRow{1, "t", "a"}},
        {"1|t|" + trail7c + "|rest", LogRow{1, "t", trail7c}},
        {"1|t|a" + trail7c + "b", LogRow{1, "t", "a" + trail7c + "b"}},
        {"1|" + trail7c + "|m", LogRow{1, trail7c, "m"}},
        {"1|t|" + longMessage, LogRow{1, "t", longMessage}},
        {"1|t", std::nullopt},
        {"1", std::nullopt},
        {"", std::nullopt},
        {"1|t" + trail7c + "m", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        // The last case has only one real separator, because its second 0x7C trails 0x81, so it
        // gives no row.
        const std::optional<LogRow> row = ParseLogLine(c.line);
        // ASSERT ends the test on a mismatch, so the dereferences below run only when both sides
        // hold a row.
        ASSERT_EQ(row.has_value(), c.row.has_value());
        if (!row)
            continue;
        EXPECT_EQ(row->level, c.row->level);
        EXPECT_EQ(row->time, c.row->time);
        EXPECT_EQ(row->message, c.row->message);
    }
}

// A line ends at each LF, and a CR just before that LF is dropped. A lone CR stays inside the
// line. A final LF adds no empty line after it, so "\n" gives one empty line and "" gives none.
TEST(LogLineTest, FileSplitsAtLfAndCrLfWithLinesWhole) {
    const std::string longLine = "1|t|" + std::string(5000, 'y');
    const struct {
        std::string contents;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\rb\r\n", {"a\rb"}},
        {"a\r", {"a\r"}},
        {"\n", {""}},
        {longLine + "\r\n1|t|z\r\n", {longLine, "1|t|z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents.substr(0, 40));
        // The views point into c.contents, so they are copied to strings while that text is still
        // alive.
        const std::vector<std::string_view> lines = SplitLogLines(c.contents);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines);
    }
}

TEST(LogLineTest, FileRowsInFileOrderSkippingShortLines) {
    const std::string contents = "1|a|first\r\n"
                                 "\r\n"
                                 "only|two\r\n"
                                 "2|b|second|ignored\r\n"
                                 "1|c|" +
                                 std::string(5000, 'z') + "\r\n3|d|last";
    // Of the six lines, the empty one and "only|two" have fewer than two separators and give no
    // row, which leaves four rows in file order.
    const std::vector<LogRow> rows = ParseLogText(contents);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].message, "first");
    EXPECT_EQ(rows[1].level, 2);
    EXPECT_EQ(rows[1].message, "second");
    EXPECT_EQ(rows[2].message, std::string(5000, 'z'));
    EXPECT_EQ(rows[3].time, "d");
    EXPECT_EQ(rows[3].message, "last");
}

// Levels above 3 and negative levels share level 3's colour.
TEST(LogLineTest, LevelColours) {
    const struct {
        int level;
        std::uint32_t color;
    } cases[] = {
        {0, 0xFFFFFF}, {1, 0xF0FFF0}, {2, 0xB4FFFF}, {3, 0xDCDCFF}, {4, 0xDCDCFF}, {-1, 0xDCDCFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogLevelColor(c.level), c.color) << "level " << c.level;
}

} // namespace
