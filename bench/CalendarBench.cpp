// Lunar conversion of every supported day and the month grid of every month from 1900 to
// 2100, reported per day and per grid. Run by hand: build/bench/zenplot_calendar_bench
#include "core_data/calendar/CalendarMonth.h"
#include "core_data/calendar/LunarCalendar.h"
#include "core_domain/Dates.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <string>
#include <vector>

using namespace zp;

namespace {

// 1900-01-31 to 2100-12-31, the range the lunar table covers.
const std::vector<QDate>& everyDay() {
    // Built on the first call and kept for the process, so later calls get a reference to the same
    // list.
    static const std::vector<QDate> days = [] {
        std::vector<QDate> out;
        for (QDate d(1900, 1, 31); d <= QDate(2100, 12, 31); d = d.addDays(1)) out.push_back(d);
        return out;
    }();
    return days;
}

// Keys have the form "1900-01", the first seven characters of the ISO date of the month's first
// day. 201 years of 12 months give 2,412 keys.
const std::vector<std::string>& everyMonthKey() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (int year = 1900; year <= 2100; ++year)
            for (int month = 1; month <= 12; ++month) out.push_back(isoDate(year, month, 1).substr(0, 7));
        return out;
    }();
    return keys;
}

// One iteration goes through the whole list, so the library is told the list's size. The rate flag
// multiplies that size by the iterations and divides by the time; the invert flag turns the result
// into time per item. If one pass over 2,412 grids takes 24.12 ms, per_grid shows 10 µs.
void perItem(benchmark::State& state, std::size_t items, const char* name) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
    state.counters[name] = benchmark::Counter(static_cast<double>(items),
                                              benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_SolarToLunarEveryDay(benchmark::State& state) {
    // Fetched before the loop, so building the list is not part of the measured time.
    const auto& days = everyDay();
    for (auto _ : state)
        for (const QDate& d : days) benchmark::DoNotOptimize(solarToLunar(d.year(), d.month(), d.day()));
    state.counters["days"] = static_cast<double>(days.size());
    perItem(state, days.size(), "per_day");
}
BENCHMARK(BM_SolarToLunarEveryDay)->Unit(benchmark::kMillisecond);

void BM_BuildEveryMonthGrid(benchmark::State& state) {
    const auto& keys = everyMonthKey();
    for (auto _ : state)
        for (const auto& key : keys) benchmark::DoNotOptimize(buildMonthGrid(key, "2000-01-01"));
    state.counters["grids"] = static_cast<double>(keys.size());
    perItem(state, keys.size(), "per_grid");
}
BENCHMARK(BM_BuildEveryMonthGrid)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
