/*
 * Checks that goal providers stay in step with the database and the calendar. The tests write
 * through a second set of repositories on the same database, then read the container's providers
 * to see that table changes reach them without a manual refresh. The current week moves on when
 * the clock is advanced and the day timer is fired.
 */
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/tests/StateFixture.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

std::vector<std::string> titlesOf(const std::vector<GoalRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title);
    return out;
}

// Takes the titles in the view's order, so comparisons also check the sorting.
std::vector<std::string> titlesOf(const GoalWeekView& view) {
    std::vector<std::string> out;
    for (const auto& item : view.items) out.push_back(item.goal.title);
    return out;
}

// A container on a database, with today on a timer that fires when the test says so.
class GoalProvidersTest : public ::testing::Test {
protected:
    // The order of these members matters: the database file lies in dir, and the container borrows
    // the database, so it must be destroyed before db.
    test::TempDir dir;
    test::FakeClock clock{test::localMillis(2025, 6, 8, 23, 59)}; // Sunday of ISO week 23
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    ProviderContainer c;
    test::FakeDayTimer* timer = nullptr;

    void SetUp() override {
        c.override(databaseProvider, db.get());
        auto fake = std::make_unique<test::FakeDayTimer>();
        // The raw pointer is taken before the fake moves into TodaySource, which owns it from then
        // on; it stays usable as long as that source lives.
        timer = fake.get();
        c.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(fake)));
    }
};

} // namespace

TEST_F(GoalProvidersTest, TheWeekViewFollowsTheTablesAndMovesOnAtMonday) {
    auto store = c.read(goalStoreProvider);
    EXPECT_EQ(c.read(goalStoreProvider), store);
    const GoalPeriod w23 = c.read(goalCurrentWeekProvider);
    EXPECT_EQ(w23.label(), "2025-W23");
    // Monday 2 June 2025, 00:00 UTC. The end is seven days later less one millisecond:
    // 1748822400000 + 604800000 - 1.
    EXPECT_EQ(w23.startMillis(), 1748822400000);
    EXPECT_EQ(w23.endMillis(), 1749427199999);
    const std::string goal = store->createGoal(GoalKind::weekly, "This week", {.periodStart = w23.startMillis()});
    // Stored from the start but absent from the view until the week changes, when it must replace
    // the first goal.
    store->createGoal(GoalKind::weekly, "Next week", {.periodStart = GoalPeriod::week(2025, 24).startMillis()});

    int changes = 0;
    c.listen(goalWeekViewProvider, &c, [&] { ++changes; });
    EXPECT_EQ(titlesOf(c.read(goalWeekViewProvider).value()), std::vector<std::string>{"This week"});

    // A plan item of the week and its link, written elsewhere, reach the statistics.
    ZenPlotRepositories other(*db, std::string("dev-b"));
    // 5 June 2025 is the Thursday of week 23, so the linked item counts for the current week.
    const std::string item = other.planItem.create("2025-06-05", "Run");
    GoalStore(other).link(goal, GoalTargetType::planItem, item, GoalRelation::tracks);
    EXPECT_EQ(c.read(goalWeekViewProvider).value().items.at(0).stats.planned, 1);
    other.planItem.setStatus(item, PlanStatus::done);
    EXPECT_EQ(c.read(goalWeekViewProvider).value().items.at(0).stats.done, 1);
    const int beforeMidnight = changes;
    // A lower bound, since one write may notify more than once.
    EXPECT_GE(beforeMidnight, 2);

    // One minute takes 23:59 on Sunday to Monday 00:00. The clock gives the new date, and firing
    // the timer makes the providers look at it.
    clock.advanceMillis(60'000);
    timer->fire();
    EXPECT_EQ(c.read(goalCurrentWeekProvider).label(), "2025-W24");
    EXPECT_GT(changes, beforeMidnight);
    EXPECT_EQ(titlesOf(c.read(goalWeekViewProvider).value()), std::vector<std::string>{"Next week"});
}

TEST_F(GoalProvidersTest, OpenGoalListsFollowTheGoalTable) {
    // Listening keeps these lists active while other code writes; the callbacks can be empty
    // because the test reads the values itself.
    c.listen(monthOpenGoalsProvider, &c, [] {});
    c.listen(weekOpenGoalsProvider, &c, [] {});
    EXPECT_TRUE(c.read(monthOpenGoalsProvider).value().empty());

    ZenPlotRepositories other(*db, std::string("dev-b"));
    GoalStore elsewhere(other);
    const std::string kept = elsewhere.createGoal(GoalKind::monthly, "Cancelled");
    clock.advanceMillis(1); // lists are oldest first
    const std::string done = elsewhere.createGoal(GoalKind::monthly, "Done");
    elsewhere.createGoal(GoalKind::yearly, "Year");
    EXPECT_EQ(titlesOf(c.read(monthOpenGoalsProvider).value()), (std::vector<std::string>{"Cancelled", "Done"}));
    EXPECT_EQ(titlesOf(c.read(yearOpenGoalsProvider).value()), std::vector<std::string>{"Year"});

    elsewhere.updateGoal(done, {.status = GoalStatus::done});
    // Cancelling does not take a goal off the open list; being done does.
    elsewhere.updateGoal(kept, {.status = GoalStatus::cancelled});
    EXPECT_EQ(titlesOf(c.read(monthOpenGoalsProvider).value()), std::vector<std::string>{"Cancelled"});

    // Drafts saved through the container's saver are open goals of their kind.
    const GoalPeriod week = c.read(goalCurrentWeekProvider);
    // The saver takes a list of drafts and returns how many it stored, here one.
    const int saved = c.read(goalDraftSaverProvider)({{.kind = GoalKind::weekly,
                                                       .title = "Draft",
                                                       .periodStart = week.startMillis(),
                                                       .periodEnd = week.endMillis(),
                                                       .parentId = kept,
                                                       .sourceId = kept}});
    EXPECT_EQ(saved, 1);
    const auto drafts = c.read(weekOpenGoalsProvider).value();
    ASSERT_EQ(titlesOf(drafts), std::vector<std::string>{"Draft"});
    // The saver sets the draft status itself, and the open list counts such goals as open.
    EXPECT_EQ(drafts[0].status, GoalStatus::draft);
}
