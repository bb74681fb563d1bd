#pragma once

#include "core_data/stores/ReminderSelection.h"
#include "core_db/tables/HabitTables.h"
#include "core_domain/Entities.h"

#include <QString>

#include <optional>
#include <variant>

namespace zp {

// The start and end a slot range dialog closed with, and the reminder channels chosen.
struct SlotRange {
    int startMinute = 0;
    int endMinute = 0;
    bool notifyPc = false;
    bool notifyMobile = false;

    ReminderSelection reminder() const { return {notifyPc, notifyMobile}; }
    bool operator==(const SlotRange&) const = default;
};

// What the "Outcome / progress" dialog closed with: the encoded note.
struct SlotFillEdit {
    QString text;
    bool operator==(const SlotFillEdit&) const = default;
};

// What the slot menu was answered with: an entry by hand, a to-do or a habit.
struct SlotMenuManual {
    bool operator==(const SlotMenuManual&) const = default;
};
struct SlotMenuTodo {
    Todo todo;
    bool operator==(const SlotMenuTodo&) const = default;
};
struct SlotMenuHabit {
    HabitData habit;
    bool operator==(const SlotMenuHabit&) const = default;
};
using SlotMenuChoice = std::variant<SlotMenuManual, SlotMenuTodo, SlotMenuHabit>;

// Where the todo plan dialog puts a to-do: a date, optionally a start and its reminders.
struct TodoPlanResult {
    QString date; // "YYYY-MM-DD"
    std::optional<int> plannedStart;
    bool notifyPc = false;
    bool notifyMobile = false;
    bool operator==(const TodoPlanResult&) const = default;
};

} // namespace zp
