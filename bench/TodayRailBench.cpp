// The Today rail's panels over five years of data at a scale, offscreen in a 290 px rail: what
// they read (the active habits, every habit's progress one provider at a time and in one week's
// read, the open weekly goals in full and titles only) and their build to the first frame, round after round with a fresh
// provider cache each. Figures are medians over the rounds, printed, not checked.
// Run by hand: build/bench/zenplot_today_rail_bench [SCALE] [ROUNDS]   (default: 4 15)
// ZENPLOT_RAIL_BENCH_DB=<file> works on a copy of that five-year file instead of filling one.
#include "apps/desktop/src/features/goals/WeekGoalRailPanel.h"
#include "apps/desktop/src/features/today/HabitOverviewPanel.h"
#include "apps/desktop/src/features/today/LoopHintPanel.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "bench/FiveYearData.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace zp;

namespace {

// Nanoseconds are divided down so that fractions of a millisecond survive, which elapsed() would
// cut off.
double millisOf(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Sorts its own copy, so the caller's samples keep their round order. An even count averages the
// two middle values: 1, 2, 4, 9 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Samples grouped by name. The map sorts its keys alphabetically, so order keeps each name once in
// the sequence of its first sample, and the report follows that.
struct Figures {
    std::map<std::string, std::vector<double>> ms;
    std::vector<std::string> order;
    void add(const std::string& name, double v) {
        // Has to come before ms[name], which creates the entry; afterwards no name would look new.
        if (!ms.count(name)) order.push_back(name);
        ms[name].push_back(v);
    }
};

double timed(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return millisOf(t);
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first. With it the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and max lifts that and negatives to 1. A
    // mistyped scale therefore runs at 1, not at the default 4.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    // Declared before db and so destroyed after it: the directory goes once the database object is
    // gone.
    QTemporaryDir dir;
    auto db = openZenPlotDatabase(std::filesystem::path(dir.path().toStdString()) / "zenplot.db");
    QElapsedTimer timer;
    timer.start();
    const char* given = std::getenv("ZENPLOT_RAIL_BENCH_DB");
    if (given && *given) {
        // copy_file without options refuses an existing target, so the database just created is
        // closed and removed before the copy takes its place. From here on the run uses the copy,
        // not the given file.
        db->close();
        const auto file = std::filesystem::path(dir.path().toStdString()) / "zenplot.db";
        std::filesystem::remove(file);
        std::filesystem::copy_file(given, file);
        db = openZenPlotDatabase(file);
        std::printf("a copy of %s\n", given);
    } else {
        const bench::FiveYearCounts counts = bench::fillFiveYears(*db, scale);
        std::printf("%dx: %lld goals; written in %.0f ms\n", scale, (long long)counts.goals, millisOf(timer));
    }

    Figures f;
    std::size_t habitCount = 0, goalCount = 0;
    // Runs rounds + 1 times. Round 0 does the same work but its times are dropped, so first-use
    // costs stay out of the medians; with 15 rounds, rounds 1 to 15 are recorded.
    for (int round = 0; round <= rounds; ++round) {
        const bool warmUp = round == 0;
        auto add = [&](const std::string& name, double v) {
            if (!warmUp) f.add(name, v);
        };
        {
            // The sources, each in a fresh cache: the per-habit providers and the week's read
            // in turn, first one then the other every other round.
            ProviderContainer c;
            c.override(databaseProvider, db.get());
            const std::string today = c.read(todayProvider);
            std::vector<HabitData> habits;
            add("sources: active habits", timed([&] { habits = c.read(activeHabitsProvider).value(); }));
            habitCount = habits.size();
            // A container of its own keeps progress cached by the other way out of this one. The
            // active habits are read before the clock starts, so the figure covers the progress
            // reads alone.
            auto perHabit = [&] {
                ProviderContainer one;
                one.override(databaseProvider, db.get());
                one.read(activeHabitsProvider);
                add("sources: progress, one provider per habit", timed([&] {
                        for (const HabitData& h : habits) one.read(habitProgressProvider(HabitProgressQuery::of(h, today)));
                    }));
            };
            auto weekRead = [&] {
                ProviderContainer one;
                one.override(databaseProvider, db.get());
                one.read(activeHabitsProvider);
                add("sources: progress, one week's read", timed([&] {
                        const auto sums = one.read(habitWeekSumsProvider(today));
                        // Working out each habit's progress from the sums is timed with the read,
                        // so that both ways are measured up to the same point. The results
                        // themselves are dropped.
                        for (const HabitData& h : habits) habitProgressFrom(sums.value(), HabitProgressQuery::of(h, today));
                    }));
            };
            // Whatever the first way leaves warm in the database would help the second, so they
            // swap places: odd rounds start with the per-habit providers, even rounds with the
            // week's read. Of 15 recorded rounds, 8 are odd and 7 even.
            if (round % 2) perHabit(), weekRead();
            else weekRead(), perHabit();
            add("sources: open weekly goals, every column", timed([&] { goalCount = c.read(weekOpenGoalsProvider).value().size(); }));
            add("sources: open weekly goals, the first batch of titles",
                timed([&] { c.read(weekOpenGoalTitlesProvider(weekOpenGoalTitlesBatch)); }));
        }
        {
            // A new container, so the panels cannot profit from what the block above cached. It is
            // declared before the window and thus outlives the panels built on it.
            ProviderContainer c;
            c.override(databaseProvider, db.get());
            QWidget window;
            window.resize(290, 900);
            auto* outer = new QVBoxLayout(&window);
            outer->setContentsMargins(0, 0, 0, 0);
            auto* scope = new L10nScope(AppLocalizations::en(), &window);
            outer->addWidget(scope);
            AppTheme::install(&window, AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto* rail = new QWidget;
            auto* panels = new QVBoxLayout(rail);
            double total = 0;
            // Times a panel's constructor together with its insertion into the layout, and adds it
            // to total so that the sum up to the first frame needs no second build.
            auto part = [&](const char* name, const std::function<QWidget*()> make) {
                const double ms = timed([&] { panels->addWidget(make()); });
                total += ms;
                add(std::string("build: ") + name, ms);
            };
            part("habit overview", [&] { return new HabitOverviewPanel(c, rail); });
            part("loop hints", [&] { return new LoopHintPanel(c, rail); });
            part("weekly goals", [&] { return new WeekGoalRailPanel(c, rail); });
            // Putting the rail into the window falls between the timings: total already holds the
            // three panels, and shown starts below.
            scroll->setWidget(rail);
            scope->setChild(scroll);
            // grab() renders the window before it returns, so layout and painting are inside the
            // figure without running the event loop.
            const double shown = timed([&] {
                window.show();
                window.grab();
            });
            add("build: show and first frame", shown);
            add("build: all, to the first frame", total + shown);
        }
    }
    std::printf("%zu active habits, %zu open weekly goals; medians (range) over %d rounds:\n", habitCount, goalCount,
                rounds);
    for (const std::string& name : f.order) {
        // Not empty for a name in order, since add() stores a sample with each new name; the
        // minimum and maximum below may be dereferenced.
        const auto& v = f.ms[name];
        std::printf("  %-48s %7.2f ms  (%.2f .. %.2f)\n", name.c_str(), median(v), *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
    }
    return 0;
}
