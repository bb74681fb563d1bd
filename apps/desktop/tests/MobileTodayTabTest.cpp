/*
 * Drives the phone's today tab in a real window over a fixture database and checks the counts,
 * rows, grid and error texts a user would see, all for the day 2025-03-04. Rows are seeded through
 * the repositories, open() builds and shows the tab, and a test then acts by click, key or mouse.
 * settle() stands between an action and the reading of its result. Some tests break the database
 * on purpose, by closing it or by a trigger, to see what the tab then shows.
 */
#include "apps/desktop/src/phone/MobileTimeline.h"
#include "apps/desktop/src/phone/MobileTodayTab.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct MobileTodayTabTest : ::testing::Test {
    std::unique_ptr<MobileFixture> f = std::make_unique<MobileFixture>();
    // Null until open() has run; stat() and the direct textOf(tab, ...) reads go through it, so
    // open() comes first.
    MobileTodayTab* tab = nullptr;

    void open() {
        tab = f->window.add(new MobileTodayTab(f->container, f->window.body));
        f->window.show();
    }
    // A count sits in a label named after its stat plus "-value": stat("mobile-today-stat-done")
    // reads "mobile-today-stat-done-value".
    QString stat(const char* key) { return textOf(tab, QString::fromLatin1(key) + "-value"); }
    // Null when the habit has no box, which is how a test tells that a habit is not due.
    QCheckBox* box(const std::string& id) { return f->find<QCheckBox>(QString::fromStdString("mobile-habit-" + id)); }
    std::string entry(const std::string& title, std::int64_t createdAt) {
        const auto id = f->repos().planItem.create("2025-03-04", title);
        // Creation order is what the list sorts by; pin it instead of waiting between inserts.
        PlanItemCompanion c;
        c.createdAt = createdAt;
        f->db->planItem().updateById(c, id);
        return id;
    }
};

} // namespace

TEST_F(MobileTodayTabTest, AnEmptyDayShowsZeroCountsTheEmptyTextAndAnEmptyGrid) {
    open();
    EXPECT_EQ(textOf(tab, "mobile-today-date"), "2025-03-04 · Pull to refresh");
    EXPECT_EQ(stat("mobile-today-stat-entries"), "0");
    EXPECT_EQ(stat("mobile-today-stat-done"), "0");
    EXPECT_EQ(stat("mobile-today-stat-habits"), "0 / 0");
    EXPECT_EQ(textOf(tab, "mobile-today-empty"), "Nothing today yet — tap Add to write the first one.");
    EXPECT_EQ(textOf(tab, "mobile-today-habits-empty"), "No habits scheduled today");
    auto* grid = f->find<MobileDayTimeline>("mobile-timeline");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->findChildren<MobileSlotTile*>().isEmpty());
    // The slots are there without any entry. The pattern is anchored at the start of the name, so
    // a widget that merely contains the words is not counted.
    EXPECT_EQ(grid->findChildren<QAbstractButton*>(QRegularExpression("^mobile-timeline-slot-")).size(), 72);
}

TEST_F(MobileTodayTabTest, ListsTheThreeNewestEntriesWhateverTheirTimes) {
    const auto a = entry("First", 1000), b = entry("Second", 2000), c = entry("Third", 3000), d = entry("Fourth", 4000);
    // The done entry is the oldest one and drops off the three-row list, so a done count of 1
    // shows that the counts cover the day and not the listed rows.
    f->repos().planItem.setStatus(a, PlanStatus::done);
    f->repos().planItem.setDetail(d, "with a note");
    open();
    EXPECT_EQ(stat("mobile-today-stat-entries"), "4");
    EXPECT_EQ(stat("mobile-today-stat-done"), "1");
    auto* recent = f->find<QWidget>("mobile-today-recent");
    auto rows = recent->findChildren<MobileEntryRow*>();
    ASSERT_EQ(rows.size(), 3);
    // Creation times 4000, 3000 and 2000 give Fourth, Third, Second; First, at 1000, is the one
    // left out.
    EXPECT_EQ(rows[0]->objectName(), QString::fromStdString("mobile-entry-row-" + d));
    EXPECT_EQ(rows[1]->objectName(), QString::fromStdString("mobile-entry-row-" + c));
    EXPECT_EQ(rows[2]->objectName(), QString::fromStdString("mobile-entry-row-" + b));
    EXPECT_EQ(textOf(recent, QString::fromStdString("mobile-entry-row-meta-" + d)), "2025-03-04 · Pending · with a note");
}

TEST_F(MobileTodayTabTest, CheckInsCountAlsoForHabitsNotDueTodayAndUntickTakesOneUnit) {
    // A habit that starts tomorrow is not due today, yet its check-in counts.
    const auto due1 = f->habit("Read"), due2 = f->habit("Walk");
    const auto offDay = f->habit("Swim", "2025-03-05");
    f->habits().upsertCheckin({due1, "2025-03-04", 1, CheckinStatus::done, ""});
    f->habits().upsertCheckin({due2, "2025-03-04", 2, CheckinStatus::done, ""});
    f->habits().upsertCheckin({offDay, "2025-03-04", 1, CheckinStatus::done, ""});
    open();
    ASSERT_FALSE(box(offDay)) << "the fixture's third habit should not be due today";
    // The first number counts habits with a check-in, not units: the values 1, 2 and 1 add up to 4
    // but show as 3. The second counts the two habits due today.
    EXPECT_EQ(stat("mobile-today-stat-habits"), "3 / 2");
    // Value 1 goes to 0 and unticks; value 2 keeps one and stays ticked.
    box(due1)->click();
    settle();
    // box() is looked up again after each settle(), so these checks hold even if the rows were
    // rebuilt.
    EXPECT_EQ(f->habits().checkinCount("2025-03-04", due1), 0);
    EXPECT_FALSE(box(due1)->isChecked());
    box(due2)->click();
    settle();
    EXPECT_EQ(f->habits().checkinCount("2025-03-04", due2), 1);
    EXPECT_TRUE(box(due2)->isChecked());
    EXPECT_EQ(stat("mobile-today-stat-habits"), "2 / 2");
}

TEST_F(MobileTodayTabTest, TickingWritesTheCheckInAndItsDonePlanItem) {
    const auto id = f->habit("Read");
    open();
    box(id)->click();
    settle();
    EXPECT_EQ(f->habits().checkinCount("2025-03-04", id), 1);
    EXPECT_TRUE(box(id)->isChecked());
    // The day began without entries, so this one and its done status come from the tick.
    EXPECT_EQ(stat("mobile-today-stat-entries"), "1");
    EXPECT_EQ(stat("mobile-today-stat-done"), "1");
}

TEST_F(MobileTodayTabTest, RefreshWithTheDatabaseClosedShowsTheLoadError) {
    f->habit("Read");
    open();
    f->db->close();
    tab->refresh();
    settle();
    // Recent entries, habits and the timeline each carry their own error label, and all three must
    // report the closed database.
    const QString recent = textOf(tab, "mobile-today-recent-error");
    EXPECT_TRUE(recent.startsWith("Failed to load: ")) << recent.toStdString();
    // Longer than the bare prefix: a reason has to follow it.
    EXPECT_GT(recent.size(), QString("Failed to load: ").size());
    EXPECT_TRUE(textOf(tab, "mobile-today-habits-error").startsWith("Failed to load: "));
    EXPECT_TRUE(textOf(tab, "mobile-timeline-error").startsWith("Failed to load: "));
}

TEST_F(MobileTodayTabTest, PullingPastTheTopOrF5Refreshes) {
    open();
    // Writes of this program show at once; one made on another connection to the file reaches
    // no change hub, and pulling is how it shows.
    f->repos().planItem.create("2025-03-04", "Written here");
    settle();
    EXPECT_EQ(stat("mobile-today-stat-entries"), "1");
    // A second connection to the fixture's own file, with repositories of its own.
    auto elsewhere = openZenPlotDatabase(f->dir.file("zenplot.db"));
    ZenPlotRepositories other(*elsewhere);
    other.planItem.create("2025-03-04", "Written elsewhere");
    settle();
    // Still 1 after settling: this pins that the foreign row needs a refresh, without which the
    // pull below would prove nothing.
    EXPECT_EQ(stat("mobile-today-stat-entries"), "1");
    auto* viewport = f->find<QWidget>("mobile-today-list")->findChild<QWidget*>("qt_scrollarea_viewport");
    ASSERT_TRUE(viewport);
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 20));
    // Built by hand because QTest::mouseMove() takes no button, and a drag needs the left one
    // held. The move covers exactly pullDistance, from y 20 to 20 + pullDistance, so the limit
    // itself must count as a pull.
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 20 + MobileTodayTab::pullDistance), QPointF(),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 20 + MobileTodayTab::pullDistance));
    settle();
    EXPECT_EQ(stat("mobile-today-stat-entries"), "2");
    other.planItem.create("2025-03-04", "Another");
    QTest::keyClick(tab, Qt::Key_F5);
    settle();
    EXPECT_EQ(stat("mobile-today-stat-entries"), "3");
}

TEST_F(MobileTodayTabTest, AFailedTickShowsItsPrefixAndTheStoredState) {
    const auto id = f->habit("Read");
    open();
    // The trigger refuses inserts of check-ins while reads go on working, so the tab can still
    // load the stored state after the failure.
    f->db->executeScript(
        "CREATE TRIGGER refuse BEFORE INSERT ON habit_checkin BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    box(id)->click();
    settle();
    EXPECT_TRUE(f->message().startsWith("Check-in failed: ")) << f->message().toStdString();
    // The click itself ticks a check box; it must be back to what the database holds.
    EXPECT_FALSE(box(id)->isChecked());
}

TEST_F(MobileTodayTabTest, ALanguageSwitchRelabelsAndKeepsTheGrid) {
    open();
    auto* grid = f->find<MobileDayTimeline>("mobile-timeline");
    f->window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(textOf(tab, "mobile-today-title"), "今日概览");
    EXPECT_EQ(textOf(tab, "mobile-timeline-hint"), "点空时段新建 · 点条目看详情 · 长按回填完成或改时间");
    EXPECT_EQ(textOf(tab, "mobile-today-empty"), "今天还没有条目 —— 去「记一条」写第一条。");
    EXPECT_EQ(f->find<QAbstractButton>("mobile-habit-manage")->text(), "管理习惯");
    // The same pointer as before the switch: the grid is relabelled in place, not built anew.
    EXPECT_EQ(f->find<MobileDayTimeline>("mobile-timeline"), grid);
}
