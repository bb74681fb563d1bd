#pragma once

#include "apps/desktop/src/state/AppProviders.h"
#include "core_data/stores/TimelineStore.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <map>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp {

// The repository aggregate of the container, over the open database. Every provider that
// shows database data reads it and re-reads when the tables behind its value change, so a
// write anywhere (a screen, the scheduler, a sync) reaches the screen without a refresh.
extern const Provider<std::shared_ptr<ZenPlotRepositories>> repositoriesProvider;
// For a provider's body: the aggregate, with that provider read again whenever one of the
// tables changes.
ZenPlotRepositories& reposReading(Ref& ref, TableSet tables);
// For a provider's body: that provider is read again whenever one of the tables changes.
void readAgainWhenChanged(Ref& ref, TableSet tables);

// The selected day.
extern const AsyncProvider<std::vector<PlanItemData>> planItemsProvider;
// Showing a date creates its day log; none only if that fails.
extern const AsyncProvider<std::optional<DayLogData>> dayLogProvider;
extern const AsyncProvider<std::vector<HabitCheckinData>> habitCheckinsProvider;
// The habits due on the selected date (not necessarily today).
extern const AsyncProvider<std::vector<HabitData>> habitsForTodayProvider;
// The date that pool to-dos are pulled to: the selected date.
extern const Provider<std::string> todoPullTargetDateProvider;

// Lists.
extern const AsyncProvider<std::vector<Todo>> todoPoolProvider;
extern const AsyncProvider<std::vector<Todo>> todoPoolWithDoneProvider;
extern const AsyncProvider<std::vector<HabitData>> activeHabitsProvider;

// Every to-do that stands on the grid of some day, by to-do id.
extern const AsyncProvider<std::map<std::string, SlottedTodo>> slottedTodosProvider;
// The same kept to the open to-dos: the Today rail's "Scheduled" marks, without reading the
// plan items of every to-do ever done.
extern const AsyncProvider<std::map<std::string, SlottedTodo>> openSlottedTodosProvider;
// The live open or done to-dos that the selected day's plan items come from: id -> done.
extern const AsyncProvider<std::map<std::string, bool>> dayTodosProvider;

// After a habit or check-in write: everything that shows habit progress reads again.
void invalidateHabitCheckinProviders(ProviderContainer& container);

// Recurring tasks. Reading the materialize provider writes the selected date's occurrences
// into its plan and gives how many were made.
extern const AsyncProvider<int> recurringMaterializeProvider;
extern const AsyncProvider<std::vector<RecurringTaskData>> recurringRulesProvider;
extern const AsyncProvider<std::vector<RecurringTaskData>> activeRecurringTasksProvider;

// Contacts' birthdays and anniversaries; the family is keyed by month number 1..12.
extern const AsyncProvider<std::vector<ContactEvent>> allContactEventsProvider;
extern const ProviderFamily<int, AsyncProvider<std::vector<ContactEvent>>> contactEventsProvider;

// The festival keys the user switched off.
extern const AsyncProvider<std::set<std::string>> festivalPrefsProvider;

} // namespace zp
