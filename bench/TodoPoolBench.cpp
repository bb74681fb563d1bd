// The to-do pool page over five years of data (20,000 to-dos of which 1,000 open) and four
// times that: the first frame at 1440 x 900 inside a scrolling paper, the frame after one row
// edit, a scroll to the end of the rows read, and the memory the open page added. Times and
// sizes are printed beside their goals, not checked.
#include "bench/FiveYearData.h"
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/todos/TodoPoolModel.h"
#include "apps/desktop/src/features/todos/TodoPoolPage.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

using namespace zp;

namespace {

using bench::millisOf;

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Shell {
    QWidget window;
    QScrollArea* scroll;
    TodoPoolPage* page = nullptr;
    // The window's frames are drawn into one picture made up front: a grab would make a new
    // window-sized one each time, and the allocator keeps what it freed as the page's memory.
    QImage frame{1440, 900, QImage::Format_ARGB32_Premultiplied};

    Shell() {
        window.resize(1440, 900);
        auto* column = new QVBoxLayout(&window);
        auto* scope = new L10nScope(AppLocalizations::en(), &window);
        column->addWidget(scope);
        // The shell's paper scrolls the page.
        scroll = new QScrollArea(scope);
        scroll->setWidgetResizable(true);
        scope->setChild(scroll);
    }
    void open(ProviderContainer& container) {
        page = new TodoPoolPage(container, scroll);
        scroll->setWidget(page);
        window.show();
        draw();
    }
    void draw() { window.render(&frame); }
};

void run(int scale) {
    QTemporaryDir dir;
    auto db = openZenPlotDatabase(std::filesystem::path(dir.path().toStdString()) / "zenplot.db");
    QElapsedTimer timer;
    timer.start();
    const bench::FiveYearCounts counts = bench::fillFiveYears(*db, scale);
    std::printf("\n%dx: %lld to-dos (%lld open), %lld plan items, written in %.0f ms\n", scale,
                (long long)counts.todos, (long long)counts.openTodos, (long long)counts.planItems, millisOf(timer));
    ProviderContainer container;
    container.override(databaseProvider, db.get());
    (void)container.read(repositoriesProvider);
    // The shell's window is up before the page opens: its backing store is not the page's.
    Shell shell;
    shell.window.show();
    shell.draw();
    QApplication::processEvents();
    const double before = residentMb();
    timer.restart();
    shell.open(container);
    std::printf("  first frame:              %8.2f ms   (goal <= 300)\n", millisOf(timer));
    QApplication::processEvents();
    const TodoPoolModel& model = shell.page->model();
    std::printf("  rows read for it:         %8d      (of %lld)\n", model.rowCount(), (long long)counts.todos);

    // Edits of rows on screen: the write with the rows re-read, then the frame that repaints
    // what changed (the backing store flushes the dirty region, as on screen).
    // More rounds with ZENPLOT_BENCH_EDITS, for a profiler.
    const int rounds = std::max(9, std::atoi(qgetenv("ZENPLOT_BENCH_EDITS").constData()));
    std::vector<double> edits, writes;
    for (int i = 0; i < rounds; ++i) {
        const std::string id = model.at(i % 5).todo().id;
        timer.restart();
        shell.page->renameTodo(id, QStringLiteral("Renamed %1").arg(i));
        writes.push_back(millisOf(timer));
        QApplication::processEvents();
        edits.push_back(millisOf(timer));
    }
    std::sort(edits.begin(), edits.end());
    std::sort(writes.begin(), writes.end());
    std::printf("  frame after a row edit:   %8.2f ms   (goal <= 16; median of %d, worst %.2f; write and re-read %.2f)\n",
                edits[edits.size() / 2], rounds, edits.back(), writes[writes.size() / 2]);
    timer.restart();
    shell.draw();
    std::printf("  whole window redrawn:     %8.2f ms\n", millisOf(timer));
    const double grown = residentMb() - before;
    // What of it the allocator only keeps for later (freed frames), given back here.
    malloc_trim(0);
    std::printf("  memory growth while open: %8.1f MB   (goal <= 10; %.1f MB once the allocator has given back its "
                "free pages)\n",
                grown, residentMb() - before);

    // Scrolling to the end of what was read brings the next batch.
    timer.restart();
    for (int i = 0; i < 20; ++i) {
        QScrollBar* bar = shell.scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        shell.draw();
    }
    std::printf("  20 scrolls to the end:    %8.2f ms   (%d rows read now; memory growth %.1f MB)\n", millisOf(timer),
                model.rowCount(), residentMb() - before);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(bench::OffscreenPageBench::offscreen(argc), argv);
    {
        // The program has drawn a page before the user opens this one: fonts and styles are loaded.
        QTemporaryDir dir;
        auto db = openZenPlotDatabase(std::filesystem::path(dir.path().toStdString()) / "zenplot.db");
        ProviderContainer container;
        container.override(databaseProvider, db.get());
        Shell warm;
        warm.open(container);
    }
    // The scales to run, 1 and 4 unless given: build/bench/zenplot_todo_pool_bench [SCALE...]
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0) scales.push_back(n);
    if (scales.empty()) scales = {1, 4};
    for (int scale : scales) run(scale);
    return 0;
}
