// The log view's reading of log.txt: lines "level|time|message" into rows.
//
// Plain C++ over code page 936 bytes, no wx. A "|" is a separator only where
// it stands as a character of its own: 0x7C can also be the second byte of a
// double-byte character, which then belongs to the text around it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Levels 0 to 3 each have an icon and a row colour; any other level shows as 3.
constexpr int kLogLevelCount = 4;
constexpr int kLogLevelOther = 3;

// One row of the log view: the level (0 to 3) and the time and message
// fields as code page 936 bytes.
struct LogRow {
    int level = 0;
    std::string time;
    std::string message;
};

// The level field read as the C library's atoi reads it (leading blanks and
// a sign allowed, digits up to the first other character, no digits give 0),
// then anything below 0 or above 3 taken as 3.
int ParseLogLevel(std::string_view field);

// The row of one line (without its line end), or nothing when the line has
// fewer than three fields. Fields after the third are ignored.
std::optional<LogRow> ParseLogLine(std::string_view line);

// The lines of a file's bytes as a text-mode read gives them: each ends at LF,
// a CR right before the LF belongs to the line end, and a last line without
// LF still counts. Every line is whole, whatever its length.
std::vector<std::string_view> SplitLogLines(std::string_view contents);

// The rows of a whole file, in file order.
std::vector<LogRow> ParseLogText(std::string_view contents);

// The background of a row of `level` (0 to 3), as a Win32 colour value
// 0x00BBGGRR; other levels take the colour of level 3.
std::uint32_t LogLevelColor(int level);
