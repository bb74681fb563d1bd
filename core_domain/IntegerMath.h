#pragma once

#include <cstdint>

namespace zp {

// Division rounding towards minus infinity, for instants and day numbers before the epoch.
// b must be positive.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if (a % b != 0 && (a < 0) != (b < 0)) --q;
    return q;
}

} // namespace zp
