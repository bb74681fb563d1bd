/*
 * Drives the blueprint page against a fixture store and scripted dialogs, and checks both what is
 * written and what the page then shows. A test queues the answer of a dialog first, calls the
 * page's operation, and reads the result back through the store, the matrix rows or the status
 * lines. Store writes can be checked at once, but the matrix is filled by a load that arrives
 * later, so settle() comes before the matrix is read. The last tests hold the load back to look at
 * the page while it waits.
 */
#include "apps/desktop/src/features/blueprint/GoalPositionPanel.h"
#include "apps/desktop/src/features/blueprint/GoalsBlueprintPage.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/tests/GoalsTestSupport.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/GoalYearView.h"

#include <QAbstractButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Epoch milliseconds in UTC. The end is the year's last millisecond, start + 365 * 86400000 - 1,
// so a period includes its end.
constexpr std::int64_t kYearStart = 1735689600000;
constexpr std::int64_t kYearEnd = 1767225599999;

struct BlueprintPageTest : ::testing::Test {
    GoalsFixture f;
    ControlWindow window{AppLocalizations::en(), false, {1200, 900}};
    GoalsBlueprintPage* page = nullptr;

    // The load has arrived when this returns. A test that needs the page before that builds it by
    // hand instead.
    void open() {
        page = window.add(new GoalsBlueprintPage(f.container, window.body));
        window.show();
        settle();
    }
    // Goals created in one millisecond list in id order.
    std::string goal(GoalKind kind, const std::string& title, NewGoal fields = {}) {
        f.today.clock.advanceMillis(1);
        return f.goal(kind, title, fields);
    }
    // Reads the titles from the matrix rows, not from the store, so it sees only what has been
    // loaded. An empty list means the row exists without goals at that horizon; a missing row
    // gives "<no row>", so the two can't be confused.
    std::vector<std::string> cell(const char* domain, GoalHorizon h) {
        for (const auto& row : page->matrix()->rows())
            if (row.domain == QLatin1String(domain)) {
                auto it = row.goalsByHorizon.find(h);
                return it == row.goalsByHorizon.end() ? std::vector<std::string>{} : titlesOf(it->second);
            }
        return {"<no row>"};
    }
    // A line that is absent and one that is hidden both give an empty string, so comparing with
    // QString() means "not shown".
    QString status(const char* key) {
        auto* l = page->findChild<ShellLabel*>(QLatin1String(key));
        return l && l->isVisibleTo(page) ? l->text() : QString();
    }
    // Takes whatever is in the store apart from the parent and goals titled "P", without looking
    // at links. It therefore works only in a test that creates nothing else.
    std::vector<GoalRow> children(const std::string& parent) {
        std::vector<GoalRow> out;
        for (const auto& g : f.store().listGoals())
            if (g.id != parent && g.title != "P") out.push_back(g);
        return out;
    }
};

} // namespace

// Ten goals go in and four come out. A near_ goal shares the short_ cell, and this year's yearly
// goal joins them there without a horizon of its own. It was created before "near" but is listed
// after it, so the blueprint goals come first.
TEST_F(BlueprintPageTest, RowsPlaceGoalsByDomainAndHorizon) {
    goal(GoalKind::blueprint, "no domain", {.horizon = GoalHorizon::ultimate});
    goal(GoalKind::blueprint, "custom", {.domain = "custom:x", .horizon = GoalHorizon::ultimate});
    const auto lone = goal(GoalKind::blueprint, "no horizon", {.domain = "health"});
    goal(GoalKind::blueprint, "short", {.domain = "health", .horizon = GoalHorizon::short_});
    goal(GoalKind::yearly, "this year", {.domain = "health", .periodStart = kYearStart, .periodEnd = kYearEnd});
    goal(GoalKind::blueprint, "near", {.domain = "health", .horizon = GoalHorizon::near_});
    // The year before has 366 days, so this period ends one millisecond before the current year
    // starts and must stay out of the matrix.
    goal(GoalKind::yearly, "last year",
           {.domain = "health", .periodStart = kYearStart - 366LL * 86400000, .periodEnd = kYearStart - 1});
    goal(GoalKind::brand, "brand");
    const auto child = goal(GoalKind::blueprint, "child of lone", {.domain = "custom:x"});
    // Serving a goal in another domain does not bring the child into the matrix: it has no
    // horizon, and neither has the goal it serves.
    f.store().link(child, GoalTargetType::goal, lone, GoalRelation::serves);
    goal(GoalKind::blueprint, "ultimate", {.domain = "career", .horizon = GoalHorizon::ultimate});
    open();

    EXPECT_EQ(cell("health", GoalHorizon::short_), (std::vector<std::string>{"short", "near", "this year"}));
    EXPECT_EQ(cell("career", GoalHorizon::ultimate), std::vector<std::string>{"ultimate"});
    // Counting over the whole matrix also catches a goal placed in a cell that this test does not
    // name.
    std::size_t shown = 0;
    for (const auto& row : page->matrix()->rows())
        for (const auto& [h, goals] : row.goalsByHorizon) shown += goals.size();
    EXPECT_EQ(shown, 4u);

    // Rows do not depend on goals: only health and career have some here, yet six rows are
    // present.
    ASSERT_EQ(page->matrix()->rows().size(), 6u);
    EXPECT_EQ(page->matrix()->rows()[0].domain, QStringLiteral("career"));
}

TEST_F(BlueprintPageTest, GoalOperationsWriteThroughTheStore) {
    open();
    // The title is trimmed before it is stored, and the goal starts without a period, which is
    // stored as a start of 0.
    page->createGoalInline("health", GoalHorizon::short_, "  Swim ");
    settle();
    EXPECT_EQ(status("goal-blueprint-goal-saved"), QStringLiteral("Goal saved"));
    EXPECT_EQ(cell("health", GoalHorizon::short_), std::vector<std::string>{"Swim"});
    GoalRow g = f.store().listGoals().front();
    EXPECT_EQ(g.horizon, GoalHorizon::short_);
    EXPECT_EQ(g.periodStart, 0);

    // Titles are compared after trimming, so " Swim  " is no change, and a blank title is dropped.
    // Neither may cost a write.
    const auto before = f.writes();
    page->renameGoal(g, " Swim  ");
    page->renameGoal(g, "   ");
    EXPECT_EQ(f.writes(), before);

    // Un-ticking a draft that was ticked gives active.
    f.store().updateGoal(g.id, {.status = GoalStatus::draft});
    page->toggleGoalDone(f.row(g.id), true);
    page->toggleGoalDone(f.row(g.id), false);
    EXPECT_EQ(f.row(g.id).status, GoalStatus::active);

    // The period dialog works in local days here, unlike the one on the year page, which uses UTC.
    f.dialogs.goalPeriods.push_back(GoalPeriodResult{kYearStart, kYearEnd});
    page->editGoalPeriod(f.row(g.id));
    EXPECT_EQ(f.dialogs.goalPeriodRequests.back().zone, GoalDayZone::local);
    EXPECT_EQ(f.row(g.id).periodEnd, kYearEnd);
    // A start of 0 with no end is the dialog's way to clear the period, and both fields have to be
    // overwritten.
    f.dialogs.goalPeriods.push_back(GoalPeriodResult{0, std::nullopt});
    page->editGoalPeriod(f.row(g.id));
    EXPECT_EQ(f.row(g.id).periodStart, 0);
    EXPECT_EQ(f.row(g.id).periodEnd, std::nullopt);

    f.dialogs.goalDeleteConfirms.push_back(false);
    page->confirmDeleteGoal(f.row(g.id));
    EXPECT_TRUE(f.store().findGoal(g.id));
    f.dialogs.goalDeleteConfirms.push_back(true);
    page->confirmDeleteGoal(f.row(g.id));
    settle();
    EXPECT_FALSE(f.store().findGoal(g.id));
    EXPECT_EQ(status("goal-blueprint-goal-deleted"), QStringLiteral("Goal deleted"));
    // Saved and deleted take each other's place: once the goal is deleted, the earlier success
    // line is gone.
    EXPECT_EQ(status("goal-blueprint-goal-saved"), QString());
}

// The form returns a due date but no period. The due date becomes the period's end unless it is
// missing or lies before a start that is set; a start of 0 counts as unset and so blocks nothing.
// The due date itself is stored as given in all four cases.
TEST_F(BlueprintPageTest, FullEditWritesTheEndFromTheDueDate) {
    const struct {
        std::int64_t start;
        std::optional<std::int64_t> due;
        std::optional<std::int64_t> end;
    } cases[] = {
        {kYearStart, kYearStart - 1, kYearEnd},  // before the start: end kept
        {kYearStart, kYearStart, kYearStart},    // on the start
        {0, kYearStart - 1, kYearStart - 1},     // no start
        {kYearStart, std::nullopt, kYearEnd},    // no due date: end kept
    };
    open();
    for (const auto& c : cases) {
        const auto id = f.goal(GoalKind::blueprint, "G",
                               {.domain = "career", .horizon = GoalHorizon::mid, .periodStart = c.start, .periodEnd = kYearEnd});
        GoalFormResult r;
        r.title = " G2 ";
        r.domain = "career";
        r.horizon = GoalHorizon::mid;
        r.dueDate = c.due;
        f.dialogs.goalForms.push_back(r);
        page->openEditGoal(f.row(id));
        // The -1 only stands in for a missing due date in the failure message.
        EXPECT_EQ(f.row(id).periodEnd, c.end) << c.start << " " << c.due.value_or(-1);
        EXPECT_EQ(f.row(id).title, "G2");
        EXPECT_EQ(f.row(id).dueDate, c.due);
    }
}

// Children go one horizon nearer than their parent, here from ultimate to long_, inherit its
// domain and start as active. Each one gets a single serves link that points to the parent.
TEST_F(BlueprintPageTest, SplitWritesChildrenWithLinksInOrder) {
    open();
    const auto parent = f.goal(GoalKind::blueprint, "P", {.domain = "wealth", .horizon = GoalHorizon::ultimate});
    f.dialogs.goalSplits.push_back(GoalSplitResult{{"A", "B"}, GoalSplitTarget::blueprint});
    page->openSplit(f.row(parent));
    settle();
    auto kids = children(parent);
    ASSERT_EQ(kids.size(), 2u);
    auto titles = titlesOf(kids);
    std::sort(titles.begin(), titles.end()); // one millisecond: the store lists them by id
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B"}));
    for (const auto& k : kids) {
        EXPECT_EQ(k.horizon, GoalHorizon::long_);
        EXPECT_EQ(k.domain, "wealth");
        EXPECT_EQ(k.status, GoalStatus::active);
        const auto links = f.store().listLinks(k.id, GoalRelation::serves);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].targetId, parent);
    }
    EXPECT_EQ(status("goal-split-saved"), QStringLiteral("Split and saved to the matching table"));
    EXPECT_EQ(cell("wealth", GoalHorizon::long_).size(), 2u);

}

TEST_F(BlueprintPageTest, SplitIntoYearlyGoalsAndTodos) {
    open();
    // The parent has no horizon, which does not stop a split into yearly goals: these get the
    // current year as their period and no horizon either.
    const auto parent = f.goal(GoalKind::blueprint, "P", {.domain = "wealth"});
    f.dialogs.goalSplits.push_back(GoalSplitResult{{"Y"}, GoalSplitTarget::yearly});
    page->openSplit(f.row(parent));
    const auto yearly = f.store().listGoals({.kind = GoalKind::yearly});
    ASSERT_EQ(yearly.size(), 1u);
    EXPECT_EQ(yearly[0].periodStart, kYearStart);
    EXPECT_EQ(yearly[0].periodEnd, kYearEnd);
    EXPECT_EQ(yearly[0].horizon, std::nullopt);
    EXPECT_EQ(f.store().listLinks(yearly[0].id, GoalRelation::serves).size(), 1u);

    f.dialogs.goalSplits.push_back(GoalSplitResult{{"T1", "T2"}, GoalSplitTarget::todo});
    page->openSplit(f.row(parent));
    auto todos = f.container.read(repositoriesProvider)->todo.listOpen();
    ASSERT_EQ(todos.size(), 2u);
    const auto tracks = f.store().listLinks(parent, GoalRelation::tracks);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].targetType, GoalTargetType::todo);
}

TEST_F(BlueprintPageTest, FailedSplitLeavesNothingAndFailedWriteShowsTheLine) {
    open();
    const auto parent = f.goal(GoalKind::blueprint, "P", {.domain = "wealth", .horizon = GoalHorizon::long_});
    // Only the second title is refused, so A's insert has already gone through when B fails. An
    // empty list of children then proves that the split is undone as a whole.
    f.db->executeScript("CREATE TRIGGER refuse_b BEFORE INSERT ON goal WHEN NEW.title = 'B' "
                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.dialogs.goalSplits.push_back(GoalSplitResult{{"A", "B"}, GoalSplitTarget::blueprint});
    page->openSplit(f.row(parent));
    settle();
    EXPECT_TRUE(children(parent).empty());
    EXPECT_EQ(status("goal-split-failed"), QStringLiteral("Split failed, please retry"));

    // A failed write has a line of its own, so the split failure stays visible beside it.
    f.failGoalWrites();
    page->createGoalInline("health", GoalHorizon::mid, "X");
    EXPECT_EQ(status("goal-blueprint-goal-error"), QStringLiteral("Operation failed"));
    EXPECT_EQ(status("goal-split-failed"), QStringLiteral("Split failed, please retry"));
}

TEST_F(BlueprintPageTest, MatrixCallbacksReachThePage) {
    f.goal(GoalKind::blueprint, "Old", {.domain = "career", .horizon = GoalHorizon::ultimate});
    open();
    // A real click: its press outside closes the bubble that the window's first focus opened.
    auto* add = page->findChild<QAbstractButton*>(QStringLiteral("goal-blueprint-add-family-ultimate"));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    settle();
    // The editor exists only after the click on "+", and its name carries the row's domain and the
    // horizon.
    auto* e = page->findChild<QLineEdit*>(QStringLiteral("goal-blueprint-inline-create-family-ultimate"));
    ASSERT_TRUE(e);
    e->setText("Home");
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    EXPECT_EQ(cell("family", GoalHorizon::ultimate), std::vector<std::string>{"Home"});
    // The closed editor's focus does not wander on to a field of the positioning panel.
    auto* panel = page->findChild<GoalPositionPanel*>();
    EXPECT_FALSE(panel->tagsBubble());
    EXPECT_FALSE(panel->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(BlueprintPageTest, FacetRailNeedsTheFullWidth) {
    open();
    // 890 still shows the rail and 889 does not. Going down in width also checks that a rail
    // already shown is hidden again.
    for (int width : {980, 890, 889}) {
        page->setFixedWidth(width);
        settle();
        EXPECT_EQ(page->facetRail()->isVisibleTo(page), width >= 890) << width;
    }
}

TEST(BlueprintRegistryTest, TheBlueprintRouteShowsThePage) {
    GoalsFixture f;
    ControlWindow window(AppLocalizations::en());
    // The registry's factory returns an outer page that carries the route's name, with the
    // blueprint page somewhere inside it.
    const ShellPage page = shellPageFor("blueprint").factory({f.container, {}}, window.body);
    EXPECT_EQ(page.page->objectName(), "page-blueprint");
    EXPECT_TRUE(page.page->findChild<GoalsBlueprintPage*>());
}

// The page stays the same object and its labels have to change in place. The "+" button has no
// words, so it must come through unchanged.
TEST_F(BlueprintPageTest, LanguageChangeRelabelsBandRailAndMatrix) {
    open();
    window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(page->findChild<ShellLabel*>(QStringLiteral("blueprint-title"))->text(), QStringLiteral("蓝图"));
    EXPECT_EQ(page->findChild<QAbstractButton*>(QStringLiteral("goal-blueprint-add-career-ultimate"))->text(),
              QStringLiteral("+"));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("goal-blueprint-facet-rail")));
    EXPECT_EQ(page->findChild<ShellLabel*>(QStringLiteral("goal-position-heading"))->text(), QStringLiteral("个人定位"));
}

TEST_F(BlueprintPageTest, AnOlderLoadArrivingLateKeepsTheNewerData) {
    // The fake timers have to exist before the page is built, because the page's first load
    // already arrives through one.
    FakeUiTimers timers;
    // A load that is ready to arrive shows up as a timer armed with 0 ms; timers with another
    // delay are left out. The list is built anew on each call, since firing a timer changes it.
    auto arrivals = [&] {
        std::vector<FakeUiTimer*> out;
        for (auto* t : timers.armed())
            if (t->armed == std::chrono::milliseconds(0)) out.push_back(t);
        return out;
    };
    page = window.add(new GoalsBlueprintPage(f.container, window.body));
    window.show();
    ASSERT_EQ(arrivals().size(), 1u);
    arrivals()[0]->fire();
    EXPECT_TRUE(page->matrix()->isVisibleTo(page));

    // Two creates through the page leave two loads under way, with B written to the store in
    // between.
    page->createGoalInline("career", GoalHorizon::ultimate, "A");
    goal(GoalKind::blueprint, "B", {.domain = "career", .horizon = GoalHorizon::ultimate});
    page->createGoalInline("career", GoalHorizon::ultimate, "C");
    const auto pending = arrivals();
    ASSERT_EQ(pending.size(), 2u);
    // Until a load arrives the matrix keeps what it showed.
    EXPECT_TRUE(cell("career", GoalHorizon::ultimate).empty());
    // The arrivals are fired in reverse, so the load started by C comes first and the one started
    // by A comes late. The late one must not put an older list back.
    pending[1]->fire();
    pending[0]->fire();
    settle();
    auto titles = cell("career", GoalHorizon::ultimate);
    // The clock moves on before B but not before C, so those two share a millisecond and their
    // order depends on their ids.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(BlueprintPageTest, FirstVisitShowsTheBusyRingUntilTheLoadCompletes) {
    // Not through open(), which would let the load finish before the ring could be seen.
    page = window.add(new GoalsBlueprintPage(f.container, window.body));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("goal-blueprint-loading")));
    EXPECT_FALSE(page->matrix()->isVisibleTo(page));
    window.show();
    settle();
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("goal-blueprint-loading")));
    EXPECT_TRUE(page->matrix()->isVisibleTo(page));
}
