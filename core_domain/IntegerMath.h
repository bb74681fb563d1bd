#pragma once

#include <cstdint>
#include <limits>

namespace zp {

// Division rounding towards minus infinity, for instants and day numbers before the epoch.
// b must be positive.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

// a + b, held at the int64 bounds instead of overflowing (for sums of stored minute counts).
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

constexpr std::int64_t clampMinute(std::int64_t minute, std::int64_t last = 1440) {
    return minute < 0 ? 0 : (minute > last ? last : minute);
}

} // namespace zp
