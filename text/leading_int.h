// Numbers in text fields read the way C's atoi reads them: leading white
// space, an optional sign, decimal digits up to the first other character;
// no digits reads 0. Group numbers, column widths, log levels and the battery
// level all arrive like that.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// What stands before the digits of a number in the C library's conversions
// (atoi, strtol, strtoul): white space, then an optional sign.
struct NumberPrefix {
    std::size_t length = 0; // where the digits begin
    bool negative = false;
};
NumberPrefix ReadNumberPrefix(std::string_view text);

// Never overflows: a value beyond the int range saturates at INT_MIN/INT_MAX.
int ReadLeadingInt(std::string_view text);

} // namespace text
