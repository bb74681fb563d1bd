#pragma once

#include <QDate>

#include <cstdint>

namespace zp {
class ZenPlotDatabase;
}

namespace zp::bench {

// What five years of ordinary use leave behind, times `scale`, on the days up to `lastDay`:
// 100,000 plan items (a quarter of them from to-dos, nine in ten with start and end minutes of
// the day, stacked from 07:00 in half hours), 20,000 to-dos of which
// 1,000 are open (a tenth are tasks of 20 projects with three milestones each), 50 habits with
// 1,800 check-ins each, about 2,000 goals (yearly, monthly, weekly, blueprint, brand; one
// weekly goal in eight left active), 10 recurring tasks, one day log a day (1,826, not scaled:
// one per date) and 50,000 op-log rows marked synced. Written in one transaction through the
// table layer, without log rows of their own; ids are fixed, so two fills of one scale match.
struct FiveYearCounts {
    std::int64_t planItems = 0;
    std::int64_t todos = 0;
    std::int64_t openTodos = 0;
    std::int64_t habits = 0;
    std::int64_t checkins = 0;
    std::int64_t goals = 0;
    std::int64_t dayLogs = 0;
    std::int64_t oplogRows = 0;
    std::int64_t projects = 0;
};

FiveYearCounts fillFiveYears(ZenPlotDatabase& db, int scale = 1, QDate lastDay = QDate::currentDate());

} // namespace zp::bench
