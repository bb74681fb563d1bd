// Page switches of the desktop shell over five years of data at 1x and 4x, offscreen at
// 1440 x 900, hosted as the program hosts it (the app root over the shell host): the first
// frame of Today, each page's first visit (it is built then), and then, round after round,
// every switch to a built page and back to Today, each timed to the end of the event loop's
// work for it (layout and paint). Figures are printed, not checked.
// Run by hand: build/bench/zenplot_page_switch_bench [SCALE...]   (default: 1 4)
#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "bench/FiveYearData.h"
#include "core_db/ZenPlotDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace zp;

namespace {

double millisOf(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Everything the switch posted: deferred deletes, layouts, the paint of the new frame.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void runAt(int scale) {
    QTemporaryDir dir;
    const std::filesystem::path root(dir.path().toStdString());
    auto db = openZenPlotDatabase(root / "zenplot.db");
    QElapsedTimer timer;
    timer.start();
    const bench::FiveYearCounts counts = bench::fillFiveYears(*db, scale);
    std::printf("\n== %dx: %lld plan items, %lld to-dos (%lld open), %lld goals; written in %.0f ms\n", scale,
                (long long)counts.planItems, (long long)counts.todos, (long long)counts.openTodos,
                (long long)counts.goals, millisOf(timer));

    ProviderContainer container;
    container.override(databaseProvider, db.get());
    container.override(secretProtectorProvider, std::make_shared<SecretProtector>(root / "secret.key"));
    test::FakeWindowControls controls;

    timer.restart();
    ZenPlotApp app(container, AppLanguage::zh, 1.0, controls, [](AppLanguage) {});
    app.resize(1440, 900);
    app.show();
    settle();
    std::printf("Today's first frame: %.1f ms\n", millisOf(timer));
    ShellHost* host = app.host();

    std::vector<QString> others;
    for (const PageEntry& entry : shellPages())
        if (QLatin1String(entry.navId) != QLatin1String("today") && (entry.onRail || entry.shortcutDigit == 0))
            others.push_back(QString::fromLatin1(entry.navId));

    // First visits build the pages; they are not switches and have no goal here.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("first visits (the page is built):");
    for (const QString& nav : others) {
        timer.restart();
        host->go(nav);
        settle();
        std::printf(" %s %.0f ms,", qPrintable(nav), millisOf(timer));
        host->go(QStringLiteral("today"));
        settle();
    }
    std::printf("\n");

    std::map<QString, std::vector<double>> to, back;
    const int rounds = std::getenv("ZENPLOT_BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("ZENPLOT_BENCH_ROUNDS"))) : 7;
    for (int round = 0; round < rounds; ++round)
        for (const QString& nav : others) {
            timer.restart();
            host->go(nav);
            settle();
            to[nav].push_back(millisOf(timer));
            timer.restart();
            host->go(QStringLiteral("today"));
            const double switched = millisOf(timer);
            settle();
            back[nav].push_back(millisOf(timer));
            if (std::getenv("ZENPLOT_BENCH_PHASES"))
                std::printf("  back from %s: switch %.1f ms, events %.1f ms\n", qPrintable(nav), switched,
                            millisOf(timer) - switched);
        }
    std::printf("%-14s %22s %28s\n", "page", "to it: median / worst", "back to Today: median / worst");
    std::vector<double> allBack;
    for (const QString& nav : others) {
        const auto& a = to[nav];
        const auto& b = back[nav];
        allBack.insert(allBack.end(), b.begin(), b.end());
        const double worstTo = *std::max_element(a.begin(), a.end());
        const double worstBack = *std::max_element(b.begin(), b.end());
        std::printf("%-14s %10.1f / %6.1f ms%s %12.1f / %6.1f ms%s\n", qPrintable(nav), median(a), worstTo,
                    median(a) > 50 ? " MISS" : "     ", median(b), worstBack, median(b) > 100 ? " MISS" : "");
    }
    std::printf("back to Today over all pages: median %.1f ms, worst %.1f ms (goal <= 100); other pages goal <= 50\n",
                median(allBack), *std::max_element(allBack.begin(), allBack.end()));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i)
        if (const int s = std::atoi(argv[i]); s > 0) scales.push_back(s);
    if (scales.empty()) scales = {1, 4};
    for (int scale : scales) runAt(scale);
    return 0;
}
