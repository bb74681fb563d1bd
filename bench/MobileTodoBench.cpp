// The phone's to-do tab over 2,000 open to-dos: its build and first paint at 390 x 844, and a
// repaint of the shown frame. Times are printed, not checked.
#include "bench/PageBench.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/mobile/MobileTodoTab.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

using namespace zp;

namespace {

using bench::millisOf;

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    auto repos = container.read(repositoriesProvider);
    const char* quadrants[] = {"Q1", "Q2", "Q3", "Q4"};
    db->transaction([&] {
        for (int i = 0; i < 2000; ++i)
            repos->todo.create("To-do " + std::to_string(i), std::nullopt, 5 + i % 120, std::string(quadrants[i % 4]));
    });

    QWidget window;
    window.resize(390, 844);
    auto* column = new QVBoxLayout(&window);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    QElapsedTimer timer;
    timer.start();
    auto* tab = new MobileTodoTab(container, scope);
    scope->setChild(tab);
    window.show();
    QApplication::processEvents();
    (void)window.grab();
    std::printf("to-do tab, 2000 open to-dos, build and first paint: %.2f ms (goal < 300)\n", millisOf(timer));

    timer.restart();
    (void)window.grab();
    std::printf("repaint of the shown frame: %.2f ms (goal < 16)\n", millisOf(timer));
    return 0;
}
