// Lays out busy days on the day grid, as the grid does on every change and resize frame.
#include "apps/desktop/src/features/today/SlotLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

using namespace zp;

// `count` slots of 15 to 120 minutes between 06:00 and 24:00, crowded enough to overflow lanes.
std::vector<GridEntry> busyDay(unsigned seed, int count = 500) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> quarter(0, 71);
    std::uniform_int_distribution<int> length(1, 8);
    std::vector<GridEntry> entries;
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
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

// How the cost grows with the slots of one day: per slot, and the conflicts the layout lists
// (one per overlapping pair in a full lane, so they grow with the square of a crowded day).
void layoutCrowdedDay(benchmark::State& state) {
    const auto entries = busyDay(7, int(state.range(0)));
    std::size_t conflicts = 0;
    for (auto _ : state) {
        SlotLayout layout = layoutSlots(DayWindow(), entries);
        conflicts = layout.conflicts.size();
        benchmark::DoNotOptimize(layout);
    }
    // Seconds per (slot / 1e6): microseconds a slot.
    state.counters["us_per_slot"] = benchmark::Counter(double(state.iterations()) * double(state.range(0)) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["conflicts"] = double(conflicts);
}
BENCHMARK(layoutCrowdedDay)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
