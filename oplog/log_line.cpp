/*
 * Splits log text into lines and each line into level, time and message fields, searching for '|'
 * with a single-byte search so that a 0x7C trailing byte of a double-byte character is not taken
 * as a separator; levels outside 0 to 3 fall back to 3 for both the level and its row colour.
 */
#include "oplog/log_line.h"

#include "text/cp936.h"
#include "text/leading_int.h"

namespace {

constexpr std::uint32_t kLevelColors[kLogLevelCount] = {
    0xFFFFFF, // 0: white
    0xF0FFF0, // 1: light green, the program's own lines
    0xB4FFFF, // 2: light yellow
    0xDCDCFF, // 3: light red
};

} // namespace

int ParseLogLevel(std::string_view field) {
    const int level = text::ReadLeadingInt(field);
    // Any value outside 0 to 3 becomes 3: "7" and "-1" both give 3.
    return level < 0 || level > kLogLevelOther ? kLogLevelOther : level;
}

std::optional<LogRow> ParseLogLine(std::string_view line) {
    const std::size_t bar1 = text::FindSingleByte(line, '|');
    if (bar1 == std::string_view::npos)
        return std::nullopt;
    const std::size_t bar2 = text::FindSingleByte(line, '|', bar1 + 1);
    if (bar2 == std::string_view::npos)
        return std::nullopt;
    // A third bar is optional; without one the message runs to the line's end.
    std::size_t end = text::FindSingleByte(line, '|', bar2 + 1);
    if (end == std::string_view::npos)
        end = line.size();

    LogRow row;
    row.level = ParseLogLevel(line.substr(0, bar1));
    // For "1|12:00|hi", bar1 is 1 and bar2 is 7, so time is the 5 bytes from offset 2, "12:00".
    row.time.assign(line.substr(bar1 + 1, bar2 - bar1 - 1));
    row.message.assign(line.substr(bar2 + 1, end - bar2 - 1));
    return row;
}

std::vector<std::string_view> SplitLogLines(std::string_view contents) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Stopping at the size means a final LF adds no empty line.
    while (start < contents.size()) {
        std::size_t lf = contents.find('\n', start);
        const std::size_t next = lf == std::string_view::npos ? contents.size() : lf + 1;
        std::size_t end = lf == std::string_view::npos ? contents.size() : lf;
        // A CR is dropped only right before an LF; a last line without LF keeps its CR. The end >
        // start test keeps an empty line from reading before its start.
        if (lf != std::string_view::npos && end > start && contents[end - 1] == '\r')
            --end;
        lines.push_back(contents.substr(start, end - start));
        start = next;
    }
    return lines;
}

std::vector<LogRow> ParseLogText(std::string_view contents) {
    std::vector<LogRow> rows;
    for (std::string_view line : SplitLogLines(contents)) {
        // Lines with fewer than two bars are skipped.
        if (std::optional<LogRow> row = ParseLogLine(line))
            rows.push_back(std::move(*row));
    }
    return rows;
}

std::uint32_t LogLevelColor(int level) {
    if (level < 0 || level >= kLogLevelCount)
        level = kLogLevelOther;
    return kLevelColors[level];
}
