#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_data/standup/StandupBuilder.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

// First and last day of a range of ISO dates, both included.
struct MobileDateRange {
    std::string first;
    std::string last;
    bool operator==(const MobileDateRange&) const = default;
};
// "MobileDateRange(2024-02-01..2024-03-01)".
std::string toText(const MobileDateRange& range);

// What only the phone shows. Where the desktop shows the same data the phone reads the
// desktop's providers: the to-do pool (todoPoolProvider, todoPoolWithDoneProvider), the active
// habits (activeHabitsProvider), today's check-ins (habitManagerTodayCheckinsProvider) and the
// recurring rules (recurringRulesProvider). Every provider here follows its tables like those,
// so a write anywhere (a sheet, the scheduler, a sync run) reaches the phone's tabs; the
// invalidations after a screen's own write only make that sooner.
extern const StateProvider<bool> mobileTodoShowDoneProvider;
// The desktop pool's open to-dos, or its open and done ones while the flag is on.
extern const AsyncProvider<std::vector<Todo>> mobileTodosProvider;
// The to-do of that id as mobileTodosProvider would list it, read alone; none when the list would
// not hold it (deleted, cancelled, archived, or done while completed ones are hidden).
extern const ProviderFamily<std::string, AsyncProvider<std::optional<Todo>>> mobileTodoOfProvider;
extern const AsyncProvider<std::vector<PlanItemData>> mobileTodayEntriesProvider;
extern const StateProvider<std::optional<MobileDateRange>> mobileRecordsRangeProvider;
extern const AsyncProvider<std::vector<PlanItemData>> mobileHistoryEntriesProvider;
extern const AsyncProvider<std::vector<HabitData>> mobileHabitsProvider;
extern const Provider<std::string> mobileYesterdayProvider;
extern const AsyncProvider<std::vector<PlanItemData>> mobileYesterdayEntriesProvider;
extern const AsyncProvider<std::optional<DayLogData>> mobileDayLogProvider;
extern const AsyncProvider<StandupBrief> mobileStandupBriefProvider;
extern const AsyncProvider<std::vector<LearningSessionData>> mobileLearningWeekSessionsProvider;

// The thirty days ending today.
MobileDateRange mobileDefaultRange(const std::string& today);
// Exactly "YYYY-MM-DD" and a real calendar day.
bool mobileIsCalendarDate(const std::string& text);
StandupPlanRow mobileToStandupPlanRow(const PlanItemData& item);
int mobileLearningDoneCount(const std::vector<LearningSessionData>& sessions, const std::string& isoDay);
std::int64_t mobileLearningDoneMinutes(const std::vector<LearningSessionData>& sessions);

// What the phone screens mark stale after their writes.
void mobileRefreshTimeline(ProviderContainer& container);
void mobileInvalidateHabitViews(ProviderContainer& container);

} // namespace zp
