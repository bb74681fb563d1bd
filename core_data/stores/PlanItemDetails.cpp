/*
 * Saves an edited plan item by comparing the dialog's result with the item as it was read and
 * writing just the differences. A delete request goes straight to the timeline store and ends the
 * save. Otherwise the fields are written in one transaction, and the reminder is matched to the
 * new start afterwards. Listeners hear of a reminder change only when one was written.
 */
#include "core_data/stores/PlanItemDetails.h"

#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/PlanItemReminders.h"
#include "core_data/stores/TimelineStore.h"
#include "core_domain/Dates.h"

#include <QDebug>
#include <QString>

#include <exception>

namespace zp {

namespace {

std::optional<Quadrant> storedQuadrant(const PlanItemData& item) {
    if (!item.quadrant) return std::nullopt;
    return fromCode<Quadrant>(std::optional<std::string_view>(*item.quadrant));
}

// Brings the item's reminder in line with the result's start and channels; true after a write.
bool syncReminder(ZenPlotRepositories& repos, const PlanItemData& item, const PlanItemDetailResult& result) {
    const auto live = repos.reminder.listForTarget(item.id);
    if (!result.plannedStart) {
        if (live.empty()) return false;
        // With both channels off the time is not used, so 0 merely fills the argument.
        repos.reminder.upsertForPlanItem(item.id, 0, false, false);
        return true;
    }
    const auto at = remindAtMillis(item.date, *result.plannedStart, DateReading::lenient);
    // A date and minute that give no time leave the present reminder as it is.
    if (!at) return false;
    if (live.empty()) {
        if (!result.notifyPc && !result.notifyMobile) return false;
    } else {
        const auto& first = live.front();
        // An equal reminder is not written again, which also spares the listeners a needless call.
        if (first.remindAt == *at && first.notifyPc == result.notifyPc && first.notifyMobile == result.notifyMobile)
            return false;
    }
    // Both channels off soft-deletes the live reminder.
    repos.reminder.upsertForPlanItem(item.id, *at, result.notifyPc, result.notifyMobile);
    return true;
}

} // namespace

bool savePlanItemDetails(ZenPlotRepositories& repos, const PlanItemData& item, const PlanItemDetailResult& result,
                         const std::optional<std::string>& todayIso) {
    try {
        TimelineStore store(repos);
        if (result.deleteRequested) {
            store.deletePlanItem(item.id);
            return true;
        }
        // The field writes stand or fall together, so a failure never leaves half an edit.
        repos.transaction([&] {
            // The comparison is with the item as read, not with the row as it is now: a field the
            // user left alone is not written, so a change made to it meanwhile stays.
            if (result.title && *result.title != item.title) repos.planItem.setTitle(item.id, *result.title);
            if (result.detail != item.detail) repos.planItem.setDetail(item.id, result.detail);
            if (result.quadrant != storedQuadrant(item)) repos.planItem.setQuadrant(item.id, result.quadrant);
            // Dates compare as text, which works for YYYY-MM-DD: "2025-03-09" comes before
            // "2025-03-10".
            const bool noteOpen = !todayIso || item.date <= *todayIso;
            if (noteOpen && result.resultNote != item.resultNote) repos.planItem.setResultNote(item.id, result.resultNote);
            if (result.plannedStart &&
                (item.plannedStart != std::optional<std::int64_t>(*result.plannedStart) ||
                 item.plannedEnd != std::optional<std::int64_t>(result.plannedEnd)))
                store.reschedule(item.id, *result.plannedStart, result.plannedEnd);
        });
        // Outside the field transaction: if this throws, the answer is false although the fields
        // are already saved.
        if (syncReminder(repos, item, result)) notifyReminderChanged();
        return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("b93.plan_detail.save.error=") + QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("b93.plan_detail.save.error=unknown error");
    }
    return false;
}

} // namespace zp
