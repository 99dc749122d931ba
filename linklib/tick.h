// The 32-bit millisecond tick for every deadline of the link library.
// Elapsed time is the unsigned difference now - start, so a wrap of the
// counter does no harm; a limit counts as passed only when the elapsed time
// is strictly greater than it.
#pragma once

#include <cstdint>

std::uint32_t TickCountMs();

inline std::uint32_t TicksSince(std::uint32_t start) {
    return static_cast<std::uint32_t>(TickCountMs() - start);
}

inline bool TickLimitPassed(std::uint32_t start, std::uint32_t limitMs) {
    return TicksSince(start) > limitMs;
}
