/*
 * Points the program clock at this object's microsecond count until destruction hands over an
 * empty source.
 */
#include "tests/support/FakeClock.h"

#include "core_domain/Clock.h"

namespace zp::test {

FakeClock::FakeClock(std::int64_t millis) : micros_(millis * 1000) {
    setClockSource([this] { return micros_; });
}

FakeClock::~FakeClock() { setClockSource({}); }

} // namespace zp::test
