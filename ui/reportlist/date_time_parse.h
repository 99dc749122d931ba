// Date and time parsing for the sort comparator. Accepts the forms the
// program writes into its lists: "%Y-%m-%d %H:%M:%S" and the log's
// "%Y年%m月%d日 %H:%M:%S" in code page 936, and a few close relatives.
#pragma once

#include <optional>
#include <string_view>

// Seconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar, or
// nothing when the text is not a date and time.
std::optional<long long> ParseDateTime(std::string_view text);
