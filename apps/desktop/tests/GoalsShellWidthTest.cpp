// The goal screens in the shell's real layout at 1440 x 900: nav rail, paper and tool rail.
#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/features/blueprint/GoalsBlueprintPage.h"
#include "apps/desktop/src/features/goals/GoalWeekTable.h"
#include "apps/desktop/tests/GoalsTestSupport.h"
#include "apps/desktop/tests/ShellTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

TEST(GoalsShellWidth, TheFacetRailAndTheWeekGoalColumnFitBesideBothRails) {
    GoalsFixture f;
    constexpr std::int64_t weekStart = 1748822400000;  // 2025-06-02
    const std::string id = f.goal(GoalKind::weekly, "Finish the quarterly report draft", {.periodStart = weekStart});
    FakeWindowControls controls;
    ZenPlotApp app(f.container, AppLanguage::en, 1.0, controls, [](AppLanguage) {});
    app.resize(1440, 900);
    app.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    settle();

    app.host()->go("blueprint");
    settle();
    auto* blueprint = app.findChild<GoalsBlueprintPage*>();
    ASSERT_NE(blueprint, nullptr);
    EXPECT_TRUE(blueprint->facetRail()->isVisibleTo(&app)) << blueprint->width();

    app.host()->go("goals");
    settle();
    GoalWeekTable* table = nullptr;
    for (auto* t : app.findChildren<GoalWeekTable*>())
        if (t->isVisibleTo(&app)) table = t;
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->columns().goal);
    // Room for a few words a line, and the completion line's first word whole.
    const QString titleKey = QStringLiteral("goal-week-title-") + QString::fromStdString(id);
    const QString completionKey = QStringLiteral("goal-week-completion-") + QString::fromStdString(id);
    // Was about 60 on the paper's 770 limit: a word a line.
    EXPECT_GE(*table->columns().goal, 130) << table->width();
    EXPECT_LE(table->rectOf(titleKey).height(), 3 * QFontMetrics(table->font()).height() + 12);
    EXPECT_GE(table->rectOf(completionKey).width(),
              QFontMetrics(table->font()).horizontalAdvance(QStringLiteral("Completion 100%")));
}
