#include "core_data/stores/TimelineStore.h"

#include "core_data/stores/PlanItemReminders.h"
#include "core_data/stores/SlotModel.h"
#include "core_data/repositories/SyncedWrites.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"
#include "core_domain/Ids.h"
#include "core_domain/Text.h"

#include <algorithm>

namespace zp {

namespace {

std::string planItemMissing(const std::string& id) { return "plan_item " + id + " not found"; }

} // namespace

// The values in which the three kinds of plan item differ. Members a caller leaves out keep these
// defaults, so a manual item has no source ids and a habit item has no estimate. The create
// functions fill it with designated initializers, which must follow the declaration order, so
// moving a member here means moving it there too.
struct TimelineStore::NewPlanItem {
    std::string id;
    std::string date;
    std::string title;
    std::string detail;
    std::string sourceType;
    std::optional<std::string> sourceId;
    std::optional<std::string> sourceTodoId;
    std::int64_t isHabitRef = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string status;
    std::int64_t ts = 0;
    std::optional<std::int64_t> estMinutes;
    std::optional<std::string> quadrant;
    std::optional<std::string> priorityAbc;
};

// Expects to run inside the caller's transaction, so that the item disappears again if a later
// step throws. The completion time is derived, not passed: status "done" stores ts as doneAt, and
// any other status leaves it empty.
void TimelineStore::insertPlanItem(const NewPlanItem& item) {
    repos_.planItem.insert({.date = item.date,
                            .detail = item.detail,
                            .estMinutes = item.estMinutes,
                            .id = item.id,
                            .isHabitRef = item.isHabitRef,
                            .quadrant = item.quadrant,
                            .sourceId = item.sourceId,
                            .sourceType = item.sourceType,
                            .title = item.title,
                            .plannedEnd = item.end,
                            .plannedStart = item.start,
                            .status = item.status,
                            .doneAt = item.status == "done" ? std::optional<std::int64_t>(item.ts) : std::nullopt,
                            .sourceTodoId = item.sourceTodoId,
                            .priorityAbc = item.priorityAbc,
                            .logged = {"date", "title", "planned_start", "planned_end", "source_type"},
                            .now = item.ts});
}

std::string TimelineStore::createManual(const std::string& date, int startMinute, int endMinute, int nowMinute,
                                        const std::string& title, const std::string& today,
                                        const std::string& detail, const ReminderSelection& reminder) {
    // A title that trims to nothing is refused before an id is made or a transaction opened. The
    // trimmed text is what gets stored, while the error carries the title as it was passed in.
    const std::string trimmed(trimText(title));
    if (trimmed.empty()) throw InvalidArgumentError("title", "title must not be empty", title);

    const std::string id = uuidV7();
    const std::int64_t ts = nowMillis();
    // Decides the first status: a backfilled item is stored as done with ts as its completion
    // time, any other starts as pending.
    const bool backfill = isBackfill(date, nowMinute, startMinute, today);
    // The lambda's result comes back through transaction(), so the reminder outcome is still known
    // after the item and its reminder are stored together.
    const bool reminded = repos_.db.transaction([&] {
        insertPlanItem({.id = id, .date = date, .title = trimmed, .detail = detail, .sourceType = "manual",
                        .start = startMinute, .end = endMinute, .status = backfill ? "done" : "pending", .ts = ts});
        return writePlanItemReminder(date, id, repos_, reminder, startMinute);
    });
    // An exception inside the transaction skips this call, so listeners hear of a reminder only
    // when its row has been kept.
    if (reminded) notifyReminderChanged();
    return id;
}

std::string TimelineStore::createFromTodo(const std::string& date, int startMinute, int endMinute, int nowMinute,
                                          const std::string& today, const Todo& todo,
                                          const ReminderSelection& reminder) {
    // Taken before the transaction, so the item and the todo's completion carry one time.
    const std::string id = uuidV7();
    const std::int64_t ts = nowMillis();
    const bool backfill = isBackfill(date, nowMinute, startMinute, today);
    const bool reminded = repos_.db.transaction([&] {
        // Asked first, so that a vanished todo is reported as such and not as a broken reference.
        if (!repos_.db.todo().findById(todo.id)) throw StateError("todo " + todo.id + " not found");
        insertPlanItem({.id = id,
                        .date = date,
                        .title = todo.title,
                        .detail = todo.detail,
                        .sourceType = "todo",
                        .sourceId = todo.id,
                        .sourceTodoId = todo.id,
                        .start = startMinute,
                        .end = endMinute,
                        .status = backfill ? "done" : "pending",
                        .ts = ts,
                        .estMinutes = todo.estMinutes,
                        .quadrant = todo.quadrant ? std::optional<std::string>(code(*todo.quadrant)) : std::nullopt,
                        .priorityAbc =
                            todo.priorityAbc ? std::optional<std::string>(code(*todo.priorityAbc)) : std::nullopt});
        markTodoDone(todo.id, ts);
        return writePlanItemReminder(date, id, repos_, reminder, startMinute);
    });
    if (reminded) notifyReminderChanged();
    return id;
}

// Only the date decides the status here, so a slot at minute 1380 today is stored as done even at
// minute 480. The dates are compared as strings, which orders them rightly only in a fixed-width
// year-month-day form: "2025-06-09" sorts before "2025-06-10".
std::string TimelineStore::createFromHabit(const std::string& date, int startMinute, int endMinute,
                                           const std::string& today, const HabitData& habit,
                                           const ReminderSelection& reminder) {
    const std::string id = uuidV7();
    const std::int64_t ts = nowMillis();
    // A day that has not come cannot be checked in yet: it is planned, and checked in on the day.
    const bool future = date > today;
    const bool reminded = repos_.db.transaction([&] {
        insertPlanItem({.id = id, .date = date, .title = habit.name, .detail = "", .sourceType = "habit",
                        .sourceId = habit.id, .isHabitRef = 1, .start = startMinute, .end = endMinute,
                        .status = future ? "pending" : "done", .ts = ts});
        // Placing the same habit twice on one day makes two plan items but still one check-in row,
        // since the second call finds the first row and updates it.
        if (!future) upsertDoneCheckin(date, habit.id, ts);
        return writePlanItemReminder(date, id, repos_, reminder, startMinute);
    });
    if (reminded) notifyReminderChanged();
    return id;
}

// Looks the day up without a filter on deleted_at. A deleted row is therefore found and revived,
// where a plain insert would add a second row for the same habit and date.
void TimelineStore::upsertDoneCheckin(const std::string& date, const std::string& habitId, std::int64_t ts) {
    // One row per habit and date, deleted ones included.
    auto row = repos_.db.habitCheckin().selectSingle({.where = "habit_id = ? AND date = ?", .params = {habitId, date}});
    if (!row) {
        auto record = HabitCheckinCompanion::insert({
            .id = uuidV7(),
            .habitId = habitId,
            .date = date,
            .createdAt = ts,
            .updatedAt = ts,
            .originDeviceId = std::string(),
        });
        record.value = 1.0;
        record.status = std::string("done");
        synced::insert(repos_.writer, repos_.db.habitCheckin(), record, ts, {.leading = {"habit_id", "date", "status"}});
        return;
    }
    // With a stored value of 3, a live row keeps 3 and a deleted one goes back to 1; a live row at
    // 0 is raised to 1, since a done day counts at least once.
    HabitCheckinCompanion change;
    change.status = std::string("done");
    // A live day's count stays (the user may have counted several); a deleted one starts at 1.
    change.value = row->deletedAt ? 1.0 : std::max(row->value, 1.0);
    synced::revive(repos_.writer, repos_.db.habitCheckin(), row->id, change, ts, {"status", "value"},
                   "habit_checkin " + row->id + " not found");
}

void TimelineStore::markTodoDone(const std::string& todoId, std::int64_t ts) {
    TodoCompanion change;
    change.status = std::string("done");
    change.completedAt = ts;
    synced::patch(repos_.writer, repos_.db.todo(), todoId, change, ts, {"status", "completed_at"},
                  "todo " + todoId + " not found");
}

// The single path by which an existing item's times change. It takes the range as given, so the
// caller must pass a start that lies before the end.
void TimelineStore::writeRange(const std::string& planItemId, std::int64_t startMinute, std::int64_t endMinute) {
    const bool reminderMoved = repos_.db.transaction([&] {
        auto row = repos_.db.planItem().findById(planItemId);
        if (!row) throw StateError(planItemMissing(planItemId));
        PlanItemCompanion change;
        // Only edges that differ go into the change. For a stored 540 to 600 and a requested 540
        // to 630, just plannedEnd is set. An edge that is still null differs from every number and
        // is filled in. If neither differs, nothing is written and no one is notified.
        if (row->plannedStart != startMinute) change.plannedStart = startMinute;
        if (row->plannedEnd != endMinute) change.plannedEnd = endMinute;
        if (!change.plannedStart.present() && !change.plannedEnd.present()) return false;
        synced::patch(repos_.writer, repos_.db.planItem(), planItemId, change, nowMillis(), {},
                      planItemMissing(planItemId));
        // A new end alone leaves the reminder as it is, because its time is computed from the
        // start.
        if (!change.plannedStart.present()) return false;

        // The reminder follows the start, with its channels as they were.
        auto live = repos_.reminder.listForTarget(planItemId);
        // Moving an item does not create a reminder where no live one exists.
        if (live.empty()) return false;
        const auto at = remindAtMillis(row->date, startMinute, DateReading::lenient);
        // If no time can be worked out from the stored date, the reminder is left alone, but the
        // new range is still committed: returning false is not a rollback.
        if (!at) return false;
        repos_.reminder.upsertForPlanItem(planItemId, *at, live.front().notifyPc, live.front().notifyMobile);
        return true;
    });
    if (reminderMoved) notifyReminderChanged();
}

void TimelineStore::reschedule(const std::string& planItemId, int startMinute, int endMinute) {
    writeRange(planItemId, startMinute, endMinute);
}

// Shifts both edges by the same amount: an item stored as 540 to 600 and moved to 615 becomes 615
// to 675. Both edges must be set, since the length is computed from them.
void TimelineStore::moveTo(const std::string& planItemId, int startMinute) {
    auto row = repos_.db.planItem().findById(planItemId);
    if (!row) throw StateError(planItemMissing(planItemId));
    if (!row->plannedStart || !row->plannedEnd)
        throw StateError("plan_item " + planItemId + " has no time range to move");
    writeRange(planItemId, startMinute, startMinute + (*row->plannedEnd - *row->plannedStart));
}

// The edge that is not dragged must already be stored; the dragged one may be empty. For 540 to
// 600, dragging the end to 570 gives 540 to 570, while dragging it to 540 throws, as an empty
// range is refused like an inverted one. The error names the argument of the dragged edge.
void TimelineStore::resize(const std::string& planItemId, SlotEdge edge, int minute) {
    auto row = repos_.db.planItem().findById(planItemId);
    if (!row) throw StateError(planItemMissing(planItemId));
    const auto other = edge == SlotEdge::start ? row->plannedEnd : row->plannedStart;
    if (!other) throw StateError("plan_item " + planItemId + " has no time range to resize");
    const std::int64_t start = edge == SlotEdge::start ? minute : *other;
    const std::int64_t end = edge == SlotEdge::end ? minute : *other;
    // The grid only knows the shown edges; an inverted range would drop the item from the grid.
    if (start >= end)
        throw InvalidArgumentError(edge == SlotEdge::start ? "startMinute" : "endMinute",
                                   "start must lie before end", std::to_string(minute), false);
    writeRange(planItemId, start, end);
}

// The item goes first: if the soft delete throws, the reminder is not touched.
void TimelineStore::deletePlanItem(const std::string& planItemId) {
    repos_.planItem.softDeleteWithSource(planItemId);
    clearPlanItemReminder(planItemId, repos_);
}

std::map<std::string, SlottedTodo> TimelineStore::slottedTodosOf(const std::string& date) {
    std::map<std::string, SlottedTodo> out;
    for (const auto& row : repos_.db.planItem().select({.where = "date = ? AND deleted_at IS NULL", .params = {date}}))
        if (row.sourceTodoId && row.plannedStart) out[*row.sourceTodoId] = {*row.plannedStart};
    return out;
}

std::map<std::string, SlottedTodo> TimelineStore::slottedTodosAll() {
    std::map<std::string, SlottedTodo> out;
    for (const auto& row : repos_.db.planItem().select({.where = "source_todo_id IS NOT NULL AND deleted_at IS NULL",
                                                        .orderBy = "date ASC, planned_start ASC"}))
        if (row.plannedStart) out.try_emplace(*row.sourceTodoId, SlottedTodo{*row.plannedStart});
    return out;
}

// The same first-row-wins rule as in slottedTodosAll. Both dereferences rely on the query: a null
// source_todo_id cannot satisfy IN, and planned_start is tested outright.
std::map<std::string, SlottedTodo> TimelineStore::slottedOpenTodos() {
    std::map<std::string, SlottedTodo> out;
    for (const auto& row : repos_.db.planItem().select(
             {.where = "source_todo_id IN (SELECT id FROM todo WHERE status = ? AND deleted_at IS NULL)"
                       " AND deleted_at IS NULL AND planned_start IS NOT NULL",
              .params = {std::string("open")},
              .orderBy = "date ASC, planned_start ASC"}))
        out.try_emplace(*row.sourceTodoId, SlottedTodo{*row.plannedStart});
    return out;
}

std::map<std::string, bool> TimelineStore::sourceTodosOf(const std::string& date) {
    std::map<std::string, bool> out;
    for (const auto& row : repos_.db.todo().select(
             // "+status": the status index would walk every open and done to-do; the day's few
             // ids are found by key.
             {.where = "id IN (SELECT source_todo_id FROM plan_item WHERE date = ? AND deleted_at IS NULL)"
                       " AND deleted_at IS NULL AND +status IN (?, ?)",
              .params = {date, std::string("open"), std::string("done")}}))
        out.emplace(row.id, row.status == "done");
    return out;
}

} // namespace zp
