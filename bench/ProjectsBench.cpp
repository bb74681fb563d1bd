// The projects page over five years of data (the scale is the first argument) and 200 more
// projects with 30 tasks each across two years (6,000 linked todos) and 2,000 project plan items,
// offscreen at 1440 x 900: the store's list, the chart's model, painting and scrolling the chart's
// viewport, a drag move to its preview, the page's first frame with its painted cards,
// scrolling to the end and the reload after one task write. Times are printed, not checked.
#include "bench/FiveYearData.h"
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/projects/ProjectCardColumn.h"
#include "apps/desktop/src/features/projects/ProjectsPage.h"
#include "apps/desktop/src/features/projects/ProjectsPageState.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/projects/GanttChart.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Dates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace zp;

namespace {

using bench::millisOf;

// The scale of the five-year data set: the first argument, 1 without one.
int scaleOf(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0) return n;
    return 1;
}

void fill(ZenPlotDatabase& db, ZenPlotRepositories& repos) {
    ProjectStore store(repos);
    const QDate first(2024, 1, 1);
    db.transaction([&] {
        for (int p = 0; p < 200; ++p) {
            const std::string id = store.createProject("Project " + std::to_string(p));
            for (int m = 0; m < 30; ++m) {
                const QDate start = first.addDays((p * 7 + m * 23) % 700);
                store.createMilestone(id, "Task " + std::to_string(m), isoDate(start),
                                      isoDate(start.addDays(1 + m % 9)));
            }
            for (int i = 0; i < 10; ++i) {
                auto item = PlanItemCompanion::insert({.id = id + "-plan-" + std::to_string(i),
                                                       .date = isoDate(first.addDays((p + i * 60) % 730)),
                                                       .title = "Work",
                                                       .createdAt = 1,
                                                       .updatedAt = 1,
                                                       .originDeviceId = "bench"});
                item.sourceType = std::string("project");
                item.sourceId = id;
                item.plannedStart = std::int64_t(540 + i);
                db.planItem().insert(item);
            }
        }
    });
}

// What a frame of the chart's visible part costs, painted through the window's backing store.
double paintViewport(GanttChart* chart, QImage& target) {
    QElapsedTimer t;
    t.start();
    chart->repaint(QRect(0, 0, target.width(), target.height()));
    return millisOf(t);
}

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    auto repos = container.read(repositoriesProvider);
    const int scale = scaleOf(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const auto counts = bench::fillFiveYears(*db, scale);
    std::printf("five years at %dx: %lld projects, %lld plan items, %lld to-dos, written in %.0f ms\n", scale,
                static_cast<long long>(counts.projects), static_cast<long long>(counts.planItems),
                static_cast<long long>(counts.todos), millisOf(timer));
    timer.restart();
    fill(*db, *repos);
    std::printf("data set: 200 projects x 30 tasks, 6000 todos, 2000 plan items, written in %.0f ms\n",
                millisOf(timer));

    ProjectStore store(*repos);
    timer.restart();
    const auto projects = store.listProjects();
    std::printf("listProjects (%zu projects): %.2f ms (goal <= 50)\n", projects.size(), millisOf(timer));

    QWidget window;
    window.resize(1440, 900);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    scope->setChild(area);
    timer.restart();
    auto* page = new ProjectsPage(container, area);
    area->setWidget(page);
    window.show();
    QApplication::processEvents(); // the first load
    (void)window.grab();
    std::printf("page first frame: %.2f ms (goal <= 1500)\n", millisOf(timer));
    // What a running event loop would have delivered by the next frames.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::printf("cards laid out: %d, %d painted rows\n", page->cards()->count(), page->cards()->paintedRowCount());
    // Scrolling the whole page builds the cards as they come near; the worst step is a frame.
    {
        QScrollBar* bar = area->verticalScrollBar();
        double longest = 0, sum = 0;
        int steps = 0, longestAt = 0;
        std::vector<double> all;
        while (bar->value() < bar->maximum() && steps < 5000) {
            QElapsedTimer one;
            one.start();
            bar->setValue(bar->value() + area->viewport()->height() / 3);
            QApplication::processEvents();
            (void)area->viewport()->grab();
            const double ms = millisOf(one);
            if (ms > longest) longestAt = steps;
            longest = std::max(longest, ms);
            sum += ms;
            all.push_back(ms);
            ++steps;
        }
        std::printf("scrolling to the end, a third of the screen a step: longest step %.2f ms (step %d), mean %.2f ms "
                    "over %d steps (goal <= 16)\n",
                    longest, longestAt, steps ? sum / steps : 0.0, steps);
        // One slow step in a thousand on a busy machine says less than how many steps are slow.
        std::sort(all.begin(), all.end());
        const auto over = std::count_if(all.begin(), all.end(), [](double ms) { return ms > 16; });
        if (!all.empty())
            std::printf("  steps over 16 ms: %lld of %d; 99th percentile %.2f ms\n", static_cast<long long>(over), steps,
                        all[std::min(all.size() - 1, all.size() * 99 / 100)]);
        bar->setValue(0);
        QApplication::processEvents();
    }

    ProjectsPageState& state = page->state();
    timer.restart();
    const auto gantt = state.ganttProjects();
    const auto layout = layoutGantt(gantt, 26, 132, std::nullopt, std::nullopt);
    std::printf("chart model (%zu elements): %.2f ms (goal <= 20)\n", layout.elements.size(), millisOf(timer));

    GanttChart* chart = page->chart();
    QImage target(chart->width(), 900, QImage::Format_ARGB32_Premultiplied);
    paintViewport(chart, target);
    std::printf("chart paint of the viewport: %.2f ms (goal <= 8)\n", paintViewport(chart, target));

    timer.restart();
    const int before = chart->scrollOffset();
    chart->setScrollOffset(before + 26 * 3);
    if (chart->scrollOffset() == before) std::printf("(the chart did not scroll)\n");
    const double scrolled = millisOf(timer) + paintViewport(chart, target);
    std::printf("one scroll step: %.2f ms a frame (goal <= 16)\n", scrolled);

    chart->setScrollOffset(0);
    QApplication::processEvents();
    const QRect handle = chart->rectOf(gantt::handleEndKey(gantt[0].milestones[0].id));
    const QPointF at = handle.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, chart->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(chart, &press);
    if (!chart->drag().active()) std::printf("(the press missed the handle)\n");
    // Moves of two days out and back, each timed to the end of the frame the event loop then
    // paints (what the move marked, with any layout it asked for), and once more with the whole
    // viewport repainted after it.
    std::vector<double> frames, whole;
    QPointF to = at;
    for (int i = 0; i < 18; ++i) {
        to = at + QPointF(i % 2 == 0 ? 26 * 2 : 0, 0);
        QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        timer.restart();
        QApplication::sendEvent(chart, &move);
        if (i < 9) {
            QApplication::processEvents();
            frames.push_back(millisOf(timer));
        } else {
            whole.push_back(millisOf(timer) + paintViewport(chart, target));
            QApplication::processEvents();
        }
    }
    std::sort(frames.begin(), frames.end());
    std::sort(whole.begin(), whole.end());
    std::printf("drag move to its painted preview: %.2f ms (goal <= 16; median of %zu, worst %.2f; with the whole "
                "viewport repainted %.2f)\n",
                frames[frames.size() / 2], frames.size(), frames.back(), whole[whole.size() / 2]);
    chart->drag().cancel();
    QMouseEvent release(QEvent::MouseButtonRelease, to, chart->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(chart, &release);

    const MilestoneRow task = state.projects()[100].milestones[5];
    timer.restart();
    const auto message = state.setTaskAchieved(AppLocalizations::en(), task, true);
    (void)window.grab();
    std::printf("reload after one task write: %.2f ms (goal <= 300)%s\n", millisOf(timer),
                message ? " (the write failed)" : "");
    return 0;
}
