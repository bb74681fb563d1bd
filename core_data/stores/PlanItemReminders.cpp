/*
 * Writes and clears plan item reminders and tells one process-wide listener afterwards. The save
 * and clear calls catch and print every exception, whereas writePlanItemReminder lets them through
 * and does not notify, leaving both to its caller. The listener runs synchronously on the calling
 * thread, after the repository call has returned.
 */
#include "core_data/stores/PlanItemReminders.h"

#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Dates.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QString>

#include <exception>

namespace zp {


namespace {

std::function<void()>& changedCallback() {
    // Built on first use, so it can be set even during static initialization.
    static std::function<void()> callback;
    return callback;
}

void printError(const char* tag, const std::exception_ptr& error) {
    QString text;
    // Rethrowing is the way to reach the text behind an exception_ptr.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    qDebug().noquote() << QString::fromLatin1(tag) + text;
}

} // namespace

// There is one slot: a new callback replaces the last, and an empty one turns notification off.
void setReminderChangedCallback(std::function<void()> callback) { changedCallback() = std::move(callback); }

void notifyReminderChanged() {
    if (auto& callback = changedCallback()) callback();
}

bool writePlanItemReminder(const std::string& date, const std::string& planItemId, ZenPlotRepositories& repositories,
                           const ReminderSelection& selection, std::int64_t startMinute) {
    // Taking a reminder away is clearPlanItemReminder's job, never an empty selection's.
    if (!selection.any()) return false;
    const auto at = remindAtMillis(date, startMinute, DateReading::lenient);
    // Without a valid time nothing is written, and an existing reminder stays.
    if (!at) return false;
    repositories.reminder.upsertForPlanItem(planItemId, *at, selection.pc, selection.mobile);
    return true;
}

void savePlanItemReminder(const std::string& date, const std::string& planItemId, ZenPlotRepositories& repositories,
                          const ReminderSelection& selection, std::int64_t startMinute) {
    try {
        // The callback runs inside the try, so its exception is printed as a save error though the
        // write was made.
        if (writePlanItemReminder(date, planItemId, repositories, selection, startMinute)) notifyReminderChanged();
    } catch (...) {
        printError("b79.reminder.save.error=", std::current_exception());
    }
}

void clearPlanItemReminder(const std::string& planItemId, ZenPlotRepositories& repositories) {
    try {
        repositories.reminder.upsertForPlanItem(planItemId, 0, false, false);
        // Sent without checking whether there was a reminder to clear.
        notifyReminderChanged();
    } catch (...) {
        printError("b79.reminder.clear.error=", std::current_exception());
    }
}

} // namespace zp
