/*
 * Parses a date with an optional time into a count of seconds, using a cursor that reads digits,
 * literal bytes and blanks left to right and never backs up. ParseDate reads the date part;
 * ParseDateTime then reads the optional time, rejects any leftover text, checks ranges, and turns
 * the date into days with DaysFromCivil, taken relative to 0001-01-01.
 */
#include "ui/reportlist/date_time_parse.h"

namespace {

// 年 月 日 in code page 936.
constexpr std::string_view kYearMark = "\xC4\xEA";
constexpr std::string_view kMonthMark = "\xD4\xC2";
constexpr std::string_view kDayMark = "\xC8\xD5";

class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos == m_text.size(); }

    // Reads minDigits to maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& value) {
        // Reading stops at maxDigits even when more digits follow: "20245" read with 4 and 4
        // yields 2024 and leaves the 5, which then fails as a separator.
        int count = 0;
        value = 0;
        while (count < maxDigits && m_pos < m_text.size() && m_text[m_pos] >= '0' &&
               m_text[m_pos] <= '9') {
            value = value * 10 + (m_text[m_pos] - '0');
            ++m_pos;
            ++count;
        }
        return count >= minDigits;
    }

    bool Literal(std::string_view literal) {
        // substr clamps at the end of the text, so a literal that runs past the end simply does
        // not match.
        if (m_text.substr(m_pos, literal.size()) != literal)
            return false;
        m_pos += literal.size();
        return true;
    }

    // Skips blanks (spaces and tabs); returns how many.
    std::size_t Blanks() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
        return m_pos - start;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0000-03-01 based civil calendar arithmetic (proleptic Gregorian);
// only differences of its results are used.
long long DaysFromCivil(int year, int month, int day) {
    // Counting years from March puts February last, so a leap day ends its year: for 2024-02-29, y
    // is 2023 and dayOfYear is (153*11+2)/5 + 29 - 1 = 365.
    const long long y = month <= 2 ? year - 1 : year;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

// The date part: "Y-M-D", "Y/M/D" or "Y年M月D日".
bool ParseDate(Cursor& in, int& year, int& month, int& day, bool& chineseMarks) {
    if (!in.Number(4, 4, year))
        return false;
    chineseMarks = false;
    char separator = 0;
    if (in.Literal("-"))
        separator = '-';
    else if (in.Literal("/"))
        separator = '/';
    else if (in.Literal(kYearMark))
        chineseMarks = true;
    else
        return false;
    if (!in.Number(1, 2, month))
        return false;
    if (chineseMarks) {
        if (!in.Literal(kMonthMark))
            return false;
    } else if (!in.Literal(std::string_view(&separator, 1))) {
        return false;
    }
    if (!in.Number(1, 2, day))
        return false;
    if (chineseMarks && !in.Literal(kDayMark))
        return false;
    return true;
}

} // namespace

std::optional<long long> ParseDateTime(std::string_view text) {
    Cursor in(text);
    in.Blanks();

    int year = 0, month = 0, day = 0;
    bool chineseMarks = false;
    if (!ParseDate(in, year, month, day, chineseMarks))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    const std::size_t blanks = in.Blanks();
    if (!in.AtEnd()) {
        // A time follows the date after at least one blank ("日" ends the
        // date clearly enough to allow none).
        if (blanks == 0 && !chineseMarks)
            return std::nullopt;
        // Hour takes one or two digits, minute exactly two, and seconds are optional: "9:05" gives
        // 09:05:00.
        if (!in.Number(1, 2, hour) || !in.Literal(":") || !in.Number(2, 2, minute))
            return std::nullopt;
        if (in.Literal(":") && !in.Number(2, 2, second))
            return std::nullopt;
        in.Blanks();
        if (!in.AtEnd())
            return std::nullopt;
    }

    // Ranges are checked only after parsing, so "2023-02-29" parses but is rejected, since 2023 is
    // not a leap year.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    // For "0001-01-02 12:00" the day count is 1 and the result is 86400 + 43200 = 129600.
    const long long days = DaysFromCivil(year, month, day) - DaysFromCivil(1, 1, 1);
    return days * 86400LL + hour * 3600LL + minute * 60LL + second;
}
