#pragma once

#include <cstdint>

namespace zp::test {

// Holds the program clock at a chosen instant while alive.
class FakeClock {
public:
    explicit FakeClock(std::int64_t millis);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void setMillis(std::int64_t millis) { micros_ = millis * 1000; }
    void advanceMillis(std::int64_t ms) { micros_ += ms * 1000; }
    std::int64_t millis() const { return micros_ / 1000; }

private:
    std::int64_t micros_;
};

} // namespace zp::test
