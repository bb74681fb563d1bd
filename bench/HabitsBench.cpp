// The habit manager over five years of data (50 habits x 1,800 check-ins at 1x; the scale is the
// first argument): its first frame in a 1440 x 900 window, switching the chart to 90 days and to another
// habit, and building the 90-day series.
// Times are printed, not checked.
#include "bench/FiveYearData.h"
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/habits/HabitManagerPage.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/features/habits/HabitCompletionChart.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace zp;

namespace {

using bench::millisOf;

// The scale of the five-year data set: the first argument, 1 without one.
int scaleOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0) return n;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    const int scale = scaleOf(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const auto counts = bench::fillFiveYears(*db, scale);
    std::printf("data set: five years at %dx, %lld habits, %lld check-ins, %lld plan items, written in %.0f ms\n",
                scale, static_cast<long long>(counts.habits), static_cast<long long>(counts.checkins),
                static_cast<long long>(counts.planItems), millisOf(timer));

    // The page stands in a scroll area as on the shell's paper: a window of 1440 x 900 shows
    // the top of it, however many habits there are.
    QWidget window;
    window.resize(1440, 900);
    auto* column = new QVBoxLayout(&window);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    auto* scroll = new QScrollArea(scope);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scope->setChild(scroll);
    timer.restart();
    auto* page = new HabitManagerPage(container, scroll);
    scroll->setWidget(page);
    window.show();
    (void)window.grab();
    std::printf("manager first frame: %.2f ms (goal <= 100)\n", millisOf(timer));

    timer.restart();
    (void)window.grab();
    std::printf("repaint of the whole window alone: %.2f ms\n", millisOf(timer));
    timer.restart();
    (void)container.read(habitManagerRangeCheckinsProvider(90));
    std::printf("reading 90 days of every habit's check-ins: %.2f ms\n", millisOf(timer));
    container.invalidate(habitManagerRangeCheckinsProvider);
    {
        const std::string first = container.read(habitManagerListProvider).value().back().id;
        timer.restart();
        (void)container.read(habitManagerChartCheckinsProvider(HabitChartQuery{first, 90}));
        std::printf("reading 90 days of one habit's check-ins (what the chart reads): %.2f ms\n", millisOf(timer));
        container.invalidate(habitManagerChartCheckinsProvider);
    }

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

    // Charting another habit, as a tap on its chip does.
    {
        const auto habits = container.read(habitManagerListProvider).value();
        double longest = 0;
        for (int i = 1; i <= 5; ++i) {
            QElapsedTimer one;
            one.start();
            page->setChartHabit(habits[(i * 7) % habits.size()].id);
            QApplication::processEvents();
            (void)section->grab();
            longest = std::max(longest, millisOf(one));
        }
        std::printf("chart another habit (90 days), worst of 5: %.2f ms (goal <= 16)\n", longest);
    }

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
