#pragma once

#include "core_data/stores/ReminderSelection.h"
#include "core_db/tables/HabitTables.h"
#include "core_domain/Entities.h"

#include <cstdint>
#include <map>
#include <string>

namespace zp {

class ZenPlotRepositories;

// The planned start of the plan item that holds a todo.
struct SlottedTodo {
    std::int64_t plannedStart = 0;

    bool operator==(const SlottedTodo&) const = default;
};

enum class SlotEdge { start, end };

// Puts manual entries, todos and habits on the day grid and moves them. Each operation is one
// transaction, its reminder included: any failure rolls the whole operation back and reaches
// the caller, so a screen can show it and nothing is left half done.
class TimelineStore {
public:
    explicit TimelineStore(ZenPlotRepositories& repositories) : repos_(repositories) {}

    // nowMinute is the current minute when the date is today, else -1. Returns the new id.
    std::string createManual(const std::string& date, int startMinute, int endMinute, int nowMinute,
                             const std::string& title, const std::string& today, const std::string& detail = "",
                             const ReminderSelection& reminder = {});
    // Completes the todo at once, whatever the item's status.
    std::string createFromTodo(const std::string& date, int startMinute, int endMinute, int nowMinute,
                               const std::string& today, const Todo& todo, const ReminderSelection& reminder = {});
    // Up to today it records the day's check-in; a later date only plans the habit.
    std::string createFromHabit(const std::string& date, int startMinute, int endMinute, const std::string& today,
                                const HabitData& habit, const ReminderSelection& reminder = {});

    // Writes the edges whose value changes, and moves a live reminder along with the start.
    void reschedule(const std::string& planItemId, int startMinute, int endMinute);
    // To a new start, keeping the stored length (which may reach outside the shown window).
    void moveTo(const std::string& planItemId, int startMinute);
    // Only the dragged edge is written; the other one stays as stored.
    void resize(const std::string& planItemId, SlotEdge edge, int minute);

    // Soft-deletes the item and releases its source, then clears its reminder (a failure there
    // is only printed, the item stays deleted).
    void deletePlanItem(const std::string& planItemId);

    std::map<std::string, SlottedTodo> slottedTodosOf(const std::string& date);
    // Each todo with the start of its earliest slotted item (earlier date first, then start).
    std::map<std::string, SlottedTodo> slottedTodosAll();
    // The same, kept to the to-dos that are still open.
    std::map<std::string, SlottedTodo> slottedOpenTodos();
    // The live open or done to-dos that the date's live plan items come from: id -> done.
    std::map<std::string, bool> sourceTodosOf(const std::string& date);

private:
    struct NewPlanItem;
    void insertPlanItem(const NewPlanItem& item);
    void upsertDoneCheckin(const std::string& date, const std::string& habitId, std::int64_t ts);
    void markTodoDone(const std::string& todoId, std::int64_t ts);
    void writeRange(const std::string& planItemId, std::int64_t startMinute, std::int64_t endMinute);

    ZenPlotRepositories& repos_;
};

} // namespace zp
