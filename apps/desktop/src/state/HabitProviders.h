#pragma once

#include "apps/desktop/src/state/DataProviders.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class AppLocalizations;

// The key of one habit's progress on one date; built fresh by every screen rebuild, so an
// equal key must find the cached entry.
struct HabitProgressQuery {
    std::string habitId;
    std::string date;
    std::optional<std::string> frequencyUnit;
    std::optional<std::int64_t> frequencyTimes;

    static HabitProgressQuery of(const HabitData& habit, const std::string& date) {
        return {habit.id, date, habit.frequencyUnit, habit.frequencyTimes};
    }
    // Counted over the ISO week of the date rather than the date alone.
    bool weekly() const;
    bool operator==(const HabitProgressQuery&) const = default;
    auto operator<=>(const HabitProgressQuery&) const = default;
};

std::size_t hashOf(const HabitProgressQuery& query);
std::string toKeyText(const HabitProgressQuery& query);

struct HabitProgress {
    std::int64_t count = 0;
    std::int64_t target = 1;
    bool weekly = false;
    bool operator==(const HabitProgress&) const = default;
};

extern const ProviderFamily<HabitProgressQuery, AsyncProvider<HabitProgress>> habitProgressProvider;

// Every habit's live check-ins in the ISO week of one date, summed per habit in one read, for
// lists that show many habits' progress at once.
struct HabitWeekSums {
    struct Sums {
        double day = 0;
        double week = 0;
        // A "done" check-in on the date itself.
        bool done = false;
        bool operator==(const Sums&) const = default;
    };
    std::string date;
    std::map<std::string, Sums> byHabit;
    bool operator==(const HabitWeekSums&) const = default;
};
extern const ProviderFamily<std::string, AsyncProvider<HabitWeekSums>> habitWeekSumsProvider;
// The same progress habitProgressProvider gives for the query, when sums is of the query's date.
HabitProgress habitProgressFrom(const HabitWeekSums& sums, const HabitProgressQuery& query);
// "2/3 w", "2/3 周", "1/1 d", "1/1 日".
QString habitProgressLabel(const AppLocalizations& l10n, const HabitProgress& progress);

// The manager's list: the active habits, oldest first.
extern const AsyncProvider<std::vector<HabitData>> habitManagerListProvider;
// All habits' live check-ins of today.
extern const AsyncProvider<std::vector<HabitCheckinData>> habitManagerTodayCheckinsProvider;
// All habits' live check-ins of the n days ending today.
extern const ProviderFamily<int, AsyncProvider<std::vector<HabitCheckinData>>> habitManagerRangeCheckinsProvider;

// The chart's rows: one habit's live check-ins of the n days ending today.
struct HabitChartQuery {
    std::string habitId;
    int days = 30;
    auto operator<=>(const HabitChartQuery&) const = default;
};
std::string toKeyText(const HabitChartQuery& query);
extern const ProviderFamily<HabitChartQuery, AsyncProvider<std::vector<HabitCheckinData>>>
    habitManagerChartCheckinsProvider;

namespace habit_dates {
// Both give text that is no calendar date back unchanged.
std::string shiftIsoDate(const std::string& date, int days);
std::string mondayOf(const std::string& date);
} // namespace habit_dates

// Resets the providers above, in the order the shared reset needs.
void invalidateHabitManagerProgress(ProviderContainer& container);
void invalidateHabitManagerLists(ProviderContainer& container);

} // namespace zp

template <> struct std::hash<zp::HabitProgressQuery> {
    std::size_t operator()(const zp::HabitProgressQuery& q) const { return zp::hashOf(q); }
};
