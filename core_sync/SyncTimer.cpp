#include "core_sync/SyncTimer.h"

#include <QThread>
#include <QTimer>

namespace zp {

namespace {

class EventLoopTimer : public SyncTimer {
public:
    EventLoopTimer() : timer_(new QTimer) { timer_->setSingleShot(true); }
    // Owners may be freed on another thread (Qt frees a connection's functor where it likes),
    // and a timer can only be stopped on its own.
    ~EventLoopTimer() override {
        QObject::disconnect(timer_, &QTimer::timeout, nullptr, nullptr);
        if (timer_->thread() == QThread::currentThread()) delete timer_;
        else timer_->deleteLater();
    }
    void start(std::chrono::milliseconds interval, std::function<void()> fire) override {
        QObject::disconnect(timer_, &QTimer::timeout, nullptr, nullptr);
        QObject::connect(timer_, &QTimer::timeout, timer_, [fire = std::move(fire)] { fire(); });
        timer_->start(interval);
    }

private:
    QTimer* timer_;
};

} // namespace

std::unique_ptr<SyncTimer> makeEventLoopTimer() { return std::make_unique<EventLoopTimer>(); }

} // namespace zp
