// The snapshots tab's "Refresh list" over 20 snapshots of a 50 MB database: the listing
// (each file opened and integrity-checked on a worker thread), reported per file, with the
// longest gap between two turns of the event loop meanwhile. Times are printed, not checked.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/settings/SnapshotsTab.h"
#include "apps/desktop/src/features/settings/SnapshotsTabState.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "core_db/Snapshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace zp;
namespace fs = std::filesystem;

namespace {

constexpr int kSnapshots = 20;
constexpr int kRounds = 3;

double millisOf(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// About 50 MB of rows in the program's file: 200,000 texts of 250 characters.
void fill(ZenPlotDatabase& db) {
    db.execute("CREATE TABLE bench_filler (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
               "INSERT INTO bench_filler (body) SELECT substr(hex(randomblob(125)), 1, 250) FROM n");
}

// Runs the event loop until done, and answers the longest time one turn of it took.
template <class Done> double longestStall(Done done) {
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, millisOf(sinceTurn));
        sinceTurn.restart();
    });
    ticker.start();
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(longest, millisOf(sinceTurn));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const fs::path live = folder / "zenplot.db";
    auto db = openZenPlotDatabase(live);
    QElapsedTimer timer;
    timer.start();
    fill(*db);
    std::printf("database: %.1f MB, written in %.0f ms\n", fs::file_size(live) / 1048576.0, millisOf(timer));
    timer.restart();
    for (int i = 0; i < kSnapshots; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bench-%02d.db", i);
        createDatabaseSnapshot(live, folder / "snapshots" / name);
    }
    std::printf("%d snapshots made in %.0f ms\n", kSnapshots, millisOf(timer));

    ProviderContainer container;
    container.override(databaseProvider, db.get());
    QWidget window;
    window.resize(900, 700);
    auto* column = new QVBoxLayout(&window);
    auto* scope = new L10nScope(AppLocalizations::en(), &window);
    column->addWidget(scope);
    auto* tab = new SnapshotsTab(container);
    scope->setChild(tab);
    window.show();
    SnapshotsTabState& state = tab->state();
    // The tab's own first listing.
    longestStall([&] { return state.listing().has_value() && !state.busy(); });

    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        state.refreshSnapshots();
        const double stall = longestStall([&] { return !state.busy(); });
        const double total = millisOf(timer);
        const std::size_t listed = state.listing() ? state.listing()->snapshots.size() : 0;
        std::printf("refresh %d: %zu snapshots in %.0f ms, %.1f ms per file; longest event-loop stall %.1f ms\n",
                    round + 1, listed, total, total / kSnapshots, stall);
    }
    return 0;
}
