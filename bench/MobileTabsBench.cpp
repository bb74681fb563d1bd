// The phone's habits and learning tabs over five years of use at a scale (default 1): each
// tab's build and first paint at 390 x 844, a repaint, and one check-in. The learning rows
// (materials, plans, favourites, downloads and a year of study) are made here, in proportion
// to the scale. Times are printed, not checked.
#include "bench/FiveYearData.h"
#include "bench/PageBench.h"
#include "apps/desktop/src/phone/MobileCardList.h"
#include "apps/desktop/src/phone/MobileHabitsTab.h"
#include "apps/desktop/src/phone/MobileLearningTab.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "core_domain/Dates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace zp;

namespace {

using bench::millisOf;

// Returns the first line of the kernel's load figures without its newline, or "unknown" where that
// file can't be opened, as on a system without /proc. It is printed beside the timings because a
// busy machine slows them.
QByteArray loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("unknown");
}

// 60 materials of 12 sections per scale, a plan on every third, every fifth a favourite, every
// seventh downloaded (to a file that is gone), and a year of done sections on the plans.
int fillLearning(ZenPlotDatabase& db, LearningRepository& learning, int scale, const std::string& today) {
    // Counted inside the transaction through the by-reference capture; at scale 1 the indexes 0,
    // 3, ... 57 give 20 plans.
    int plans = 0;
    db.transaction([&] {
        const std::string category = learning.upsertCategory("Languages");
        for (int i = 0; i < 60 * scale; ++i) {
            const std::string material = learning.upsertMaterial(category, "Material " + std::to_string(i));
            std::vector<LearningSectionDraft> sections;
            for (int s = 0; s < 12; ++s) sections.push_back({"Section " + std::to_string(s), 20});
            learning.replaceSections(material, sections);
            if (i % 5 == 0) learning.setFavorite(material, true);
            if (i % 7 == 0) learning.markDownloaded(material, "/nonexistent/learning/material-" + std::to_string(i) + ".md");
            // Favourites and downloads are set before this skip, so they also fall on materials
            // without a plan: 5 is a favourite only, 7 is downloaded only, and 0 gets all three.
            if (i % 3 != 0) continue;
            // The start lies 365 days back so that the oldest section marked below, 330 days ago,
            // still falls within the plan. The mask 127 has its seven lowest bits set, one for
            // each weekday.
            const std::string plan = learning.createPlan(
                {.dailyMinutes = 30, .materialId = material, .startDay = shiftIsoDate(today, -365), .weekdayMask = 127});
            ++plans;
            std::vector<LearningSectionData> rows;
            // The drafts carry no ids, so the stored sections are read back for theirs. The loop
            // below needs the callback to have run by the time this call returns. The callback
            // writes to rows by reference, so rows is declared before the handle and outlives it.
            auto handle = learning.watchSections(material, [&rows](const auto& r) { rows = r; });
            // Section 0 is done today, section 1 30 days ago and section 11 330 days ago. The
            // product is cast to int before the minus sign, since negating the unsigned index
            // would wrap round to a huge number.
            for (std::size_t s = 0; s < rows.size(); ++s)
                learning.markSectionDone(plan, rows[s].id, shiftIsoDate(today, -static_cast<int>(s * 30)));
        }
    });
    return plans;
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max lifts that and negative values to 1.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    bench::OffscreenPageBench bench(argc, argv);
    ProviderContainer& container = bench.container;
    auto repos = container.read(repositoriesProvider);
    const auto counts = bench::fillFiveYears(*bench.db, scale);
    const std::string today = container.read(todayProvider);
    const int plans = fillLearning(*bench.db, repos->learning, scale, today);
    std::printf("five years at %dx: %lld habits, %lld check-ins, %lld plan items; %d learning plans\n", scale,
                static_cast<long long>(counts.habits), static_cast<long long>(counts.checkins),
                static_cast<long long>(counts.planItems), plans);
    std::printf("load average: %s\n", loadAverage().constData());

    {
        // Each tab has its own block, so this window and the tab in it are destroyed before the
        // learning tab is built and timed.
        bench::PhoneWindow phone;
        QElapsedTimer timer;
        timer.start();
        auto* tab = new MobileHabitsTab(container, phone.scope);
        phone.show(tab);
        // Runs the work posted by building and showing the tab, so that it counts towards the
        // first paint.
        QApplication::processEvents();
        (void)phone.window.grab();
        std::printf("habits tab, %zu cards, build and first paint: %.2f ms (goal < 300), %zu painted\n",
                    tab->list()->rowCount(), millisOf(timer), tab->list()->paintedRows());
        timer.restart();
        // repaint() paints before it returns, whereas update() would only queue the paint for the
        // event loop.
        tab->repaint();
        std::printf("habits tab repaint: %.2f ms (goal < 16)\n", millisOf(timer));
        if (tab->list()->rowCount() > 0) {
            const auto habits = container.read(activeHabitsProvider).valueOrPrevious().value_or(std::vector<HabitData>{});
            const MobileCard* first = nullptr;
            // Stops at the first active habit that has a card in the list. If none has one, the
            // pointer ends up null and the check-in is not measured.
            for (const auto& h : habits)
                if ((first = tab->list()->cardOf(QString::fromStdString(h.id)))) break;
            if (first) {
                // Taken before the change, so that the difference printed below counts only the
                // cards measured because of the check-in.
                const std::size_t measured = tab->list()->measuredRows();
                timer.restart();
                // A card already done loses a check-in and another gains one, so the write changes
                // the habit's count in either state.
                if (first->lead == MobileCard::Lead::done) repos->habit.decrementCheckinAndBackfill(today, first->id);
                else repos->habit.incrementCheckinAndBackfill(today, first->id);
                // Lets the change reach the tab before the repaint, so the figure covers both the
                // reading and the drawing.
                QApplication::processEvents();
                tab->repaint();
                std::printf("one check-in, lists read and repainted: %.2f ms (goal < 16), %zu card(s) measured again\n",
                            millisOf(timer), tab->list()->measuredRows() - measured);
            }
        }
    }
    {
        bench::PhoneWindow phone;
        QElapsedTimer timer;
        timer.start();
        // Built under the scope of a fresh window, with the clock started after that window was
        // made.
        auto* tab = new MobileLearningTab(container, phone.scope);
        phone.show(tab);
        QApplication::processEvents();
        (void)phone.window.grab();
        std::printf("learning tab, %zu entries, build and first paint: %.2f ms (goal < 300), %zu painted\n",
                    tab->list()->rowCount(), millisOf(timer), tab->list()->paintedRows());
        timer.restart();
        tab->repaint();
        std::printf("learning tab repaint: %.2f ms (goal < 16)\n", millisOf(timer));
    }
    return 0;
}
