// Screenshots of the goals page's three tabs and of the open weekly goals rail panel in both
// languages and both brightnesses, drawn by a real X server (Xvfb) into the build folder for
// people to look at; nothing is compared.
#include "apps/desktop/src/features/goals/GoalsPage.h"
#include "apps/desktop/src/features/goals/WeekGoalRailPanel.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/GoalsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The parent test hands this name to expectScreenshots and the child reads its output folder from
// it, so both sides have to use the same constant.
const char* const kShotDirVariable = "ZENPLOT_GOALS_PAGE_SHOT_DIR";
// These stems must match what the child saves: "goals-" plus the tab key for the page, and
// "rail-week-goals" for the panel.
const char* const kShots[] = {"goals-week", "goals-month", "goals-year", "rail-week-goals"};

// UTC milliseconds for Monday 2025-06-02, 2025-06-01, 2025-01-01 and the last millisecond of 2025.
// The fixture's clock, 4 June 2025, lies inside that week, month and year.
constexpr std::int64_t kWeekStart = 1748822400000;
constexpr std::int64_t kJuneStart = 1748736000000;
constexpr std::int64_t kYearStart = 1735689600000;
constexpr std::int64_t kYearEnd = 1767225599999;

// Writes one set of goals in the chosen language and links them into a chain: the weekly run
// serves the monthly running goal, which serves the yearly health goal. Each link needs both ids,
// so the goals are created from the year down.
void seed(GoalsFixture& f, bool en) {
    auto t = [en](const char* zh, const char* english) { return en ? std::string(english) : std::string(zh); };
    GoalStore& s = f.store();
    const std::string health = s.createGoal(GoalKind::yearly, t("身体健康", "Stay healthy"),
                                            {.keywords = t("每周运动三次", "Exercise three times a week"),
                                             .domain = "health", .periodStart = kYearStart, .periodEnd = kYearEnd});
    // 31 days after 1 January is a start on 1 February; no end is set.
    s.createGoal(GoalKind::yearly, t("存下三万元", "Save 30,000"),
                 {.domain = "wealth", .periodStart = kYearStart + 31 * 86400000LL});
    s.createGoal(GoalKind::yearly, t("写完一本小说的初稿", "Finish the first draft of a novel"),
                 {.domain = "custom:Writing", .periodStart = kYearStart, .periodEnd = kYearEnd,
                  .status = GoalStatus::done});
    const std::string fitness = s.createGoal(GoalKind::monthly, t("每周跑步三次", "Run three times a week"),
                                             {.keywords = t("早上跑", "Run in the morning"), .domain = "health",
                                              .periodStart = kJuneStart});
    s.link(fitness, GoalTargetType::goal, health, GoalRelation::serves);
    s.createGoal(GoalKind::monthly, t("读完两本书", "Read two books"), {.domain = "learning", .periodStart = kJuneStart});
    // The end is inclusive: Monday plus seven days less one millisecond is Sunday 8 June,
    // 23:59:59.999 UTC.
    const std::string run =
        s.createGoal(GoalKind::weekly, t("周三晨跑五公里", "Run 5 km on Wednesday morning"),
                     {.domain = "health", .periodStart = kWeekStart, .periodEnd = kWeekStart + 7 * 86400000LL - 1});
    s.link(run, GoalTargetType::goal, fitness, GoalRelation::serves);
    s.createGoal(GoalKind::weekly, t("给父母打电话", "Call my parents"),
                 {.domain = "family", .periodStart = kWeekStart, .status = GoalStatus::done});
    // Starts one week earlier, on 2025-05-26, with neither a domain nor an end.
    s.createGoal(GoalKind::weekly, t("整理上周没做完的笔记和读书摘要，补齐遗漏的部分", "Tidy last week's notes and reading summaries and fill in what is missing"),
                 {.periodStart = kWeekStart - 7 * 86400000LL});
}

} // namespace

TEST(GoalsScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    // Four modes times four stems give sixteen names, such as goals-week-zh-light.png. The child's
    // suffix has to keep this order of language, then brightness.
    for (const char* mode : {"zh-light", "en-light", "zh-dark", "en-dark"})
        for (const char* kind : kShots)
            names << QString("%1-%2.png").arg(kind, mode);
    expectScreenshots("goals-page", kShotDirVariable, "1280x900x24", "GoalsScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(GoalsScreenshotChild, SavesTheTabsAndTheRailPanel) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    // Without the folder the paths below would start at the file system's root, so a run that did
    // not set the variable skips.
    if (out.isEmpty()) GTEST_SKIP() << "started by GoalsScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool dark : {false, true})
        for (bool en : {false, true}) {
            const AppLocalizations& l10n = en ? AppLocalizations::en() : AppLocalizations::zh();
            const QString suffix = QString("-%1-%2.png").arg(en ? "en" : "zh", dark ? "dark" : "light");
            // A new fixture for each round has its own database, so the goals of one language do
            // not pile up on those of the round before.
            GoalsFixture f;
            seed(f, en);
            ControlWindow w(l10n, dark, {820, 760});
            auto* page = w.add(new GoalsPage(f.container, w.body));
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            for (const char* tab : {"week", "month", "year"}) {
                page->selectTab(tab);
                // The month and year data arrive through the event loop, so a grab straight after
                // the switch could still show the loading state.
                settle();
                ASSERT_TRUE(w.body->grab().save(out + "/goals-" + tab + suffix));
            }

            ControlWindow rail(l10n, dark, {290, 300});
            auto* panel = rail.add(new WeekGoalRailPanel(f.container, rail.body));
            rail.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&rail.window));
            settle();
            ASSERT_TRUE(rail.body->grab().save(out + "/rail-week-goals" + suffix));
            Q_UNUSED(panel);
        }
}
