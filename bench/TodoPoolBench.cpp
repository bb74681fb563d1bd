// The to-do pool page over 2,000 to-dos (1,000 done, 500 with a due date over 60 days, 300 on
// the grid of some day): its first frame at 1440 x 900, and the frame after one row edit.
// Times are printed, not checked.
#include "bench/PageBench.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/todo_pool/TodoPoolPage.h"
#include "apps/desktop/src/pages/todo_pool/TodoRow.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Dates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace zp;

namespace {

using bench::millisOf;

std::string fill(ZenPlotDatabase& db, ProviderContainer& container) {
    auto repos = container.read(repositoriesProvider);
    const std::string today = container.read(todayProvider);
    std::string first;
    db.transaction([&] {
        for (int i = 0; i < 2000; ++i) {
            std::optional<std::string> due;
            if (i % 4 == 1) due = shiftIsoDate(today, i % 60);
            const std::string id = repos->todo.create("To-do " + std::to_string(i), due, 30,
                                                      std::string(i % 2 ? "Q2" : "Q3"));
            if (first.empty()) first = id;
            if (i % 2 == 0 && i % 10 != 0) continue;
            if (i % 2 == 1) repos->todo.markDone(id);
        }
        // 300 open ones on some day's grid.
        int slotted = 0;
        for (const Todo& t : repos->todo.listOpen()) {
            if (slotted == 300) break;
            repos->todo.pullToPlan(t.id, shiftIsoDate(today, slotted % 30), 480 + (slotted % 40) * 15);
            ++slotted;
        }
    });
    return first;
}

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    QElapsedTimer timer;
    timer.start();
    const std::string first = fill(*db, container);
    std::printf("data set: 2,000 to-dos (1,000 done, 500 dated, 300 slotted), written in %.0f ms\n", millisOf(timer));

    QWidget window;
    window.resize(1440, 900);
    auto* column = new QVBoxLayout(&window);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    // The shell's paper scrolls the page.
    auto* scroll = new QScrollArea(scope);
    scroll->setWidgetResizable(true);
    scope->setChild(scroll);
    timer.restart();
    auto* page = new TodoPoolPage(container, scroll);
    const double built = millisOf(timer);
    scroll->setWidget(page);
    window.show();
    const double shown = millisOf(timer);
    (void)window.grab();
    std::printf("pool first frame: %.2f ms (goal <= 150; built %.2f, shown %.2f)\n", millisOf(timer), built,
                shown - built);

    // The rest of the table is built from the event loop.
    timer.restart();
    while (page->findChildren<TodoRow*>().size() < 2000) QApplication::processEvents();
    std::printf("whole table built behind it: %.2f ms\n", millisOf(timer));
    QApplication::processEvents();
    timer.restart();
    page->renameTodo(first, QStringLiteral("Renamed to-do"));
    const double written = millisOf(timer);
    QApplication::processEvents();
    (void)window.grab();
    std::printf("frame after one row edit: %.2f ms (goal <= 16; write and reload %.2f)\n", millisOf(timer), written);
    return 0;
}
