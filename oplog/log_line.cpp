#include "oplog/log_line.h"

#include "text/cp936.h"

namespace {

constexpr std::uint32_t kLevelColors[kLogLevelCount] = {
    0xFFFFFF, // 0: white
    0xF0FFF0, // 1: light green, the program's own lines
    0xB4FFFF, // 2: light yellow
    0xDCDCFF, // 3: light red
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int ParseLogLevel(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsBlank(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Any value above 3 ends as 3, so the digits can stop counting there
    // instead of overflowing on a long run of them.
    long long value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        if (value <= kLogLevelOther)
            value = value * 10 + (field[i] - '0');
    }
    if (negative)
        value = -value;
    if (value < 0 || value > kLogLevelOther)
        return kLogLevelOther;
    return static_cast<int>(value);
}

std::optional<LogRow> ParseLogLine(std::string_view line) {
    const std::size_t bar1 = text::FindSingleByte(line, '|');
    if (bar1 == std::string_view::npos)
        return std::nullopt;
    const std::size_t bar2 = text::FindSingleByte(line, '|', bar1 + 1);
    if (bar2 == std::string_view::npos)
        return std::nullopt;
    std::size_t end = text::FindSingleByte(line, '|', bar2 + 1);
    if (end == std::string_view::npos)
        end = line.size();

    LogRow row;
    row.level = ParseLogLevel(line.substr(0, bar1));
    row.time.assign(line.substr(bar1 + 1, bar2 - bar1 - 1));
    row.message.assign(line.substr(bar2 + 1, end - bar2 - 1));
    return row;
}

std::vector<std::string_view> SplitLogLines(std::string_view contents) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t lf = contents.find('\n', start);
        const std::size_t next = lf == std::string_view::npos ? contents.size() : lf + 1;
        std::size_t end = lf == std::string_view::npos ? contents.size() : lf;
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
