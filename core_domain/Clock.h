#pragma once

#include <cstdint>
#include <functional>

namespace zp {

// Wall clock in microseconds since the epoch. Tests swap the source to control time.
std::int64_t nowMicros();

// Milliseconds since the epoch, rounded towards minus infinity.
std::int64_t nowMillis();

using MicrosSource = std::function<std::int64_t()>;
// Replaces the clock for the whole process; an empty source restores the system clock.
void setClockSource(MicrosSource source);

} // namespace zp
