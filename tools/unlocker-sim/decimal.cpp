#include "tools/unlocker-sim/decimal.h"

#include <charconv>

namespace unlocker_sim {

std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t lo, std::int64_t hi) {
    // from_chars takes a '-' but no '+'; a '+' followed by another sign is
    // not a number.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < lo || value > hi) {
        return std::nullopt; // not a number, trailing bytes, or out of range
    }
    return value;
}

std::optional<int> ParseGroupNumber(std::string_view text) {
    if (auto value = ParseDecimal(text, INT32_MIN, INT32_MAX)) {
        return static_cast<int>(*value);
    }
    return std::nullopt;
}

} // namespace unlocker_sim
