#pragma once

#include <cstdint>
#include <string>

namespace zp {

class ZenPlotDatabase;

// A goal planner five years deep, for benchmarks and for pages that want a full file: for
// each of the years 2021 to 2025, 60 yearly goals, 20 monthly goals per month, 20 weekly goals
// per ISO week 1..52, 40 blueprint and 4 brand goals. Each monthly goal serves a yearly goal
// of its year; each weekly goal serves a monthly goal of the month its Monday falls in (January
// for a week that starts in December) and tracks 3 plan items of its week, pending, done and
// cancelled. Ids are fixed ("g-", "l-", "p-" and a counter); rows are written in one
// transaction without log rows.
struct GoalsGeneratorCounts {
    std::int64_t goals = 0;
    std::int64_t links = 0;
    std::int64_t planItems = 0;
};

GoalsGeneratorCounts generateGoals(ZenPlotDatabase& db, int firstYear = 2021, int lastYear = 2025);

} // namespace zp
