#include "core_domain/Clock.h"

#include <chrono>

namespace zp {

namespace {
MicrosSource& source() {
    static MicrosSource s;
    return s;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
} // namespace

std::int64_t nowMicros() {
    if (source()) return source()();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t nowMillis() { return floorDiv(nowMicros(), 1000); }

void setClockSource(MicrosSource s) { source() = std::move(s); }

} // namespace zp
