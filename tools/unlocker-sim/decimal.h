// Decimal numbers in commands and in the state file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace unlocker_sim {

// An optional sign ('+' or '-') and at least one digit, nothing else, of a
// value within [lo, hi]; std::nullopt for anything else, however many digits
// it has (no value wraps around).
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t lo, std::int64_t hi);

// A group number: a decimal within the range of a signed 32-bit integer.
std::optional<int> ParseGroupNumber(std::string_view text);

} // namespace unlocker_sim
