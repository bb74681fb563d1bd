// Goal reads over five years of ordinary use: the year view of one year (budget 5 ms), the week
// view of one week (20 ms), the open monthly goals of the week tab's panel (5 ms), and every goal
// with the serves index over them (200 ms). Budgets are printed, never asserted. Run by hand,
// with the data set's scale in ZENPLOT_BENCH_SCALE (default 1): build/bench/zenplot_goals_bench
#include "bench/FiveYearData.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/GoalStore.h"
#include "core_data/stores/GoalYearView.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace zp;

namespace {

struct Planner {
    fs::path dir = fs::temp_directory_path() / ("zenplot-goals-bench-" + std::to_string(::getpid()));
    std::unique_ptr<ZenPlotDatabase> db;
    std::unique_ptr<ZenPlotRepositories> repos;
    std::unique_ptr<GoalStore> store;

    Planner() {
        fs::create_directories(dir);
        db = openZenPlotDatabase(dir / "zenplot.db");
        const char* scaleText = std::getenv("ZENPLOT_BENCH_SCALE");
        const int scale = scaleText ? std::max(1, std::atoi(scaleText)) : 1;
        const auto counts = bench::fillFiveYears(*db, scale, QDate(2025, 6, 4));
        std::printf("x%d: goals %lld, plan items %lld\n", scale, static_cast<long long>(counts.goals),
                    static_cast<long long>(counts.planItems));
        repos = std::make_unique<ZenPlotRepositories>(*db, std::string("dev-bench"));
        store = std::make_unique<GoalStore>(*repos);
    }
    ~Planner() {
        store.reset();
        repos.reset();
        db.reset();
        fs::remove_all(dir);
    }
};

Planner& planner() {
    static Planner p;
    return p;
}

void budget(benchmark::State& state, double ms) { state.counters["budget_ms"] = ms; }

void BM_GoalYearView(benchmark::State& state) {
    auto& store = *planner().store;
    std::size_t n = 0;
    for (auto _ : state) n = loadGoalYearView(store, GoalPeriod::year(2025)).goals.size();
    state.counters["goals"] = static_cast<double>(n);
    budget(state, 5);
}
BENCHMARK(BM_GoalYearView)->Unit(benchmark::kMillisecond);

void BM_GoalWeekView(benchmark::State& state) {
    auto& store = *planner().store;
    std::size_t n = 0;
    for (auto _ : state) n = store.weekView(GoalPeriod::week(2025, 23)).items.size();
    state.counters["items"] = static_cast<double>(n);
    budget(state, 20);
}
BENCHMARK(BM_GoalWeekView)->Unit(benchmark::kMillisecond);

void BM_OpenMonthlyGoals(benchmark::State& state) {
    auto& store = *planner().store;
    std::size_t n = 0;
    for (auto _ : state) n = store.openGoals(GoalKind::monthly).size();
    state.counters["goals"] = static_cast<double>(n);
    budget(state, 5);
}
BENCHMARK(BM_OpenMonthlyGoals)->Unit(benchmark::kMillisecond);

void BM_AllGoalsAndServesIndex(benchmark::State& state) {
    auto& store = *planner().store;
    std::size_t n = 0;
    for (auto _ : state) {
        auto goals = store.listGoals();
        n = goals.size();
        benchmark::DoNotOptimize(loadGoalServesIndex(store, goals));
    }
    state.counters["goals"] = static_cast<double>(n);
    budget(state, 200);
}
BENCHMARK(BM_AllGoalsAndServesIndex)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
