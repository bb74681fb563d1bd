// Lays out busy days on the day grid, as the grid does on every change and resize frame.
#include "apps/desktop/src/widgets/timeline/SlotLayout.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace zp;

// 500 slots of 15 to 120 minutes between 06:00 and 24:00, crowded enough to overflow lanes.
std::vector<GridEntry> busyDay(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> quarter(0, 71);
    std::uniform_int_distribution<int> length(1, 8);
    std::vector<GridEntry> entries;
    entries.reserve(500);
    for (int i = 0; i < 500; ++i) {
        const int start = 360 + quarter(random) * 15;
        entries.push_back({.id = "item-" + std::to_string(seed) + "-" + std::to_string(i),
                           .title = "Slot",
                           .startMinute = start,
                           .endMinute = std::min(1440, start + length(random) * 15)});
    }
    return entries;
}

void layoutOneDay(benchmark::State& state) {
    const auto entries = busyDay(1);
    for (auto _ : state) benchmark::DoNotOptimize(layoutSlots(DayWindow(), entries));
    state.SetItemsProcessed(state.iterations());
    state.counters["per_day"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(layoutOneDay);

void layoutOneMonth(benchmark::State& state) {
    std::vector<std::vector<GridEntry>> month;
    for (unsigned day = 0; day < 30; ++day) month.push_back(busyDay(day + 100));
    for (auto _ : state)
        for (const auto& day : month) benchmark::DoNotOptimize(layoutSlots(DayWindow(), day));
    state.SetItemsProcessed(state.iterations() * 30);
    state.counters["per_day"] = benchmark::Counter(static_cast<double>(state.iterations() * 30),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(layoutOneMonth);

} // namespace

BENCHMARK_MAIN();
