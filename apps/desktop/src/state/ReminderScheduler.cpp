/*
 * Shows due reminders and today's contact events as desktop bubbles. After start, a one-shot timer
 * is armed again on every timeout and runs a tick, which sends the due reminders, marks the shown
 * ones as fired and then treats contact events much the same way. Both passes share firedKeys_
 * against repeats, sendingKeys_ against a second send while one is under way, and
 * desktopUnavailable_, which stops sending once the desktop side answers "not implemented".
 */
#include "apps/desktop/src/state/ReminderScheduler.h"

#include "core_data/stores/PlanItemReminders.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "core_domain/Text.h"

#include <QDateTime>
#include <QDebug>
#include <QVariantMap>

#include <exception>

namespace zp {

namespace {

const QString fallbackTitle = QStringLiteral("ZenPlot");

// Diagnostic lines go out in release builds too.
void diag(const QString& line) { qInfo().noquote() << line; }

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Joins code and message when both exist, as in "bubble_failed: text", and otherwise gives the one
// that is there.
QString errorText(const embedding::MethodResult& result) {
    if (result.notImplemented || result.errorCode.isEmpty()) return result.errorMessage;
    if (result.errorMessage.isEmpty()) return result.errorCode;
    return result.errorCode + QStringLiteral(": ") + result.errorMessage;
}

QString replyText(const QVariant& value) {
    // A null value would turn into empty text, so it is spelled out to keep it apart from an empty
    // string reply in the log.
    return value.isNull() ? QStringLiteral("null") : value.toString();
}

bool isShown(const embedding::MethodResult& result) {
    // Success of the call is not enough: the reply must be a string and read exactly "OK". The
    // type check keeps values that merely convert to text from passing.
    return result.ok && result.value.typeId() == QMetaType::QString && result.value.toString() == QLatin1String("OK");
}

// Letters, digits, "_" and "-", 1 to 64 of them.
bool isSafeId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    // Plain ranges instead of isalnum, whose answer depends on the locale and which is undefined
    // for negative char values, such as UTF-8 bytes where char is signed.
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

QString ymd(const QDate& date) {
    // Month and day are padded so that the digits cannot run together: 5 March 2024 gives
    // "20240305", and 11 January cannot be confused with 1 November.
    return QString::number(date.year()) + QStringLiteral("%1%2").arg(date.month(), 2, 10, QLatin1Char('0'))
                                               .arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString hhmmOf(std::int64_t millis) {
    // Local time, with seconds dropped and not rounded: 08:05:59 gives "08:05".
    const QTime time = QDateTime::fromMSecsSinceEpoch(millis).time();
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// Takes over the repositories and the timer, while the messenger is lent by address and must stay
// alive as long as the channels use it. A null timer is replaced by a QtDayTimer.
ReminderScheduler::ReminderScheduler(std::unique_ptr<ZenPlotRepositories> repositories,
                                     embedding::BinaryMessenger& messenger, std::unique_ptr<DayTimer> timer,
                                     QObject* parent)
    : QObject(parent), repositories_(std::move(repositories)),
      desktopChannel_(QString::fromLatin1(desktopChannelName), &messenger),
      phoneChannel_(QString::fromLatin1(phoneChannelName), &messenger),
      timer_(timer ? std::move(timer) : std::make_unique<QtDayTimer>()) {
    connect(timer_.get(), &DayTimer::timeout, this, &ReminderScheduler::onTimer);
}

ReminderScheduler::~ReminderScheduler() {
    timer_->stop();
    // The callback captures this, so it has to be removed before the object goes. An instance that
    // was never started registered none and leaves the current one alone.
    if (started_) setReminderChangedCallback({});
}

void ReminderScheduler::start() {
    // Stopping first lets start be called again without an old timeout still pending. The tick
    // below runs at once, so reminders already due do not wait a whole interval.
    timer_->stop();
    started_ = true;
    setReminderChangedCallback([this] { onRemindersChanged(); });
    timer_->start(tickInterval);
    tick();
    syncMobileSchedules();
}

void ReminderScheduler::onTimer() {
    if (!started_) return;
    // The timer is one-shot; arming it again before the tick keeps the minute rhythm even
    // while a tick waits for the runner.
    timer_->start(tickInterval);
    tick();
}

void ReminderScheduler::onRemindersChanged() { syncMobileSchedules(); }

void ReminderScheduler::syncMobileSchedules() {}

embedding::MethodResult ReminderScheduler::sendBubble(const QString& title, const QString& body) {
    // An exception becomes an error result, so callers handle one kind of failure and one bad send
    // does not end the whole loop.
    try {
        return desktopChannel_.invokeMethod(QStringLiteral("bubble"),
                                            QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("body"), body}});
    } catch (const std::exception& e) {
        return embedding::MethodResult::error(QStringLiteral("bubble_failed"), errorText(e));
    }
}

void ReminderScheduler::tick() {
    // One instant serves the due query, the fired mark and the contact events, so they cannot
    // disagree within a tick.
    const std::int64_t nowMs = nowMillis();

    std::vector<Reminder> due;
    try {
        due = repositories_->reminder.dueAt(nowMs);
    } catch (const std::exception& e) {
        diag(QStringLiteral("b79.reminder.due.error=") + errorText(e));
        // Ends the whole tick, contact events included; the next timeout tries again.
        return;
    }

    for (const Reminder& reminder : due) {
        const QString id = QString::fromStdString(reminder.id);
        // desktopUnavailable_ is tested for each reminder because an earlier one in this loop may
        // have set it.
        if (!reminder.notifyPc || desktopUnavailable_ || firedKeys_.contains(id) || sendingKeys_.contains(id)) continue;
        const QString title = titleFor(reminder);

        // The key is held while the send waits, since another tick can start in that time and
        // would find the same reminder still due. It is released on every outcome, so a failed
        // send can be tried again.
        sendingKeys_.insert(id);
        // The reminder's own time, not the time of sending.
        const embedding::MethodResult result = sendBubble(title, hhmmOf(reminder.remindAt));
        sendingKeys_.remove(id);

        if (result.notImplemented) {
            desktopUnavailable_ = true;
            diag(QStringLiteral("b79.reminder.pc.unavailable=") + errorText(result));
            continue;
        }
        // The id is not added to firedKeys_, so a reminder that stays due is sent again on a later
        // tick. An unexpected reply below is handled the same way.
        if (!result.ok) {
            diag(QStringLiteral("b79.reminder.pc.error=") + id + QLatin1Char(' ') + errorText(result));
            continue;
        }
        if (!isShown(result)) {
            diag(QStringLiteral("b79.reminder.pc.failed=") + id + QStringLiteral(" reply=") + replyText(result.value));
            continue;
        }
        // Remembered before the write, so a failed mark never repeats the balloon in this process.
        firedKeys_.insert(id);
        try {
            repositories_->reminder.markFired(reminder.id, nowMs);
        } catch (const std::exception& e) {
            diag(QStringLiteral("b79.reminder.mark.error=") + errorText(e));
        }
    }

    tickContactEvents(nowMs);
}

void ReminderScheduler::tickContactEvents(std::int64_t nowMs) {
    if (desktopUnavailable_) return;
    // The tick's instant, so the day and the due times agree across midnight.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();

    std::vector<ContactEvent> events;
    try {
        events = repositories_->contactEvent.listForMonthDay(today.month(), today.day());
    } catch (const std::exception& e) {
        diag(QStringLiteral("b94.reminder.contact.due.error=") + errorText(e));
        return;
    }
    if (events.empty()) return;

    const QString dayKey = ymd(today);
    // remindMinute counts from local midnight, so 540 means 09:00 on the day of this tick.
    const std::int64_t midnight = QDateTime(today, QTime(0, 0)).toMSecsSinceEpoch();
    const AppLocalizations& zh = AppLocalizations::zh();

    for (const ContactEvent& event : events) {
        // Tested again here because a send can wait, and a tick running meanwhile may have found
        // the desktop side missing.
        if (desktopUnavailable_) return;
        if (!event.notifyPc || !event.remindMinute) continue;
        const std::int64_t dueMs = midnight + std::int64_t(*event.remindMinute) * 60000;
        // There is no upper limit within the day: an event due at 09:00 is still shown when the
        // first tick comes at 14:00, with 09:00 as its text.
        if (nowMs < dueMs) continue;
        const QString eventId = QString::fromStdString(event.id);
        // The prefix keeps events apart from reminder ids in the shared sets. The day lets the
        // same event fire again next year in a process that is still running, as in
        // "contact-event:e1:20240305".
        const QString key = QStringLiteral("contact-event:") + eventId + QLatin1Char(':') + dayKey;
        if (firedKeys_.contains(key) || sendingKeys_.contains(key)) continue;

        const QString title = QString::fromStdString(event.contactName) + QStringLiteral("·") +
                              zh.contactEventTypeLabel(QString::fromStdString(event.eventType));
        sendingKeys_.insert(key);
        const embedding::MethodResult result = sendBubble(title, hhmmOf(dueMs));
        sendingKeys_.remove(key);

        if (result.notImplemented) {
            desktopUnavailable_ = true;
            diag(QStringLiteral("b94.reminder.contact.pc.unavailable=") + errorText(result));
            // Returns where the reminder loop continues: nothing follows this loop, while the
            // reminder tick still has to reach its last step.
            return;
        }
        if (!result.ok) {
            diag(QStringLiteral("b94.reminder.contact.pc.error=") + eventId + QLatin1Char(' ') + errorText(result));
            continue;
        }
        if (isShown(result))
            firedKeys_.insert(key);
        else
            diag(QStringLiteral("b94.reminder.contact.pc.failed=") + eventId + QStringLiteral(" reply=") +
                 replyText(result.value));
    }
}

QString ReminderScheduler::titleFor(const Reminder& reminder) {
    // An id of another shape is never looked up; the bubble still goes out under the fallback
    // title.
    if (!isSafeId(reminder.targetId)) return fallbackTitle;
    try {
        // Deleted rows count: the title is only a label for a reminder that is already due.
        const auto title = repositories_->planItem.titleOf(reminder.targetId);
        // A missing row and a title of blanks both end up empty here and get the fallback.
        const QString trimmed = title ? QString::fromStdString(std::string(trimText(*title))) : QString();
        return trimmed.isEmpty() ? fallbackTitle : trimmed;
    } catch (const std::exception& e) {
        // A failed lookup costs only the title, not the reminder.
        diag(QStringLiteral("b79.reminder.title.error=") + errorText(e));
        return fallbackTitle;
    }
}

} // namespace zp
