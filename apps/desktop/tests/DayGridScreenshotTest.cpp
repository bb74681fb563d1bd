// Screenshots of a busy day on the grid in both languages and themes, drawn by a real X
// server (Xvfb) into the build folder for people to look at; nothing is compared.
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/today/SlotHoverCard.h"
#include "apps/desktop/tests/DayGridTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Carries the output folder from the parent test to the child test, which skips itself without it,
// so a normal run of the child draws nothing.
const char* const kShotDirVariable = "ZENPLOT_DAY_GRID_SHOT_DIR";

// Lanes, an overflow, an entry across rows and every kind and origin.
void fillBusyDay(GridFixture& f, bool english) {
    auto t = [&](const char* zh, const char* en) { return std::string(english ? en : zh); };
    auto& r = f.repos();
    const std::string early = f.add(420, 480, t("晨读", "Morning reading"));
    r.planItem.setQuadrant(early, Quadrant::q2);
    f.add(540, 600, t("站会", "Stand-up"));
    // Four entries overlap from 09:20 to 09:35, one more than the three lanes, which gives the
    // overflow. This one shares its start with the stand-up and differs in its end, 585; the child
    // test picks it by both.
    const std::string review = f.add(540, 585, t("代码评审", "Code review"));
    r.planItem.setQuadrant(review, Quadrant::q1);
    f.add(555, 600, t("回邮件", "Reply to mail"));
    f.add(560, 575, t("电话", "Phone call"));
    // 10:30–12:45 covers the 10, 11 and 12 rows. The child test finds this entry by its start,
    // 630, so both must change together.
    const std::string deep = f.add(630, 765, t("深度工作：写第四章", "Deep work: chapter four"));
    r.planItem.setQuadrant(deep, Quadrant::q1);
    const std::string done = f.add(810, 840, t("午间散步", "Lunch walk"));
    r.planItem.setStatus(done, PlanStatus::done);
    r.planItem.createScheduled({.date = GridFixture::day, .originRef = "recurring:weekly-plan", .plannedEnd = 930,
                                .plannedStart = 870, .title = t("每周计划", "Weekly planning")});
    r.planItem.createScheduled({.date = GridFixture::day, .originRef = "learning:m1:s1", .plannedEnd = 1020,
                                .plannedStart = 960, .title = t("单词 第3节", "Vocabulary part 3")});
    const std::string habitId = r.habit.create(t("跑步", "Run"));
    f.store().createFromHabit(GridFixture::day, 1080, 1110, GridFixture::day, *f.db->habit().findById(habitId));
    const std::string todoId = r.todo.create(t("交周报", "Send the weekly report"));
    // The store completes the to-do along with the new entry, so this tile is drawn ticked while
    // its plan status is still pending.
    f.store().createFromTodo(GridFixture::day, 1170, 1200, -1, GridFixture::day, f.todo(todoId));
    f.add(1260, 1290, t("读书", "Read a book"));
}

} // namespace

TEST(DayGridScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    // These names must match the ones the child saves: four busy days, and two editing pictures
    // since those are made in the light theme only.
    QStringList names;
    for (const char* language : {"zh", "en"})
        for (const char* theme : {"light", "dark"})
            names << QString("busy-day-%1-%2.png").arg(language, theme);
    for (const char* language : {"zh", "en"})
        names << QString("editing-%1.png").arg(language);
    // The virtual screen is larger than the 1100x1020 window, so the window fits on it whole.
    expectScreenshots("day-grid", kShotDirVariable, "1200x1100x24", "DayGridScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(DayGridScreenshotChild, SavesABusyDay) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by DayGridScreenshotTest only";
    // Keeps transitions from being caught half way in a picture, for as long as it is in scope.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            GridFixture f(english ? AppLocalizations::en() : AppLocalizations::zh(), dark, {1100, 1020});
            fillBusyDay(f, english);
            f.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window->window));
            // One card open over the entry that spans rows.
            for (DayGridTile* t : f.grid->tiles())
                if (t->isHead() && t->segment().entry.startMinute == 630) {
                    const QPoint at = t->mapTo(&f.window->window, QPoint(40, 9));
                    // The card is opened by calling its handler, so no real pointer has to reach
                    // the tile.
                    t->hoverCard()->handleEnter(QPointF(at));
                }
            settle();
            settle();
            const QString name = QString("%1/busy-day-%2-%3.png")
                                     .arg(out, english ? "en" : "zh", dark ? "dark" : "light");
            ASSERT_TRUE(f.window->window.grab().toImage().save(name));
            if (dark) continue;
            // A selected tile with its handles, and another one being resized.
            for (DayGridTile* t : f.grid->tiles())
                if (t->isHead() && t->segment().entry.startMinute == 630) t->hoverCard()->close();
            for (const GridEntry& e : f.controller().entries()) {
                if (e.startMinute == 540 && e.endMinute == 585) f.controller().select(e.id);
                if (e.startMinute == 870) {
                    f.controller().beginResize(e.id, SlotEdge::end, f.controller().layout()->yOfMinute(870) + 2);
                    // 30 px is about 41 minutes, so the 15:30 end is previewed at about 16:11,
                    // into the entry that starts at 16:00. It is grabbed mid-drag and cancelled
                    // afterwards, so nothing is written.
                    f.controller().updateResize(e.id, 30);
                }
            }
            settle();
            ASSERT_TRUE(f.window->window.grab().toImage().save(
                QString("%1/editing-%2.png").arg(out, english ? "en" : "zh")));
            f.controller().cancelResize();
        }
}
