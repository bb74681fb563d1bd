// The phone's Today tab over one day of 200 plan items and 50 habits: its build and first
// paint at 390 x 844, and a rebuild after today's entries are read again. Times are printed,
// not checked.
#include "bench/PageBench.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileTodayTab.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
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

void fill(ZenPlotDatabase& db, ProviderContainer& container) {
    auto repos = container.read(repositoriesProvider);
    const std::string today = container.read(todayProvider);
    db.transaction([&] {
        for (int i = 0; i < 200; ++i) {
            // Minutes of the day: item 0 starts at 360 (06:00) and each next one five minutes
            // later. Item 199 starts at 360 + 995 = 1355 (22:35), so the wrap at 1050 is not
            // reached with 200 items. Lengths run from 15 to 59 minutes, so neighbouring items
            // overlap.
            const int start = 360 + (i * 5) % (18 * 60 - 30);
            repos->planItem.createScheduled(
                {.date = today, .plannedEnd = start + 15 + i % 45, .plannedStart = start, .title = "Item " + std::to_string(i)});
        }
        for (int h = 0; h < 50; ++h) {
            const auto id = repos->habit.create("Habit " + std::to_string(h), today);
            // Even numbers get a done check-in for today, which leaves 25 habits done and 25 open.
            if (h % 2 == 0) repos->habit.upsertCheckin({id, today, 1.0, CheckinStatus::done, ""});
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    bench::OffscreenPageBench bench(argc, argv);
    auto& db = bench.db;
    ProviderContainer& container = bench.container;
    // The rows are written before the tab exists, so the writes are not timed and the first build
    // already meets the full day.
    fill(*db, container);

    bench::PhoneWindow phone;
    QElapsedTimer timer;
    timer.start();
    auto* tab = new MobileTodayTab(container, phone.scope);
    phone.show(tab);
    (void)phone.window.grab();
    std::printf("today tab, 200 items and 50 habits, build and first paint: %.2f ms (goal < 100)\n", millisOf(timer));

    timer.restart();
    // The stored rows stay as they were, so this measures reading and rebuilding the same day. The
    // event loop then runs before the grab, to let the tab take up the new entries first.
    container.invalidate(mobileTodayEntriesProvider);
    QApplication::processEvents();
    (void)phone.window.grab();
    std::printf("rebuild after today's entries read again, with paint: %.2f ms\n", millisOf(timer));
    return 0;
}
