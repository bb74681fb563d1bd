/*
 * Reads the time from one process-wide source, falling back to the system clock when that is
 * empty.
 */
#include "core_domain/Clock.h"
#include "core_domain/IntegerMath.h"

#include <chrono>

namespace zp {

namespace {
MicrosSource& source() {
    static MicrosSource s;
    return s;
}

} // namespace

std::int64_t nowMicros() {
    if (source()) return source()();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Rounding down keeps order before the epoch: -1 microsecond gives -1 ms, not 0.
std::int64_t nowMillis() { return floorDiv(nowMicros(), 1000); }

void setClockSource(MicrosSource s) { source() = std::move(s); }

} // namespace zp
