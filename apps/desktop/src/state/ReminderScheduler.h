#pragma once

#include "apps/desktop/src/state/TodaySource.h"
#include "embedding/MethodChannel.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace zp {

class ZenPlotRepositories;
struct Reminder;

// "HH:mm" of an instant, in local time.
QString hhmmOf(std::int64_t millis);

// Turns due plan-item reminders and today's contact events into tray balloons through the
// runner's "com.zenplot.app/pc_notify" channel, once a minute. Each one is shown at most once
// per process; plan-item reminders are also marked fired in the database. Problems become one
// diagnostic line each and never stop the loop.
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds tickInterval{std::chrono::seconds(60)};
    static constexpr const char* desktopChannelName = "com.zenplot.app/pc_notify";
    static constexpr const char* phoneChannelName = "com.zenplot.app/notify";

    // The aggregate should be the scheduler's own, not the UI's. Without a timer a real one
    // is used; the clock is the program clock (nowMillis).
    ReminderScheduler(std::unique_ptr<ZenPlotRepositories> repositories, embedding::BinaryMessenger& messenger,
                      std::unique_ptr<DayTimer> timer = nullptr, QObject* parent = nullptr);
    ~ReminderScheduler() override;

    // Arms the minute timer and runs the first tick at once. A second call starts over with
    // the same memory of what was shown.
    void start();
    // One pass over the due reminders and today's contact events.
    void tick();

    // Nothing to do on the desktop: a changed reminder is picked up by the next tick.
    void onRemindersChanged();
    void syncMobileSchedules();

    // Set once the runner has no handler for the channel; nothing is sent after that.
    bool desktopUnavailable() const { return desktopUnavailable_; }

private:
    void onTimer();
    void tickContactEvents(std::int64_t nowMs);
    QString titleFor(const Reminder& reminder);
    embedding::MethodResult sendBubble(const QString& title, const QString& body);

    std::unique_ptr<ZenPlotRepositories> repositories_;
    embedding::MethodChannel desktopChannel_;
    embedding::MethodChannel phoneChannel_;
    std::unique_ptr<DayTimer> timer_;
    bool started_ = false;
    QSet<QString> firedKeys_;
    // Keys whose balloon is on its way: a tick that starts while another waits for the runner
    // must not send them again.
    QSet<QString> sendingKeys_;
    bool desktopUnavailable_ = false;
};

} // namespace zp
