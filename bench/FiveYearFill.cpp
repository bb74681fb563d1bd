// Writes the five-year data set into a new database file, for trying the program by hand
// and for the start-up benchmark: zenplot_five_year_fill OUT.db [SCALE]
#include "bench/FiveYearData.h"

#include "core_db/ZenPlotDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// The elapsed time, printed last, covers opening the database, the fill and the close. Usage
// errors and an existing target both end with exit code 2, before anything is written.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.db [SCALE]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    // Since the fill gives out fixed ids, it needs a file without earlier rows; a path that exists
    // is therefore refused, not overwritten or added to.
    if (std::filesystem::exists(out)) {
        std::fprintf(stderr, "%s exists already\n", out.c_str());
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    auto db = zp::openZenPlotDatabase(out);
    const auto c = zp::bench::fillFiveYears(*db, scale);
    // Closing before the timer is read puts the cost of the close into the printed seconds.
    db->close();
    std::printf("scale %d: %lld plan items, %lld to-dos (%lld open), %lld habits, %lld check-ins, %lld goals, "
                "%lld day logs, %lld op-log rows, %lld projects in %.1f s\n",
                scale, static_cast<long long>(c.planItems), static_cast<long long>(c.todos),
                static_cast<long long>(c.openTodos), static_cast<long long>(c.habits),
                static_cast<long long>(c.checkins), static_cast<long long>(c.goals),
                static_cast<long long>(c.dayLogs), static_cast<long long>(c.oplogRows),
                static_cast<long long>(c.projects), timer.elapsed() / 1000.0);
    return 0;
}
