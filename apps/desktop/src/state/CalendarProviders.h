#pragma once

#include "apps/desktop/src/state/DataProviders.h"
#include "core_data/calendar/CalendarMonth.h"
#include "core_data/calendar/DayStats.h"
#include "core_data/mood/MoodRules.h"

#include <optional>
#include <string>
#include <string_view>

namespace zp {

// Orders day-log rows as keys of a family by their full text, so that a changed row is a new key.
struct DayLogRowOrder {
    bool operator()(const DayLogData& a, const DayLogData& b) const { return a.toString() < b.toString(); }
};
inline std::string toKeyText(const DayLogData& row) { return row.id; }

// The month "YYYY-MM" for the calendar's cells: one summary per date. A month outside 1..12
// rolls over into the next or previous year; a key without two integer parts fails.
extern const ProviderFamily<std::string, AsyncProvider<CalendarMonthSummary>> calendarMonthProvider;
// The selected day's statistics; no plan items and no day log while those load or fail.
extern const Provider<DayStats> dayStatsProvider;
// The mood entry of one day-log row.
extern const ProviderFamily<DayLogData, Provider<MoodSummary>, DayLogRowOrder> moodProvider;
// The mood dimensions of the given number of days up to today; empty for fewer than one day.
extern const ProviderFamily<int, AsyncProvider<MoodDimensionHistory>> moodDimensionHistoryProvider;

// The month number of a "YYYY-MM" key (the dash may be left out), or none for a malformed key.
std::optional<int> monthOfKey(std::string_view monthKey);

} // namespace zp
