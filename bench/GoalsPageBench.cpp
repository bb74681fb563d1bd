// The goals page over five years of ordinary use at 1440 x 900: each tab's first frame (goal
// <= 150 ms, the year tab's the same at every scale), scrolling the year tab by one page (<= 16 ms
// a frame) and a done toggle to the next painted frame (<= 50 ms); then the blueprint page's
// first frame (<= 300 ms) and a horizon tab switch (<= 50 ms). Times are printed, not checked.
// Run by hand with the data set's scale: build/bench/zenplot_goals_page_bench [SCALE]
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/blueprint/GoalsBlueprintPage.h"
#include "apps/desktop/src/features/goals/GoalsPage.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/features/goals/GoalPaintedList.h"
#include "bench/FiveYearData.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Clock.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using namespace zp;

namespace {

double millisOf(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The queued loads run, then the window is painted.
void frame(QWidget& window) {
    QApplication::processEvents();
    QApplication::processEvents();
    (void)window.grab();
}

// A click in the middle of a painted row part, as the pointer gives it.
bool clickPart(GoalPaintedList* list, const QString& key) {
    const QPointF at = list->rectOf(key).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &release);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    // A Wednesday: the data set's last day, and today for the pages.
    const QDate today(2025, 6, 4);
    const std::int64_t now = QDateTime(today, QTime(9, 0)).toMSecsSinceEpoch() * 1000;
    setClockSource([now] { return now; });
    QTemporaryDir dir;
    auto db = openZenPlotDatabase(std::filesystem::path(dir.path().toStdString()) / "zenplot.db");
    QElapsedTimer timer;
    timer.start();
    const auto counts = bench::fillFiveYears(*db, scale, today);
    std::printf("data set x%d: %lld goals, %lld plan items, written in %.0f ms\n", scale,
                static_cast<long long>(counts.goals), static_cast<long long>(counts.planItems), millisOf(timer));
    ProviderContainer container;
    container.override(databaseProvider, db.get());

    QWidget window;
    window.resize(1440, 900);
    auto* column = new QVBoxLayout(&window);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    auto* scroll = new QScrollArea(scope);
    scroll->setWidgetResizable(true);
    scope->setChild(scroll);
    window.show();

    timer.restart();
    auto* page = new GoalsPage(container);
    scroll->setWidget(page);
    frame(window);
    std::printf("week tab first frame: %.2f ms (goal <= 150)\n", millisOf(timer));
    for (const char* tab : {"month", "year"}) {
        timer.restart();
        page->selectTab(tab);
        frame(window);
        std::printf("%s tab first frame: %.2f ms (goal <= 150)\n", tab, millisOf(timer));
    }
    if (auto* table = page->findChild<GoalPaintedList*>(QStringLiteral("goal-year-table")))
        std::printf("year tab: %lld rows painted as one view, %d px tall\n",
                    static_cast<long long>(table->keys().filter(QStringLiteral("goal-year-row-edit-")).size()),
                    table->height());

    QScrollBar* bar = scroll->verticalScrollBar();
    // By a page and by a wheel notch (120 px), from the top to the end.
    for (const int step : {scroll->viewport()->height(), 120}) {
        bar->setValue(0);
        frame(window);
        int frames = 0;
        double worst = 0, total = 0;
        for (int at = 0; at < bar->maximum() && frames < 100; at += step) {
            QElapsedTimer one;
            one.start();
            bar->setValue(at + step);
            QApplication::processEvents();
            (void)scroll->viewport()->grab();
            const double ms = millisOf(one);
            worst = std::max(worst, ms);
            total += ms;
            ++frames;
        }
        std::printf("year tab scroll by %d px: %d frames, mean %.2f ms, worst %.2f ms (goal <= 16)\n", step, frames,
                    frames ? total / frames : 0.0, worst);
    }

    page->selectTab("week");
    frame(window);
    bar->setValue(0);
    GoalPaintedList* table = page->findChild<GoalPaintedList*>(QStringLiteral("goal-week-table"));
    QString doneKey;
    if (table)
        for (const QString& key : table->keys())
            if (key.startsWith(QStringLiteral("goal-row-done-"))) {
                doneKey = key;
                break;
            }
    if (!doneKey.isEmpty()) {
        timer.restart();
        clickPart(table, doneKey);
        frame(window);
        std::printf("done toggle to the next frame: %.2f ms (goal <= 50)\n", millisOf(timer));
    } else {
        std::printf("done toggle: no weekly goal this week\n");
    }

    // The blueprint page in place of the goals page.
    timer.restart();
    auto* blueprint = new GoalsBlueprintPage(container);
    scroll->setWidget(blueprint);
    frame(window);
    std::printf("blueprint first frame with the matrix: %.2f ms (goal <= 300)\n", millisOf(timer));
    timer.restart();
    blueprint->matrix()->selectHorizon(GoalHorizon::short_);
    frame(window);
    std::printf("blueprint horizon tab switch: %.2f ms (goal <= 50)\n", millisOf(timer));
    setClockSource({});
    return 0;
}
