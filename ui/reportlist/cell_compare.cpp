#include "ui/reportlist/cell_compare.h"

#include "text/leading_int.h"
#include "ui/reportlist/date_time_parse.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include <locale.h>

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char LowerHexDigit(int value) {
    return "0123456789abcdef"[value & 0xF];
}

// True when the whole text is a number in the syntax of strtoul with base 16:
// leading white space, an optional sign, an optional 0x or 0X before at least
// one hexadecimal digit, and nothing after the digits. `digits` receives the
// value's significant digits in lower case (empty for zero); negative texts
// wrap round as a 32-bit unsigned conversion does.
bool ParseHex(std::string_view text, std::string& digits) {
    const text::NumberPrefix prefix = text::ReadNumberPrefix(text);
    const bool negative = prefix.negative;
    std::size_t i = prefix.length;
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
    const std::string_view magnitude = text.substr(significant);

    digits.clear();
    if (!negative || magnitude.empty()) {
        for (char c : magnitude)
            digits.push_back(LowerHexDigit(HexDigitValue(c)));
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
    for (int shift = 28; shift >= 0; shift -= 4) {
        const int digit = static_cast<int>((value >> shift) & 0xFu);
        if (digit != 0 || !digits.empty())
            digits.push_back(LowerHexDigit(digit));
    }
    return true;
}

// Digits without leading zeros: the longer number is the larger one.
int CompareHex(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order == 0 ? 0 : 1);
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

template <class T> int Sign(const T& x, const T& y) {
    return x < y ? -1 : (x == y ? 0 : 1);
}

} // namespace

CellSortKey MakeCellSortKey(std::string bytes) {
    CellSortKey key;
    key.isHex = ParseHex(bytes, key.hexDigits);
    key.isDecimal = ParseDecimal(bytes, key.decimal);
    key.dateTime = ParseDateTime(bytes);
    key.bytes = std::move(bytes);
    return key;
}

int CompareSortKeys(const CellSortKey& a, const CellSortKey& b, CellKind* kind) {
    CellKind decided = CellKind::Text;
    int order;
    if (a.isHex && b.isHex) {
        decided = CellKind::Hexadecimal;
        order = CompareHex(a.hexDigits, b.hexDigits);
    } else if (a.isDecimal && b.isDecimal) {
        decided = CellKind::Decimal;
        order = Sign(a.decimal, b.decimal);
    } else if (a.dateTime && b.dateTime) {
        decided = CellKind::DateTime;
        order = Sign(*a.dateTime, *b.dateTime);
    } else {
        order = CompareBytes(a.bytes, b.bytes);
    }
    if (kind)
        *kind = decided;
    return order;
}

int CompareCellTexts(std::string_view a, std::string_view b) {
    return CompareSortKeys(MakeCellSortKey(std::string(a)), MakeCellSortKey(std::string(b)));
}

CellKind ComparisonKind(std::string_view a, std::string_view b) {
    CellKind kind;
    CompareSortKeys(MakeCellSortKey(std::string(a)), MakeCellSortKey(std::string(b)), &kind);
    return kind;
}
