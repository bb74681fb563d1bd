// Screenshots of the week goal table, the upstream panel and the goal dialogs in both languages
// and both brightnesses, drawn by a real X server (Xvfb) into the build folder for people to
// look at; nothing is compared.
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/goals/GoalFormDialog.h"
#include "apps/desktop/src/features/goals/GoalPeriodDialog.h"
#include "apps/desktop/src/features/goals/GoalSplitDialog.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"
#include "apps/desktop/src/features/goals/GoalWeekTable.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Carries the output folder from the parent test to the child, and its presence tells the child
// that it was started on purpose.
const char* const kShotDirVariable = "ZENPLOT_GOAL_SHOT_DIR";
// Each entry must match a file stem saved by the child. With four modes this makes 24 expected
// pictures, so a new view has to be added in both places.
const char* const kShots[] = {"week-table", "upstream", "goal-form", "goal-period", "goal-split", "goal-delete"};


// Weekly is just the default kind; callers change the fields they need on the returned row.
GoalRow goal(const char* id, const QString& title, std::optional<std::string> domain = std::nullopt) {
    GoalRow g;
    g.id = id;
    g.kind = GoalKind::weekly;
    g.title = title.toStdString();
    g.domain = std::move(domain);
    return g;
}

// Four rows chosen to differ: with and without a quadrant, an ABC priority, a due date, a done
// status, a built-in, custom or missing domain, and a served goal on the first two rows only.
GoalWeekView sampleWeek(bool en) {
    // Chooses between the Chinese and English text of a pair; the Chinese literals are UTF-8 bytes
    // and are decoded as such.
    auto t = [en](const char* zh, const char* english) { return en ? QString(english) : QString::fromUtf8(zh); };
    GoalRow a = goal("w1", t("完成季度报告初稿", "Draft the quarterly report"), "learning");
    a.quadrant = Quadrant::q1;
    a.dueDate = QDate(2025, 3, 7).startOfDay().toMSecsSinceEpoch();
    GoalRow b = goal("w2", t("每周跑步三次", "Run three times"), "health");
    b.priorityAbc = PriorityAbc::a;
    b.status = GoalStatus::done;
    GoalRow c = goal("w3", t("给父母打电话", "Call my parents"), "custom:Home");
    GoalRow d = goal("w4", t("整理书架", "Tidy the bookshelf"));
    d.quadrant = Quadrant::q4;
    GoalRow served = goal("y1", t("身体健康", "Stay healthy"));
    return {{{a, {3, 1, false}, 1, served}, {b, {8, 5, false}, 2, served}, {c, {0, 0, true}, 3, std::nullopt},
             {d, {2, 1, false}, 4, std::nullopt}}};
}

} // namespace

TEST(GoalScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* mode : {"zh-light", "en-light", "zh-dark", "en-dark"})
        for (const char* kind : kShots)
            names << QString("%1-%2.png").arg(kind, mode);
    expectScreenshots("goals", kShotDirVariable, "1280x900x24", "GoalScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(GoalScreenshotChild, SavesTheViews) {
    // In an ordinary run of the test program the variable is unset, so this test skips itself
    // instead of drawing without a target folder.
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by GoalScreenshotTest only";
    // Held for the whole test so that no picture catches an animation halfway.
    ScopedReducedMotion still(true);
    for (bool dark : {false, true})
        for (bool en : {false, true}) {
            const AppLocalizations& l10n = en ? AppLocalizations::en() : AppLocalizations::zh();
            // Gives "-zh-light.png" and so on, which completes the names the parent waits for.
            const QString suffix = QString("-%1-%2.png").arg(en ? "en" : "zh", dark ? "dark" : "light");
            ControlWindow w(l10n, dark, {980, 760});
            GoalWeekTable::Config table;
            table.view = sampleWeek(en);
            // Shows the fourth row in its editing state. Index 3 below is that same row, so the id
            // and the index must change together if the sample rows do.
            table.editingId = "w4";
            table.editingText = QString::fromStdString(table.view.items[3].goal.title);
            auto* weekTable = w.add(new GoalWeekTable(l10n, table));
            // The fields are filled by position, so a change in the order of Config's members has
            // to be followed here.
            GoalUpstreamPanel::Config panel{GoalKind::monthly,
                                            l10n.pick("未完成月目标", "Open monthly goals"),
                                            l10n.pick("点击或拖拽添加到当前周期", "Click or drag to add to this period"),
                                            l10n.pick("暂无未完成目标", "No open goals"),
                                            {goal("m1", l10n.pick("读完两本书", "Read two books")),
                                             goal("m2", l10n.pick("存下一万元", "Save 10,000"))},
                                            {}, false, std::nullopt};
            auto* upstream = w.add(new GoalUpstreamPanel(panel));
            upstream->setFixedWidth(300);
            w.show();
            // Grabbing waits until the X server has exposed the window and pending layout has
            // settled. A failed assertion ends the test, so later modes are not drawn.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            settle();
            ASSERT_TRUE(weekTable->grab().save(out + "/week-table" + suffix));
            ASSERT_TRUE(upstream->grab().save(out + "/upstream" + suffix));

            ScriptedDialogs dialogs;
            GoalRow existing = goal("g1", l10n.pick("成为作家", "Become a writer"), "custom:Writing");
            existing.kind = GoalKind::yearly;
            // The year 2025 in UTC, from its first to its last millisecond, as fits a yearly goal.
            existing.periodStart = 1735689600000;
            existing.periodEnd = 1767225599999;
            existing.note = l10n.pick("每天写 500 字", "500 words a day").toStdString();
            // A fixed day is handed in, so the dialog does not depend on the date of the run.
            GoalFormDialog form(dialogs, w.body, {.existing = existing}, QDate(2025, 3, 5));
            shootDialog(form, out + "/goal-form" + suffix);
            // With a start but no end, the picture shows one filled and one open date.
            GoalPeriodDialog period(dialogs, w.body, 1735689600000, std::nullopt, GoalDayZone::utc, QDate(2025, 3, 5));
            shootDialog(period, out + "/goal-period" + suffix);
            GoalSplitDialog split(w.body, GoalHorizon::near_, l10n.pick("一年内出版一本书", "Publish a book within a year"));
            // Fills the first title so that the picture shows typed text; the lookup relies on the
            // dialog creating a row with this name at once.
            split.findChild<QLineEdit*>("goal-split-title-0")->setText(l10n.pick("写完初稿", "Finish the draft"));
            shootDialog(split, out + "/goal-split" + suffix);
            // Uses the application's own request for deleting a goal, so the picture shows its
            // real wording in the current language.
            ConfirmDialog confirm(w.body, goalDeleteConfirmRequest(l10n));
            shootDialog(confirm, out + "/goal-delete" + suffix);
        }
}
