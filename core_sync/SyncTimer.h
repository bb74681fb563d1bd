#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zp {

// A one-shot wait of the LAN server and client. Destroying it cancels it; tests hand out
// timers that fire only when told.
class SyncTimer {
public:
    virtual ~SyncTimer() = default;
    virtual void start(std::chrono::milliseconds interval, std::function<void()> fire) = 0;
};

using SyncTimerFactory = std::function<std::unique_ptr<SyncTimer>()>;

// Timers on the calling thread's event loop.
std::unique_ptr<SyncTimer> makeEventLoopTimer();

} // namespace zp
