// The Today page with its rail over a full day (500 timed plan items, 40 without times, 2,000
// open to-dos, 50 habits) at 1440 x 900, offscreen: the first frame, a full repaint, one status
// toggle to the next painted frame, 60 moves of a dragged tile edge to their painted frames and
// 60 moves of an edge resize with the share of the grid repainted per move. Figures are printed, not checked.
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/goals/WeekGoalRailPanel.h"
#include "apps/desktop/src/features/today/TodayPage.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"
#include "apps/desktop/src/features/today/HabitOverviewPanel.h"
#include "apps/desktop/src/features/today/LoopHintPanel.h"
#include "apps/desktop/src/features/today/TodoRailPanel.h"
#include "apps/desktop/tests/TodayBusyDay.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace zp;

namespace {

using bench::millisOf;

// Counts the paint events of a widget and its children, and the pixels they asked for.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    void reset() { events = 0, pixels = 0; }
    int events = 0;
    long long pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++events;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += (long long)r.width() * r.height();
        }
        return false;
    }
};

void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

struct Stats {
    double worst = 0, total = 0;
    int n = 0;
    void add(double v) { worst = std::max(worst, v), total += v, ++n; }
    double mean() const { return n ? total / n : 0; }
};

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    ProviderContainer& container = bench.container;
    QElapsedTimer timer;
    timer.start();
    const std::string today = container.read(todayProvider);
    const busy_day::Ids ids = busy_day::seed(*container.read(databaseProvider), *container.read(repositoriesProvider), today);
    std::printf("data set: 500 timed + 40 unscheduled plan items, 2,000 open to-dos (500 dated, 300 slotted), "
                "50 habits; written in %.0f ms\n",
                millisOf(timer));

    QWidget window;
    window.resize(1440, 900);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    outer->addWidget(scope);
    AppTheme::install(&window, AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
    timer.restart();
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    // The shell's paper scrolls the page; the rail scrolls its panels.
    auto* paper = new QScrollArea(body);
    paper->setWidgetResizable(true);
    auto* page = new TodayPage(container, paper);
    const double pageBuilt = millisOf(timer);
    paper->setWidget(page);
    row->addWidget(paper, 1);
    auto* railScroll = new QScrollArea(body);
    railScroll->setWidgetResizable(true);
    railScroll->setFixedWidth(290);
    auto* rail = new QWidget;
    auto* panels = new QVBoxLayout(rail);
    QElapsedTimer part;
    part.start();
    auto* todoRail = new TodoRailPanel(container, rail);
    panels->addWidget(todoRail);
    const double todoBuilt = millisOf(part);
    part.restart();
    panels->addWidget(new HabitOverviewPanel(container, rail));
    const double habitsBuilt = millisOf(part);
    part.restart();
    panels->addWidget(new LoopHintPanel(container, rail));
    const double loopBuilt = millisOf(part);
    part.restart();
    panels->addWidget(new WeekGoalRailPanel(container, rail));
    const double goalsBuilt = millisOf(part);
    railScroll->setWidget(rail);
    row->addWidget(railScroll);
    scope->setChild(body);
    const double built = millisOf(timer);
    window.show();
    const double shown = millisOf(timer);
    QImage frame = window.grab().toImage();
    std::printf("first frame: %.2f ms (goal <= 100; built %.2f, shown %.2f, rendered %.2f)\n", millisOf(timer), built,
                shown - built, millisOf(timer) - shown);
    std::printf("  of the build: page %.2f ms, to-do rail %.2f ms, habit overview %.2f ms, loop hints %.2f ms, "
                "weekly goals %.2f ms\n",
                pageBuilt, todoBuilt, habitsBuilt, loopBuilt, goalsBuilt);
    timer.restart();
    settle();
    std::printf("the to-do rail's rows measured behind the first frame: %.2f ms\n", millisOf(timer));
    settle();
    DayGrid* grid = page->grid();
    if (!grid) {
        std::printf("the page shows no grid: the day log did not load\n");
        return 1;
    }

    Stats repaint;
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        frame = window.grab().toImage();
        repaint.add(millisOf(timer));
    }
    std::printf("full repaint: mean %.2f ms, worst %.2f ms over %d (goal <= 16)\n", repaint.mean(), repaint.worst,
                repaint.n);

    // Each toggle is timed to the frame the window paints for it: what the toggle marked dirty,
    // not a repaint of the whole grid.
    const long long gridAreaPixels = (long long)grid->area()->width() * grid->area()->height();
    Stats toggle;
    double toggleShare = 0;
    {
        PaintCounter toggled(grid);
        for (int i = 0; i < 10; ++i) {
            const std::string id = ids.timed[200 + i];
            toggled.reset();
            timer.restart();
            grid->controller().toggleStatus(id);
            QApplication::processEvents();
            QApplication::processEvents();
            toggle.add(millisOf(timer));
            toggleShare += gridAreaPixels ? double(toggled.pixels) / double(gridAreaPixels) : 0;
        }
    }
    timer.restart();
    grid->repaint();
    std::printf("grid repaint alone: %.2f ms\n", millisOf(timer));
    std::printf("status toggle to the next painted frame: mean %.2f ms, worst %.2f ms over %d (goal <= 16); pixels "
                "painted per toggle: %.1f %% of the grid area\n",
                toggle.mean(), toggle.worst, toggle.n, 100 * toggleShare / toggle.n);
    settle();

    PaintCounter counter(grid);
    // A payload held over the grid: the grid shows no mark for it, so these moves paint nothing.
    const std::string dragged = ids.timed[300];
    std::unique_ptr<QMimeData> data(makeDragPayload(QStringLiteral("plan:") + QString::fromStdString(dragged), {4, 4}));
    grid->area()->dragEntered(data.get(), grid);
    settle();
    counter.reset();
    Stats over;
    for (int i = 0; i < 60; ++i) {
        timer.restart();
        grid->area()->dragMoved(data.get(), grid);
        QApplication::processEvents();
        over.add(millisOf(timer));
    }
    std::printf("payload held over the grid: mean %.3f ms over %d, paint events %d (it draws no mark)\n", over.mean(),
                over.n, counter.events);
    settle();

    // A tile's end dragged down and up a quarter hour at a time: each move shows the tile at its
    // new length, so each is timed to its painted frame.
    const auto& moving = grid->controller().entries();
    auto held = std::find_if(moving.begin(), moving.end(), [](const GridEntry& e) {
        return e.endMinute - e.startMinute >= 30 && e.endMinute <= 1200;
    });
    if (held == moving.end()) {
        std::printf("no entry to drag\n");
        return 1;
    }
    const std::string heldId = held->id;
    const long long areaPixels = (long long)grid->area()->width() * grid->area()->height();
    grid->controller().beginResize(heldId, SlotEdge::end, 100);
    settle();
    Stats drag;
    int painted = 0;
    double dragShare = 0;
    for (int i = 0; i < 60; ++i) {
        counter.reset();
        timer.restart();
        grid->controller().updateResize(heldId, (i % 8) < 4 ? 11 : -11);
        QApplication::processEvents();
        drag.add(millisOf(timer));
        painted += counter.events > 0;
        dragShare += areaPixels ? double(counter.pixels) / double(areaPixels) : 0;
    }
    grid->controller().cancelResize();
    std::printf("tile drag moves (end edge, a quarter hour each): mean %.3f ms, worst %.3f ms over %d (goal <= 1 "
                "each); moves that painted: %d; grid area repainted per move: mean %.1f %%\n",
                drag.mean(), drag.worst, drag.n, painted, 100 * dragShare / 60);
    settle();

    // The end edge of a long entry, a quarter at a time to the right and back.
    const auto& entries = grid->controller().entries();
    auto target = std::find_if(entries.begin(), entries.end(), [](const GridEntry& e) {
        return e.endMinute - e.startMinute >= 60 && e.endMinute <= 1200;
    });
    if (target == entries.end()) {
        std::printf("no entry to resize\n");
        return 1;
    }
    const std::string resized = target->id;
    const double quarter = grid->gridWidth() / 4;
    const long long gridPixels = (long long)grid->area()->width() * grid->area()->height();
    grid->controller().beginEdgeResize(resized, SlotEdge::end, quarter);
    settle();
    Stats resize;
    double worstShare = 0, totalShare = 0;
    for (int i = 0; i < 60; ++i) {
        const double dx = quarter * ((i % 8) < 4 ? (i % 4) + 1 : 4 - (i % 4) - 1);
        counter.reset();
        timer.restart();
        grid->controller().updateEdgeResize(resized, dx);
        QApplication::processEvents();
        resize.add(millisOf(timer));
        const double share = gridPixels ? double(counter.pixels) / double(gridPixels) : 0;
        worstShare = std::max(worstShare, share);
        totalShare += share;
    }
    grid->controller().cancelResize();
    std::printf("edge resize moves: mean %.3f ms, worst %.3f ms over %d (goal <= 2 each); grid area repainted per "
                "move: mean %.1f %%, worst %.1f %% (goal <= 10 %%)\n",
                resize.mean(), resize.worst, resize.n, 100 * totalShare / 60, 100 * worstShare);
    return 0;
}
