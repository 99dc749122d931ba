// Numbers in text fields read the way C's atoi reads them: leading white
// space, an optional sign, decimal digits up to the first other character;
// no digits reads 0. Group numbers, column widths, log levels and the battery
// level all arrive like that.
#pragma once

#include <string_view>

namespace text {

// Never overflows: a value beyond the int range saturates at INT_MIN/INT_MAX.
int ReadLeadingInt(std::string_view text);

} // namespace text
