/*
 * Drives the week, month and year tab states and the form mapping against a real database, without
 * any widgets. GoalsFixture sets the clock to Wednesday 4 June 2025 in Shanghai, and the tests
 * check results both through a state's own data and through rows read back from the store. The
 * week tests read their view straight after an action, whereas the month and year tests call
 * settle() first, because those states load on the event loop. Refused actions are proved by an
 * unchanged count of oplog rows, and failed ones by triggers that abort writes to goals.
 */
#include "apps/desktop/src/state/GoalsTabState.h"
#include "apps/desktop/tests/GoalsTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zp;
using namespace zp::test;

namespace {

constexpr std::int64_t kWeekStart = 1748822400000; // 2025-06-02 00:00 UTC
constexpr std::int64_t kWeekEnd = 1749427199999;
constexpr std::int64_t kJuneStart = 1748736000000; // 2025-06-01 00:00 UTC
constexpr std::int64_t kYearStart = 1735689600000; // 2025-01-01 00:00 UTC
// Last millisecond of 2025-12-31 in UTC.
constexpr std::int64_t kYearEnd = 1767225599999;

// Fills a form with the goal's own texts so that a test can change one field and leave the others
// as they were. A missing note or keyword becomes blank, which the mapping reads as "clear it".
// Category, domain, horizon and dates are not copied.
GoalFormResult formOf(const GoalRow& goal) {
    GoalFormResult r;
    r.title = QString::fromStdString(goal.title);
    r.note = QString::fromStdString(goal.note.value_or(""));
    r.keywords = QString::fromStdString(goal.keywords.value_or(""));
    return r;
}

QDateTime utc(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()); }

} // namespace

TEST(GoalsFormMapping, BlanksClearAndAnUntouchedPresetKeepsNoHorizon) {
    GoalRow bare;
    bare.title = "Run";
    GoalFormResult r;
    r.title = "  Run far ";
    r.note = "  ";
    r.keywords = " daily ";
    r.domain = "career";
    r.horizon = GoalHorizon::ultimate;
    // Texts are trimmed, and a blank note goes into the clear set instead of being written as an
    // empty string. The missing dates differ: due date and period end are cleared, while a missing
    // period start is left out of both the values and the clear set. The form's horizon is dropped
    // because the goal had none.
    GoalUpdate u = goalUpdateFromForm(bare, r);
    EXPECT_EQ(u.title, "Run far");
    EXPECT_EQ(u.note, std::nullopt);
    EXPECT_EQ(u.keywords, "daily");
    EXPECT_EQ(u.domain, "career");
    EXPECT_EQ(u.horizon, std::nullopt);
    EXPECT_EQ(u.periodStart, std::nullopt);
    EXPECT_EQ(u.clear, (std::set<GoalField>{GoalField::note, GoalField::dueDate, GoalField::periodEnd}));

    // A category wins over the domain; a goal that had a horizon gets the form's.
    bare.horizon = GoalHorizon::mid;
    r.category = QStringLiteral(" health ");
    r.periodStart = utc(2025, 6, 2);
    r.periodEnd = utc(2025, 6, 8);
    // Now that the form has a period end, periodEnd leaves the clear set; the due date is still
    // missing and is still cleared.
    u = goalUpdateFromForm(bare, r);
    EXPECT_EQ(u.domain, "health");
    EXPECT_EQ(u.horizon, GoalHorizon::ultimate);
    EXPECT_EQ(u.periodStart, kWeekStart);
    EXPECT_EQ(u.clear, (std::set<GoalField>{GoalField::note, GoalField::dueDate}));
}

TEST(GoalsFormMapping, DateTextIsTheUtcDay) {
    EXPECT_EQ(goalDateText(std::nullopt), "—");
    EXPECT_EQ(goalDateText(kYearStart), "2025-01-01");
    // Eight hours east of UTC this instant is already 2026-01-01, so a local reading would show
    // the wrong year.
    EXPECT_EQ(goalDateText(kYearEnd), "2025-12-31");
    EXPECT_EQ(goalDateText(0), "1970-01-01");
}

TEST(GoalsWeekStateTest, TypedGoalsAndTheirGuards) {
    GoalsFixture f;
    GoalsWeekState state(f.container);
    // A blank input is refused before the store is touched, so the oplog stays empty.
    EXPECT_FALSE(state.submitInput("   "));
    EXPECT_EQ(f.writes(), 0);

    EXPECT_TRUE(state.submitInput(" Run "));
    const auto items = state.view().value().items;
    ASSERT_EQ(items.size(), 1u);
    const GoalRow& made = items[0].goal;
    EXPECT_EQ(made.title, "Run");
    EXPECT_EQ(made.kind, GoalKind::weekly);
    EXPECT_EQ(made.status, GoalStatus::active);
    // The bounds are the UTC midnights of the Shanghai week's dates: Monday 2 June at 00:00 UTC,
    // not Shanghai's own midnight eight hours earlier.
    EXPECT_EQ(made.periodStart, kWeekStart);
    EXPECT_EQ(made.periodEnd, kWeekEnd);
    EXPECT_FALSE(state.busy());

    f.failGoalWrites();
    EXPECT_FALSE(state.submitInput("Swim"));
    EXPECT_TRUE(state.failed());
    // A failed write must leave the old list readable and busy() off, or the tab would stay
    // blocked.
    EXPECT_EQ(state.view().value().items.size(), 1u);
    EXPECT_FALSE(state.busy());
}

TEST(GoalsWeekStateTest, MonthlyGoalIsAddedOncePerPageInstance) {
    GoalsFixture f;
    const std::string monthly =
        f.goal(GoalKind::monthly, "Fitness", {.note = "three times", .domain = "health", .periodStart = kJuneStart});
    const GoalRow source = f.row(monthly);
    {
        GoalsWeekState state(f.container);
        state.addFromMonthly(source);
        auto items = state.view().value().items;
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].goal.status, GoalStatus::draft);
        EXPECT_EQ(items[0].goal.title, "Fitness");
        EXPECT_EQ(items[0].goal.domain, "health");
        EXPECT_EQ(items[0].goal.note, "three times");
        ASSERT_TRUE(items[0].servedGoal);
        EXPECT_EQ(items[0].servedGoal->id, monthly);

        // The second add is refused while the first weekly goal still exists, and the one after
        // the delete is refused too: the state remembers the source, so a deleted goal does not
        // come back within the same page instance.
        state.addFromMonthly(source);
        EXPECT_EQ(state.view().value().items.size(), 1u);
        state.deleteGoal(items[0].goal);
        EXPECT_TRUE(state.view().value().items.empty());
        state.addFromMonthly(source);
        EXPECT_TRUE(state.view().value().items.empty());
    }
    // The memory belongs to the instance. With the earlier weekly goal deleted, nothing serves the
    // monthly one, so a new state may add it.
    GoalsWeekState again(f.container);
    again.addFromMonthly(source);
    EXPECT_EQ(again.view().value().items.size(), 1u);
    // Already served this week: a new page instance refuses it too.
    GoalsWeekState third(f.container);
    third.addFromMonthly(source);
    EXPECT_EQ(third.view().value().items.size(), 1u);
}

TEST(GoalsWeekStateTest, AFailedDraftCanBeTriedAgain) {
    GoalsFixture f;
    const GoalRow source = f.row(f.goal(GoalKind::monthly, "Fitness", {.periodStart = kJuneStart}));
    GoalsWeekState state(f.container);
    f.failGoalWrites();
    state.addFromMonthly(source);
    EXPECT_TRUE(state.failed());
    // Removes the two triggers that failGoalWrites() made. The retry must then succeed, which
    // means a failed add may not mark its source as already added; it also resets failed().
    f.db->executeScript("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
    state.addFromMonthly(source);
    EXPECT_FALSE(state.failed());
    EXPECT_EQ(state.view().value().items.size(), 1u);
}

TEST(GoalsWeekStateTest, ToggleAndFormSave) {
    GoalsFixture f;
    const std::string id = f.goal(GoalKind::weekly, "Run", {.periodStart = kWeekStart, .status = GoalStatus::draft});
    f.store().updateGoal(id, {.note = "slowly"});
    GoalsWeekState state(f.container);
    // Draft and cancelled both turn to done, but done turns to active, so toggling a draft twice
    // does not return it to draft.
    const struct {
        GoalStatus from, to;
    } toggles[] = {{GoalStatus::draft, GoalStatus::done},
                   {GoalStatus::done, GoalStatus::active},
                   {GoalStatus::cancelled, GoalStatus::done}};
    for (const auto& t : toggles) {
        f.store().updateGoal(id, {.status = t.from});
        // The row is read again each round so that toggleDone gets the status just written, not an
        // older copy.
        state.toggleDone(f.row(id));
        EXPECT_EQ(f.row(id).status, t.to);
    }

    GoalFormResult r = formOf(f.row(id));
    r.note = "";
    // Saving a blank note empties the stored "slowly", and a goal without a horizon must still
    // have none afterwards.
    state.saveForm(f.row(id), r);
    EXPECT_EQ(f.row(id).note, std::nullopt);
    EXPECT_EQ(f.row(id).horizon, std::nullopt);
    EXPECT_FALSE(state.failed());
}

TEST(GoalsWeekStateTest, TitleEditWritesOnlyARealChange) {
    GoalsFixture f;
    const std::string id = f.goal(GoalKind::weekly, "Run", {.periodStart = kWeekStart});
    GoalsWeekState state(f.container);
    // Taken after the goal is made, so that only writes from the edits below can change the count.
    const auto before = f.writes();
    // The same title, a blank one and the same title with spaces around it: each closes the editor
    // without a write.
    for (const QString& text : {QStringLiteral("Run"), QStringLiteral("  "), QStringLiteral(" Run ")}) {
        state.startTitleEdit(f.row(id));
        EXPECT_EQ(state.editingText(), "Run");
        state.submitTitleEdit(f.row(id), text);
        EXPECT_EQ(state.editingId(), std::nullopt);
    }
    state.startTitleEdit(f.row(id));
    state.cancelTitleEdit();
    state.submitTitleEdit(f.row(id), "Walk"); // no edit open any more
    EXPECT_EQ(f.writes(), before);

    state.startTitleEdit(f.row(id));
    state.submitTitleEdit(f.row(id), " Walk ");
    EXPECT_EQ(f.row(id).title, "Walk");
}

TEST(GoalsMonthStateTest, LoadsOnTheEventLoopAndKeepsDataWhileReloading) {
    GoalsFixture f;
    GoalsMonthState state(f.container);
    // The constructor only starts the load; until the event loop runs there is neither a value nor
    // a previous one.
    EXPECT_TRUE(state.data().isLoading());
    EXPECT_FALSE(state.data().valueOrPrevious());
    settle();
    ASSERT_TRUE(state.data().hasData());
    EXPECT_TRUE(state.data().value().view.goals.empty());

    EXPECT_TRUE(state.submitInput("Read"));
    // The goal is already stored here, but the reload is still pending, so the previous value is
    // the empty list from before the write.
    EXPECT_TRUE(state.data().isLoading());
    ASSERT_TRUE(state.data().valueOrPrevious());
    EXPECT_TRUE(state.data().valueOrPrevious()->view.goals.empty());
    settle();
    const auto goals = state.data().value().view.goals;
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].kind, GoalKind::monthly);
    EXPECT_EQ(goals[0].periodStart, kJuneStart);
    EXPECT_EQ(goals[0].status, GoalStatus::active);

    // A failed write reloads nothing.
    f.failGoalWrites();
    state.toggleDone(goals[0]);
    EXPECT_TRUE(state.failed());
    // hasData() right after the call, without settle(), shows that no reload was started.
    EXPECT_TRUE(state.data().hasData());
}

TEST(GoalsMonthStateTest, ALoadOvertakenByANewerOneIsDropped) {
    GoalsFixture f;
    GoalsMonthState state(f.container);
    int changes = 0;
    QObject::connect(&state, &GoalsTabState::changed, [&] { ++changes; });
    state.submitInput("One");
    state.submitInput("Two");
    // By now three loads have been asked for: by the constructor, "One" and "Two". Resetting the
    // counter drops the signals sent so far, so the single change below is the newest load
    // arriving with both goals.
    changes = 0;
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.data().value().view.goals.size(), 2u);
}

TEST(GoalsMonthStateTest, YearlyGoalIsAddedOnceAndNeverWhenAlreadyServed) {
    GoalsFixture f;
    const std::string yearly = f.goal(GoalKind::yearly, "Health", {.note = "care", .domain = "health",
                                                                   .periodStart = kYearStart});
    const GoalRow source = f.row(yearly);
    {
        GoalsMonthState state(f.container);
        settle();
        state.addFromYearly(source);
        settle();
        const auto goals = state.data().value().view.goals;
        ASSERT_EQ(goals.size(), 1u);
        EXPECT_EQ(goals[0].status, GoalStatus::draft);
        EXPECT_EQ(goals[0].title, "Health");
        EXPECT_EQ(goals[0].domain, "health");
        EXPECT_EQ(goals[0].note, "care");
        EXPECT_EQ(titlesOf(f.store().servedGoals(goals[0].id)), std::vector<std::string>{"Health"});
        state.deleteGoal(goals[0]);
        settle();
        // As on the week tab, the deleted draft is not added a second time by the same instance.
        state.addFromYearly(source);
        settle();
        EXPECT_TRUE(state.data().value().view.goals.empty());
    }
    f.goal(GoalKind::monthly, "Gym", {.periodStart = kJuneStart});
    GoalsMonthState other(f.container);
    settle();
    // "Gym" is the one monthly goal left, since the draft made from "Health" was deleted above.
    const std::string served = other.data().value().view.goals.at(0).id;
    // Linked straight in the store, so the state does not know of it until its next load.
    f.store().link(served, GoalTargetType::goal, yearly, GoalRelation::serves);
    other.submitInput("reload"); // the served lists are read again
    settle();
    // Counted after the reload's own write. This instance has not added the source before, so the
    // refusal below can come only from the served lists.
    const auto before = f.writes();
    other.addFromYearly(source);
    EXPECT_EQ(f.writes(), before);
}

TEST(GoalsYearStateTest, ListsGoalsStartingInTheYear) {
    GoalsFixture f;
    // The start alone decides. This goal starts on 2 January and has no end, and "Long" runs a
    // year past 2025, yet both are listed; "Last year" starts on 31 December 2024 and is left out
    // although it covers all of 2025.
    f.goal(GoalKind::yearly, "Open ended", {.periodStart = kYearStart + 86400000});
    f.goal(GoalKind::yearly, "Long", {.periodStart = kYearStart, .periodEnd = kYearEnd + 365LL * 86400000});
    f.goal(GoalKind::yearly, "Last year", {.periodStart = kYearStart - 86400000, .periodEnd = kYearEnd});
    GoalsYearState state(f.container);
    settle();
    // Which goals, not their order: the two are made within one millisecond.
    auto titles = titlesOf(state.goals().value());
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Long", "Open ended"}));
}

TEST(GoalsYearStateTest, CreateAndPeriodChanges) {
    GoalsFixture f;
    GoalsYearState state(f.container);
    settle();
    GoalFormResult blank;
    blank.title = "  ";
    state.createFromForm(blank);
    EXPECT_EQ(f.writes(), 0);

    GoalFormResult r;
    r.title = " Save ";
    r.category = QStringLiteral("wealth");
    state.createFromForm(r);
    settle();
    const GoalRow made = state.goals().value().at(0);
    EXPECT_EQ(made.title, "Save");
    EXPECT_EQ(made.domain, "wealth");
    // The form gave no dates, so the new goal gets the bounds of the current year.
    EXPECT_EQ(made.periodStart, kYearStart);
    EXPECT_EQ(made.periodEnd, kYearEnd);
    EXPECT_EQ(made.status, GoalStatus::active);

    // The year tab leaves a goal alone when the form returns a blank title.
    const auto before = f.writes();
    state.saveForm(made, blank);
    EXPECT_EQ(f.writes(), before);

    // An empty end in the period clears the stored one instead of leaving it alone.
    state.savePeriod(made, {kYearStart, std::nullopt});
    settle();
    EXPECT_EQ(f.row(made.id).periodEnd, std::nullopt);
    // A start of 0 is stored as 1970-01-01, not taken as missing, and the goal then drops out of
    // the 2025 list.
    state.savePeriod(made, {0, std::nullopt});
    settle();
    EXPECT_EQ(f.row(made.id).periodStart, 0);
    EXPECT_TRUE(state.goals().value().empty());
}
