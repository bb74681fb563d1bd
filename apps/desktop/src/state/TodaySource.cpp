#include "apps/desktop/src/state/TodaySource.h"

#include "core_domain/Clock.h"
#include "core_domain/Dates.h"

#include <QDateTime>
#include <QGuiApplication>

#include <algorithm>

namespace zp {

QtDayTimer::QtDayTimer(QObject* parent) : DayTimer(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &DayTimer::timeout);
}

void QtDayTimer::start(std::chrono::milliseconds interval) { timer_.start(interval); }
void QtDayTimer::stop() { timer_.stop(); }

TodaySource::TodaySource(std::unique_ptr<DayTimer> timer, QObject* parent)
    : QObject(parent), timer_(timer ? std::move(timer) : std::make_unique<QtDayTimer>()),
      date_(QString::fromStdString(today())) {
    connect(timer_.get(), &DayTimer::timeout, this, &TodaySource::recheck);
    // Coming back to the foreground is the cheapest sign of a resume the toolkit gives.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive) recheck();
        });
    arm();
}

TodaySource::~TodaySource() { timer_->stop(); }

void TodaySource::recheck() {
    QString now = QString::fromStdString(today());
    if (now != date_) {
        QString previous = date_;
        date_ = now;
        Q_EMIT dateChanged(previous, date_);
    }
    arm();
}

void TodaySource::arm() {
    std::int64_t now = nowMillis();
    QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
    QDateTime midnight(local.date().addDays(1), QTime(0, 0));
    std::int64_t wait = std::max<std::int64_t>(midnight.toMSecsSinceEpoch() - now, 1);
    timer_->start(std::min(std::chrono::milliseconds(wait), longestWait));
}

} // namespace zp
