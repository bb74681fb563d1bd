#include "core_sync/SyncTimer.h"

#include <QTimer>

namespace zp {

namespace {

class EventLoopTimer : public SyncTimer {
public:
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override {
        timer_.disconnect();
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        timer_.start(interval);
    }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<SyncTimer> makeEventLoopTimer() { return std::make_unique<EventLoopTimer>(); }

} // namespace zp
