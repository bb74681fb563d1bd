#pragma once

#include "core_data/repositories/DayLogRepository.h"
#include "core_data/repositories/HabitRepository.h"
#include "core_data/repositories/LearningRepository.h"
#include "core_data/repositories/PlanItemRepository.h"
#include "core_data/repositories/SettingsRepository.h"
#include "core_data/repositories/TodoRepository.h"
#include "core_data/repositories/ReminderRepository.h"
#include "core_data/repositories/RecurringTaskRepository.h"
#include "core_data/repositories/FestivalPrefRepository.h"
#include "core_data/repositories/ContactEventRepository.h"
#include "core_db/OplogWriter.h"

#include <optional>
#include <utility>
#include <string>

namespace zp {

// The repositories of one open database, sharing one operation-log writer. The database is
// owned by whoever opened it and outlives every aggregate built over it; several aggregates
// may exist over one database, each with its own writer.
class ZenPlotRepositories {
public:
    // Without a device id the writer reads (or makes) this device's id in the sync-state table.
    explicit ZenPlotRepositories(ZenPlotDatabase& database, std::optional<std::string> deviceId = std::nullopt);
    ZenPlotRepositories(const ZenPlotRepositories&) = delete;
    ZenPlotRepositories& operator=(const ZenPlotRepositories&) = delete;

private:
    // The stores below write several tables in one go; everyone else goes through the
    // repositories.
    friend class GoalStore;
    friend class ProjectStore;
    friend class TimelineStore;

    ZenPlotDatabase& db;
    // Declared before the repositories, which hold references to it.
    OplogWriter writer;

public:
    // Runs the action in one transaction (nested inside an open one): several repository
    // writes that stand or fall together.
    template <class F> auto transaction(F&& action) { return db.transaction(std::forward<F>(action)); }

    // Each repository receives the repositories it uses from here.
    DayLogRepository dayLog;
    PlanItemRepository planItem;
    HabitRepository habit;
    SettingsRepository settings;
    ReminderRepository reminder;
    // Declared after planItem and reminder, which it holds.
    TodoRepository todo;
    // Declared after planItem and reminder, which it holds.
    RecurringTaskRepository recurring;
    FestivalPrefRepository festivalPref;
    ContactEventRepository contactEvent;
    // Declared after planItem and reminder, which it holds.
    LearningRepository learning;
};

} // namespace zp
