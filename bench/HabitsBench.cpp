// The habit manager over 50 active habits with three years of daily check-ins each: its first
// frame at 1440 x 900, switching the chart to 90 days, and building the 90-day series.
// Times are printed, not checked.
#include "bench/PageBench.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/habit_manager/HabitManagerPage.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/widgets/habits/HabitCompletionChart.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace zp;

namespace {

using bench::millisOf;

void fill(ZenPlotDatabase& db, ProviderContainer& container) {
    auto repos = container.read(repositoriesProvider);
    const std::string today = container.read(todayProvider);
    const std::string start = habit_dates::shiftIsoDate(today, -3 * 365);
    db.transaction([&] {
        for (int h = 0; h < 50; ++h) {
            HabitOptions options;
            if (h % 3 == 0) {
                options.frequencyUnit = HabitFrequencyUnit::week;
                options.frequencyTimes = 5;
            }
            const std::string id = repos->habit.create("Habit " + std::to_string(h), start, options);
            for (int d = 0; d < 3 * 365; ++d)
                repos->habit.upsertCheckin({id, habit_dates::shiftIsoDate(start, d + 1), 1.0, CheckinStatus::done, ""});
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    QElapsedTimer timer;
    timer.start();
    fill(*db, container);
    std::printf("data set: 50 habits x 3 years of daily check-ins, written in %.0f ms\n", millisOf(timer));

    QWidget window;
    window.resize(1440, 900);
    auto* column = new QVBoxLayout(&window);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    timer.restart();
    auto* page = new HabitManagerPage(container, scope);
    scope->setChild(page);
    window.show();
    (void)window.grab();
    std::printf("manager first frame: %.2f ms (goal <= 100)\n", millisOf(timer));

    timer.restart();
    (void)window.grab();
    std::printf("repaint of the whole window alone: %.2f ms\n", millisOf(timer));
    timer.restart();
    (void)container.read(habitManagerRangeCheckinsProvider(90));
    std::printf("reading 90 days of check-ins: %.2f ms\n", millisOf(timer));
    container.invalidate(habitManagerRangeCheckinsProvider);

    // The frame after the switch repaints the chart section only.
    QWidget* section = page->findChild<QWidget*>("habit-chart-section");
    QApplication::processEvents();
    timer.restart();
    page->setRangeDays(90);
    const double switched = millisOf(timer);
    QApplication::processEvents();
    const double settled = millisOf(timer);
    (void)section->grab();
    std::printf("  (switch %.2f, events %.2f, paint %.2f)\n", switched, settled - switched, millisOf(timer) - settled);
    std::printf("chart to 90 days: %.2f ms (goal <= 16)\n", millisOf(timer));

    const std::string today = container.read(todayProvider);
    const auto checkins = container.read(habitManagerRangeCheckinsProvider(90));
    const auto habits = container.read(habitManagerListProvider);
    const std::vector<QColor> palette{Qt::red, Qt::blue};
    const int rounds = 200;
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        (void)buildHabitChartSeries(checkins.value(), today, habits.value().front().id, habits.value(), palette, 90);
    std::printf("buildHabitChartSeries, 90 days: %.3f ms (goal <= 1)\n", millisOf(timer) / rounds);
    return 0;
}
