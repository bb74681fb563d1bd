#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace zp {

// A one-shot timer that can be replaced in tests, so that no test waits for real time.
class DayTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void timeout();
};

class QtDayTimer : public DayTimer {
    Q_OBJECT
public:
    explicit QtDayTimer(QObject* parent = nullptr);
    void start(std::chrono::milliseconds interval) override;
    void stop() override;

private:
    QTimer timer_;
};

// The one source of "today" (local date, read from the program clock). It moves on at local
// midnight, and checks again whenever it is told the clock may have jumped (resume, a changed
// system time). The timer never sleeps longer than an hour, because a suspended machine's
// timers do not count the time it slept.
class TodaySource : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longestWait{std::chrono::hours(1)};

    explicit TodaySource(std::unique_ptr<DayTimer> timer = nullptr, QObject* parent = nullptr);
    ~TodaySource() override;

    QString date() const { return date_; }

public Q_SLOTS:
    // Reads the clock again; announces a new date when the day has changed.
    void recheck();

Q_SIGNALS:
    void dateChanged(const QString& previous, const QString& current);

private:
    void arm();

    std::unique_ptr<DayTimer> timer_;
    QString date_;
};

} // namespace zp
