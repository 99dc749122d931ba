// Invariants of the sort comparator's date parser
// (ui/reportlist/date_time_parse.h), for any bytes: no crash; a parsed time
// lies between 0001-01-01 00:00:00 and 9999-12-31 23:59:59; and that time
// written as "%Y-%m-%d %H:%M:%S" parses to the same number.
#include "fuzz/fuzz_check.h"
#include "ui/reportlist/date_time_parse.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// Seconds from 0001-01-01 00:00:00 to 9999-12-31 23:59:59.
constexpr long long kLastSecond = 315537897599LL;

// Days since 0001-01-01 to a civil date (proleptic Gregorian), counted
// independently of the parser: whole 400-year eras, then years, then months.
void CivilFromDays(long long days, int& year, int& month, int& day) {
    year = 1 + static_cast<int>(days / 146097) * 400;
    days %= 146097;
    auto isLeap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    while (days >= (isLeap(year) ? 366 : 365)) {
        days -= isLeap(year) ? 366 : 365;
        ++year;
    }
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = 1;
    for (;;) {
        const int inMonth = kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
        if (days < inMonth)
            break;
        days -= inMonth;
        ++month;
    }
    day = static_cast<int>(days) + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto seconds = ParseDateTime(text);
    if (!seconds)
        return 0;
    FUZZ_CHECK(*seconds >= 0 && *seconds <= kLastSecond);

    int year = 0, month = 0, day = 0;
    CivilFromDays(*seconds / 86400, year, month, day);
    const long long inDay = *seconds % 86400;
    char written[64];
    std::snprintf(written, sizeof written, "%04d-%02d-%02d %02lld:%02lld:%02lld", year, month, day,
                  inDay / 3600, inDay / 60 % 60, inDay % 60);
    const auto again = ParseDateTime(written);
    FUZZ_CHECK(again && *again == *seconds);
    return 0;
}
