// The phone's to-do tab over 2,000 open to-dos (or five years of use at the scale given): its build and first paint at 390 x 844, a repaint
// of the shown frame, a scroll frame and a change to one to-do; then with completed shown, the switch, scrolling
// on to the end of what was read, and a tick. Times are printed, not checked.
#include "bench/FiveYearData.h"
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zp;

namespace {

using bench::millisOf;

constexpr int kTodos = 2000;

QByteArray loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("unknown");
}

} // namespace

int main(int argc, char** argv) {
    // With a scale: five years of use at that scale instead of the 2,000 open to-dos alone.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 0;
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    auto repos = container.read(repositoriesProvider);
    if (scale > 0) {
        const auto counts = bench::fillFiveYears(*db, scale);
        std::printf("five years at %dx: %lld to-dos, %lld open\n", scale, static_cast<long long>(counts.todos),
                    static_cast<long long>(counts.openTodos));
    } else {
        const char* quadrants[] = {"Q1", "Q2", "Q3", "Q4"};
        db->transaction([&] {
            for (int i = 0; i < kTodos; ++i)
                repos->todo.create("To-do " + std::to_string(i), std::nullopt, 5 + i % 120,
                                   std::string(quadrants[i % 4]));
        });
    }
    const int open = static_cast<int>(repos->todo.listOpen().size());
    std::printf("load average: %s\n", loadAverage().constData());

    {
        QElapsedTimer read;
        read.start();
        (void)repos->todo.listOpen();
        std::printf("the open to-dos read alone: %.2f ms\n", millisOf(read));
        read.restart();
        (void)repos->todo.listWithDone();
        std::printf("open and done to-dos read alone: %.2f ms\n", millisOf(read));
    }
    bench::PhoneWindow phone;
    QElapsedTimer timer;
    timer.start();
    auto* tab = new MobileTodoTab(container, phone.scope);
    phone.show(tab);
    QApplication::processEvents();
    (void)phone.window.grab();
    std::printf("to-do tab, %d open to-dos, build and first paint: %.2f ms (goal < 300)\n", open, millisOf(timer));

    timer.restart();
    (void)phone.window.grab();
    std::printf("repaint of the shown frame: %.2f ms (goal < 16)\n", millisOf(timer));

    // One scroll step to the middle of the pool: what a frame of scrolling costs.
    auto* scroll = tab->findChild<QScrollArea*>(QStringLiteral("mobile-todo-list"));
    timer.restart();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    scroll->viewport()->repaint();
    std::printf("one scroll frame, middle of the pool: %.2f ms (goal < 16), %zu cards painted\n", millisOf(timer),
                tab->list()->paintedRows());

    // Changes to one to-do: the list read again, one card measured again. The write's own share
    // (with what the change wakes before it returns) is printed beside it. More rounds with
    // ZENPLOT_BENCH_RENAMES, for a profiler.
    const int rounds = std::max(9, std::atoi(qgetenv("ZENPLOT_BENCH_RENAMES").constData()));
    std::vector<std::string> ids;
    for (const auto& todo : repos->todo.listOpen())
        if (ids.size() < 5) ids.push_back(todo.id);
    std::vector<double> renames, writes;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        repos->todo.setTitle(ids[static_cast<std::size_t>(i) % ids.size()], "Renamed " + std::to_string(i));
        writes.push_back(millisOf(timer));
        container.invalidate(mobileTodosProvider);
        QApplication::processEvents();
        tab->repaint();
        renames.push_back(millisOf(timer));
    }
    std::sort(renames.begin(), renames.end());
    std::sort(writes.begin(), writes.end());
    std::printf("one to-do renamed, list read and repainted: %.2f ms (goal < 16; median of %d, worst %.2f; the write "
                "with what it wakes %.2f)\n",
                renames[renames.size() / 2], rounds, renames.back(), writes[writes.size() / 2]);

    // What the screen does for one frame, without the grab's walk over the widget tree.
    timer.restart();
    tab->repaint();
    std::printf("on-screen repaint of the tab: %.2f ms (goal < 16)\n", millisOf(timer));

    // "Show completed": the done to-dos of the years join the list, read as it is scrolled.
    const long long listed = static_cast<long long>(repos->todo.listWithDone().size());
    timer.restart();
    container.set(mobileTodoShowDoneProvider, true);
    QApplication::processEvents();
    tab->repaint();
    std::printf("show completed, %zu of %lld to-dos read and painted: %.2f ms (goal < 300)\n", tab->list()->rowCount(),
                listed, millisOf(timer));

    // Scrolling on with completed shown: each step to the end of what was read reads the next batch.
    std::vector<double> steps;
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        scroll->viewport()->repaint();
        steps.push_back(millisOf(timer));
    }
    std::sort(steps.begin(), steps.end());
    std::printf("scroll to the end of what was read, next batch read and painted: %.2f ms (goal < 16; median of %zu, "
                "worst %.2f), %zu to-dos read\n",
                steps[steps.size() / 2], steps.size(), steps.back(), tab->list()->rowCount());

    // A tick in the middle of what was read, with completed shown: the counts and the rows read again.
    std::vector<double> ticks;
    for (int i = 0; i < 9; ++i) {
        const QString id = tab->list()->idAt(tab->list()->rowCount() / 2);
        const Todo* todo = tab->list()->todoOf(id);
        if (!todo) break;
        timer.restart();
        mobileToggleTodoDone(container, *todo);
        QApplication::processEvents();
        tab->repaint();
        ticks.push_back(millisOf(timer));
    }
    if (!ticks.empty()) {
        std::sort(ticks.begin(), ticks.end());
        std::printf("one to-do ticked with completed shown, read and repainted: %.2f ms (goal < 16; median of %zu, "
                    "worst %.2f)\n",
                    ticks[ticks.size() / 2], ticks.size(), ticks.back());
    }
    return 0;
}
