#include "cell_compare.h"

#include "date_time_parse.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hexadecimal cell value of any length: its significant digits (no leading
// zeros; empty for zero). Negative texts wrap round as a 32-bit unsigned
// conversion does, so their digits are produced into `buffer`.
struct HexNumber {
    std::string_view digits;
    char buffer[8];
};

// True when the whole text is a number in the syntax of strtoul with base 16:
// leading white space, an optional sign, an optional 0x or 0X before at least
// one hexadecimal digit, and nothing after the digits.
bool ParseHex(std::string_view text, HexNumber& out) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the 0 is
    // the number and the x is left over.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    const std::size_t firstDigit = i;
    while (i < text.size() && HexDigitValue(text[i]) >= 0)
        ++i;
    if (i == firstDigit || i != text.size())
        return false;

    std::size_t significant = firstDigit;
    while (significant < text.size() && text[significant] == '0')
        ++significant;
    std::string_view magnitude = text.substr(significant);

    if (!negative || magnitude.empty()) {
        out.digits = magnitude;
        return true;
    }
    // A minus sign negates modulo 2^32; a magnitude beyond 32 bits saturates.
    std::uint32_t value = 0xFFFFFFFFu;
    if (magnitude.size() <= 8) {
        std::uint32_t m = 0;
        for (char c : magnitude)
            m = (m << 4) | static_cast<std::uint32_t>(HexDigitValue(c));
        value = static_cast<std::uint32_t>(0u - m);
    }
    static const char kDigits[] = "0123456789abcdef";
    std::size_t length = 0;
    char reversed[8];
    while (value != 0) {
        reversed[length++] = kDigits[value & 0xFu];
        value >>= 4;
    }
    for (std::size_t k = 0; k < length; ++k)
        out.buffer[k] = reversed[length - 1 - k];
    out.digits = std::string_view(out.buffer, length);
    return true;
}

int CompareHex(const HexNumber& a, const HexNumber& b) {
    if (a.digits.size() != b.digits.size())
        return a.digits.size() < b.digits.size() ? -1 : 1;
    for (std::size_t k = 0; k < a.digits.size(); ++k) {
        const int x = HexDigitValue(a.digits[k]);
        const int y = HexDigitValue(b.digits[k]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

#ifdef _WIN32
_locale_t CLocale() {
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}
double StrToDouble(const char* text, char** end) {
    return _strtod_l(text, end, CLocale());
}
#else
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}
double StrToDouble(const char* text, char** end) {
    return strtod_l(text, end, CLocale());
}
#endif

// True when strtod, in the C locale, consumes the whole text or all of it but
// one "%" at the very end. A text that reads as "not a number" does not count:
// it would not even compare equal to itself.
bool ParseDecimal(std::string_view text, double& value) {
    if (text.empty())
        return false;
    if (text.back() == '%')
        text.remove_suffix(1);
    if (text.empty())
        return false;

    char small[64];
    std::string large;
    const char* begin;
    if (text.size() < sizeof small) {
        text.copy(small, text.size());
        small[text.size()] = '\0';
        begin = small;
    } else {
        large.assign(text);
        begin = large.c_str();
    }
    char* end = nullptr;
    value = StrToDouble(begin, &end);
    // An embedded NUL ends the conversion early and so fails this test too.
    if (end != begin + text.size())
        return false;
    return !std::isnan(value);
}

int CompareBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char x = static_cast<unsigned char>(a[k]);
        const unsigned char y = static_cast<unsigned char>(b[k]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int Compare(std::string_view a, std::string_view b, CellKind& kind) {
    {
        HexNumber x, y;
        if (ParseHex(a, x) && ParseHex(b, y)) {
            kind = CellKind::Hexadecimal;
            return CompareHex(x, y);
        }
    }
    {
        double x = 0, y = 0;
        if (ParseDecimal(a, x) && ParseDecimal(b, y)) {
            kind = CellKind::Decimal;
            return x < y ? -1 : (x == y ? 0 : 1);
        }
    }
    {
        const std::optional<long long> x = ParseDateTime(a);
        if (x) {
            const std::optional<long long> y = ParseDateTime(b);
            if (y) {
                kind = CellKind::DateTime;
                return *x < *y ? -1 : (*x == *y ? 0 : 1);
            }
        }
    }
    kind = CellKind::Text;
    return CompareBytes(a, b);
}

} // namespace

int CompareCellTexts(std::string_view a, std::string_view b) {
    CellKind kind;
    return Compare(a, b, kind);
}

CellKind ComparisonKind(std::string_view a, std::string_view b) {
    CellKind kind;
    Compare(a, b, kind);
    return kind;
}
