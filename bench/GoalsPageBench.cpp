// The goals page over five years of goals at 1440 x 900: each tab's first frame (goal <= 150 ms),
// scrolling the year tab's 60 rows by one page (<= 16 ms a frame) and a done toggle to the next
// painted frame (<= 50 ms); then the blueprint page's first frame (<= 300 ms) and a horizon
// tab switch (<= 50 ms). Times are printed, not checked. Run by hand:
// build/bench/zenplot_goals_page_bench
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/blueprint/GoalsBlueprintPage.h"
#include "apps/desktop/src/pages/goals/GoalsPage.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "bench/GoalsGenerator.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace zp;

namespace {

double millisOf(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The queued loads run, then the window is painted.
void frame(QWidget& window) {
    QApplication::processEvents();
    QApplication::processEvents();
    (void)window.grab();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A Wednesday inside the data set.
    const std::int64_t now = QDateTime(QDate(2025, 6, 4), QTime(9, 0)).toMSecsSinceEpoch() * 1000;
    setClockSource([now] { return now; });
    QTemporaryDir dir;
    auto db = openZenPlotDatabase(std::filesystem::path(dir.path().toStdString()) / "zenplot.db");
    QElapsedTimer timer;
    timer.start();
    const auto counts = generateGoals(*db);
    std::printf("data set: %lld goals, %lld links, %lld plan items, written in %.0f ms\n",
                static_cast<long long>(counts.goals), static_cast<long long>(counts.links),
                static_cast<long long>(counts.planItems), millisOf(timer));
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

    QScrollBar* bar = scroll->verticalScrollBar();
    int frames = 0;
    double worst = 0, total = 0;
    for (int at = 0; at < bar->maximum() && frames < 100; at += scroll->viewport()->height()) {
        QElapsedTimer one;
        one.start();
        bar->setValue(at + scroll->viewport()->height());
        QApplication::processEvents();
        (void)scroll->viewport()->grab();
        const double ms = millisOf(one);
        worst = std::max(worst, ms);
        total += ms;
        ++frames;
    }
    std::printf("year tab scroll by a page: %d frames, mean %.2f ms, worst %.2f ms (goal <= 16)\n", frames,
                frames ? total / frames : 0.0, worst);

    page->selectTab("week");
    frame(window);
    bar->setValue(0);
    QAbstractButton* done = nullptr;
    for (auto* b : page->findChildren<QAbstractButton*>())
        if (b->objectName().startsWith(QStringLiteral("goal-row-done-"))) {
            done = b;
            break;
        }
    if (done) {
        timer.restart();
        done->click();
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
