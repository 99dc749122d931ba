/*
 * Reads the integer at the start of a text: ReadNumberPrefix skips leading whitespace and one
 * optional sign, then ReadLeadingInt reads the digits after that prefix, stopping at the first
 * non-digit and clamping to the int range.
 */
#include "text/leading_int.h"

#include <climits>

namespace text {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

NumberPrefix ReadNumberPrefix(std::string_view text) {
    NumberPrefix prefix;
    // length doubles as the scan index, so on return it counts the whitespace and sign consumed.
    std::size_t& i = prefix.length;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        prefix.negative = text[i] == '-';
        ++i;
    }
    return prefix;
}

int ReadLeadingInt(std::string_view text) {
    const NumberPrefix prefix = ReadNumberPrefix(text);
    const bool negative = prefix.negative;
    // Accumulate towards the sign so that INT_MIN is reachable; stop at the
    // limit instead of overflowing.
    long long value = 0;
    for (std::size_t i = prefix.length; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        value = value * 10 + (negative ? -digit : digit);
        // Example: "-2147483649" reaches -2147483649 on its last digit and returns INT_MIN; text
        // with no digits, such as " +x", returns 0.
        if (value > INT_MAX)
            return INT_MAX;
        if (value < INT_MIN)
            return INT_MIN;
    }
    return static_cast<int>(value);
}

} // namespace text
