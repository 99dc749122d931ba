// Date and time texts of the lists: the record view's "%Y-%m-%d %H:%M:%S"
// and the log's "%Y年%m月%d日 %H:%M:%S" in code page 936.
#include "ui/reportlist/date_time_parse.h"

#include "tests/common/cp936.h"

#include <gtest/gtest.h>

namespace {

// A failed parse records a failure and returns -1, so the arithmetic in the calling test still
// runs.
long long Seconds(const std::string& text) {
    const std::optional<long long> value = ParseDateTime(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(-1);
}

constexpr long long kDay = 86400;

} // namespace

TEST(ParseDateTime, CountsSecondsFromTheFirstDayOfYearOne) {
    // The count starts at 0001-01-01 00:00:00, which is 0.
    EXPECT_EQ(Seconds("0001-01-01 00:00:00"), 0);
    EXPECT_EQ(Seconds("0001-01-02 00:00:01"), kDay + 1);
    // The same instant as Unix time 1273240989 counted from 1970-01-01.
    EXPECT_EQ(Seconds("2010-05-07 14:03:09") - Seconds("1970-01-01 00:00:00"), 1273240989);
    EXPECT_EQ(Seconds("9999-12-31 23:59:59") - Seconds("9999-12-31 00:00:00"), kDay - 1);
}

TEST(ParseDateTime, AcceptsTheFormsTheProgramWrites) {
    // The date parts may be separated by '-', by '/' or by the year, month and day characters.
    // Single-digit fields are accepted, the blank after the day character may be left out,
    // surrounding blanks are ignored, and the seconds may be left out.
    const long long expected = Seconds("2010-05-07 14:03:09");
    EXPECT_EQ(Seconds(Cp936("2010年05月07日 14:03:09")), expected);
    EXPECT_EQ(Seconds("2010/05/07 14:03:09"), expected);
    EXPECT_EQ(Seconds("2010-5-7 14:03:09"), expected);
    EXPECT_EQ(Seconds(Cp936("2010年5月7日 14:03:09")), expected);
    EXPECT_EQ(Seconds(Cp936("2010年05月07日14:03:09")), expected);
    EXPECT_EQ(Seconds("  2010-05-07   14:03:09 \t"), expected);
    EXPECT_EQ(Seconds("2010-05-07 14:03"), expected - 9);
}

TEST(ParseDateTime, DateAloneIsMidnight) {
    const long long midnight = Seconds("2010-05-07 00:00:00");
    EXPECT_EQ(Seconds("2010-05-07"), midnight);
    EXPECT_EQ(Seconds("2010/05/07"), midnight);
    EXPECT_EQ(Seconds(Cp936("2010年05月07日")), midnight);
    EXPECT_EQ(Seconds(" 2010-05-07 "), midnight);
}

TEST(ParseDateTime, LeapYears) {
    // The Gregorian rule applies: 2000 and 2024 have 29 February, 1900 (divisible by 100 but not
    // by 400) and 2023 do not.
    EXPECT_EQ(Seconds("2000-03-01") - Seconds("2000-02-28"), 2 * kDay);
    EXPECT_EQ(Seconds("1900-03-01") - Seconds("1900-02-28"), kDay);
    EXPECT_EQ(Seconds("2024-03-01") - Seconds("2024-02-28"), 2 * kDay);
    EXPECT_TRUE(ParseDateTime("2000-02-29"));
    EXPECT_TRUE(ParseDateTime("2024-02-29"));
    EXPECT_FALSE(ParseDateTime("1900-02-29"));
    EXPECT_FALSE(ParseDateTime("2023-02-29"));
    EXPECT_EQ(Seconds("2001-01-01") - Seconds("2000-01-01"), 366 * kDay);
    EXPECT_EQ(Seconds("2002-01-01") - Seconds("2001-01-01"), 365 * kDay);
}

TEST(ParseDateTime, RejectsValuesOutOfRange) {
    // The year must be at least 1, the month 1 to 12 and the day within its month; the hour must
    // be below 24, and the minutes and seconds below 60, so there is no leap second.
    for (const char* text :
         {"2010-00-07", "2010-13-07", "2010-04-31", "2010-01-00", "2010-01-32", "0000-01-01",
          "2010-05-07 24:00:00", "2010-05-07 23:60:00", "2010-05-07 23:59:60"}) {
        EXPECT_FALSE(ParseDateTime(text)) << text;
    }
    EXPECT_TRUE(ParseDateTime("2010-04-30 23:59:59"));
}

TEST(ParseDateTime, RejectsTextsThatAreNotDates) {
    // Each text breaks one rule: a single separator throughout the date, a four-digit year, at
    // most two digits for month, day and hour, two-digit minutes and seconds, a blank before the
    // time unless the day character ends the date, and nothing trailing.
    for (const char* text : {"",
                             " ",
                             "2008",
                             "2008-01",
                             "20080102",
                             "2008-01-02x",
                             "2008-01/02",
                             "2008/01-02",
                             "2008-01-02 10",
                             "2008-01-02 10:",
                             "2008-01-02 10:11:",
                             "2008-01-02 10:11:12:13",
                             "2008-01-02 10:11:1",
                             "2008-01-02 10:1",
                             "2008-01-0210:11:12",
                             "12008-01-02",
                             "08-01-02",
                             "2008-001-02",
                             "2008-01-02 100:11:12",
                             "abc",
                             "2008-01-02 10:11:12 x",
                             "-2008-01-02",
                             "2008-01-02T10:11:12"}) {
        EXPECT_FALSE(ParseDateTime(text)) << text;
    }
    EXPECT_FALSE(ParseDateTime(Cp936("2008年01月02")));
    EXPECT_FALSE(ParseDateTime(Cp936("2008年01-02日")));
    // The explicit length of 19 carries the string past the embedded NUL, so the parser must
    // refuse it rather than stop at the NUL.
    EXPECT_FALSE(ParseDateTime(std::string("2008-01-02\0 10:11:12", 19)));
}
