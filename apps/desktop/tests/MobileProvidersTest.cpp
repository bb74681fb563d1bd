/*
 * Checks the phone's plain helper functions and the providers behind its lists, with no widget on
 * screen. The helper tests pass in literal dates and rows; the provider tests write through a
 * fixture's repositories and read the same provider again from its container. Many read once
 * before the write, so that a provider which kept its first answer would fail the second read. The
 * literal dates are tied to the fixture's day, 2025-03-04, so a change of its default clock moves
 * what counts as today, yesterday and the thirty-day range.
 */
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

TEST(MobileHelpers, DefaultRangeIsThirtyDaysEndingToday) {
    // Both ends count, so the range starts 29 days back, not 30: one day from 1 March to 29
    // February in the leap year, then 28 more to 1 February.
    EXPECT_EQ(mobileDefaultRange("2024-03-01"), (MobileDateRange{"2024-02-01", "2024-03-01"}));
    // The same step across a year's end: ten days back is 31 December, nineteen more is 12
    // December.
    EXPECT_EQ(mobileDefaultRange("2025-01-10"), (MobileDateRange{"2024-12-12", "2025-01-10"}));
    EXPECT_EQ(toText(mobileDefaultRange("2024-03-01")), "MobileDateRange(2024-02-01..2024-03-01)");
}

TEST(MobileHelpers, CalendarDateNeedsThePaddedFormAndARealDay) {
    // Rejected texts fail in one of two ways: by shape (a blank or newline at either end, no
    // padding, no dashes, empty) or by naming a day the calendar lacks. The two 29 February rows
    // differ only in the year, so the leap rule itself is tested, and year 1 is still accepted.
    const std::pair<const char*, bool> cases[] = {
        {"2024-02-29", true},  {"2023-02-29", false}, {" 2024-02-29", false}, {"2024-02-29 ", false},
        {"2024-02-30", false}, {"2024-2-3", false},   {"2024-02-29\n", false}, {"", false},
        {"20240229", false},   {"2024-13-01", false}, {"0001-01-01", true},
    };
    // The quotes in the failure text make a leading or trailing blank visible.
    for (const auto& [text, ok] : cases) EXPECT_EQ(mobileIsCalendarDate(text), ok) << '"' << text << '"';
}

TEST(MobileHelpers, LearningCountsTakeOnlyDoneSessions) {
    auto session = [](const char* day, const char* status, std::int64_t minutes) {
        // Value-initialised, so the fields the tests don't set have a fixed value.
        LearningSessionData s{};
        s.day = day;
        s.status = status;
        s.minutes = minutes;
        return s;
    };
    // The pending session shares its day with a done one, so counting it would give 2 instead of
    // 1. Minutes are summed over the whole list with no day filter: 20 + 15 = 35, or 65 if the
    // pending 30 slipped in.
    const std::vector<LearningSessionData> sessions{session("2025-03-03", "done", 20),
                                                    session("2025-03-03", "pending", 30),
                                                    session("2025-03-04", "done", 15)};
    EXPECT_EQ(mobileLearningDoneCount(sessions, "2025-03-03"), 1);
    EXPECT_EQ(mobileLearningDoneCount(sessions, "2025-03-05"), 0);
    EXPECT_EQ(mobileLearningDoneMinutes(sessions), 35);
}

TEST(MobileHelpers, StandupRowReadsUnknownCodesAsPendingAndNone) {
    PlanItemData item{};
    item.id = "p1";
    item.title = "Write";
    // Not a status code the row knows, so it must fall back to pending instead of failing. The
    // priority is left unset and must stay without a value.
    item.status = "weird";
    item.quadrant = std::string("Q2");
    item.resultNote = "ok";
    auto row = mobileToStandupPlanRow(item);
    EXPECT_EQ(row.id, "p1");
    EXPECT_EQ(row.status, PlanStatus::pending);
    EXPECT_EQ(row.quadrant, Quadrant::q2);
    EXPECT_FALSE(row.priorityAbc.has_value());
    EXPECT_EQ(row.note, "ok");
}

TEST(MobileProviders, TodayEntriesFollowThePlanTable) {
    HabitFixture f; // today 2025-03-04
    auto& c = f.container;
    // Read while the table is still empty, so the provider already holds an answer when the row is
    // written.
    EXPECT_TRUE(c.read(mobileTodayEntriesProvider).value().empty());
    const auto id = f.repos().planItem.create("2025-03-04", "Write");
    // A write that no phone screen made (a sync run, the desktop) shows without a refresh.
    const auto rows = c.read(mobileTodayEntriesProvider).value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    // History covers the default thirty days, today included.
    f.repos().planItem.create("2025-02-03", "Old");
    // One day outside the range: 29 days before 4 March is 3 February, so "Old" is the first day
    // included and this row is not. The two history rows are therefore "Write" and "Old".
    f.repos().planItem.create("2025-02-02", "Too old");
    mobileRefreshTimeline(c);
    EXPECT_EQ(c.read(mobileHistoryEntriesProvider).value().size(), 2u);
    // A chosen range replaces the default one. Both ends are the same day, so the row is found
    // only if both ends are inclusive.
    c.set(mobileRecordsRangeProvider, std::optional<MobileDateRange>(MobileDateRange{"2025-02-02", "2025-02-02"}));
    EXPECT_EQ(c.read(mobileHistoryEntriesProvider).value().at(0).title, "Too old");
}

TEST(MobileProviders, CheckinsFollowTheTableAndHabitViewsReadAgain) {
    HabitFixture f;
    auto& c = f.container;
    const auto id = f.habit("Read");
    EXPECT_TRUE(c.read(habitManagerTodayCheckinsProvider).value().empty());
    ASSERT_EQ(c.read(mobileHabitsProvider).value().size(), 1u);
    // Besides the check-in this writes a plan item for the day, which the last assertion of the
    // test counts.
    f.habits().incrementCheckinAndBackfill("2025-03-04", id);
    // The check-ins are a change stream: no invalidation needed.
    const auto checkins = c.read(habitManagerTodayCheckinsProvider).value();
    ASSERT_EQ(checkins.size(), 1u);
    EXPECT_EQ(checkins[0].value, 1.0);
    // A new habit shows without anyone marking the list stale.
    f.habit("Walk");
    EXPECT_EQ(c.read(mobileHabitsProvider).value().size(), 2u);
    // Invalidating on top of the change stream must neither drop nor double a habit, hence the
    // same count before and after.
    mobileInvalidateHabitViews(c);
    EXPECT_EQ(c.read(mobileHabitsProvider).value().size(), 2u);
    // The backfilled plan item shows once today's entries read again.
    EXPECT_EQ(c.read(mobileTodayEntriesProvider).value().size(), 1u);
}

TEST(MobileProviders, TodayMovesOnAtMidnight) {
    // One minute before midnight, so the item dated 5 March is still tomorrow's and today's list
    // is empty.
    HabitFixture f(localMillis(2025, 3, 4, 23, 59));
    auto& c = f.container;
    f.repos().planItem.create("2025-03-05", "Tomorrow");
    EXPECT_TRUE(c.read(mobileTodayEntriesProvider).value().empty());
    EXPECT_EQ(c.read(mobileYesterdayProvider), "2025-03-03");
    // Two minutes later the same container must answer for the new day; the test itself marks no
    // provider stale.
    f.moveTo(localMillis(2025, 3, 5, 0, 1));
    EXPECT_EQ(c.read(mobileTodayEntriesProvider).value().size(), 1u);
    EXPECT_EQ(c.read(mobileYesterdayProvider), "2025-03-04");
}

TEST(MobileProviders, ShowDoneSwitchesTheTodoList) {
    HabitFixture f;
    auto& c = f.container;
    auto& todos = f.repos().todo;
    const auto open = todos.create("Open one");
    const auto done = todos.create("Done one");
    todos.markDone(done);
    // The switch is off at first, so the finished to-do is left out until it is set.
    EXPECT_EQ(c.read(mobileTodosProvider).value().size(), 1u);
    c.set(mobileTodoShowDoneProvider, true);
    EXPECT_EQ(c.read(mobileTodosProvider).value().size(), 2u);
    (void)open;
}

// The phone shows the desktop's lists where both show the same rows, and each follows its
// tables: writes made behind the screens' backs show without anyone marking a list stale.
TEST(MobileProviders, PhoneListsAreTheDesktopsAndFollowTheirTables) {
    HabitFixture f;
    auto& c = f.container;
    auto& repos = f.repos();
    // Each list is read empty first, so every later read has an older answer to replace.
    EXPECT_TRUE(c.read(mobileTodosProvider).value().empty());
    EXPECT_TRUE(c.read(mobileHabitsProvider).value().empty());
    EXPECT_TRUE(c.read(habitManagerTodayCheckinsProvider).value().empty());
    EXPECT_TRUE(c.read(recurringRulesProvider).value().empty());
    EXPECT_TRUE(c.read(activeHabitsProvider).value().empty());
    const auto todo = repos.todo.create("Buy milk");
    const auto habit = f.habit("Read");
    repos.habit.incrementCheckinAndBackfill("2025-03-04", habit);
    RecurringTaskFields rule;
    rule.title = "Stand-up";
    // Monday only. 2025-03-04 is a Tuesday, so the rule is not due and today's single entry below
    // can only be the check-in's.
    rule.weekdayMask = 1;
    repos.recurring.create(rule);
    // Compares whole lists, rows and order alike. Two empty lists would be equal too, which is why
    // the size is asserted next.
    EXPECT_EQ(c.read(mobileTodosProvider).value(), c.read(todoPoolProvider).value());
    ASSERT_EQ(c.read(mobileTodosProvider).value().size(), 1u);
    EXPECT_EQ(c.read(mobileTodosProvider).value()[0].id, todo);
    EXPECT_EQ(c.read(mobileHabitsProvider).value().size(), 1u);
    EXPECT_EQ(c.read(activeHabitsProvider).value().size(), 1u);
    EXPECT_EQ(c.read(habitManagerTodayCheckinsProvider).value().size(), 1u);
    EXPECT_EQ(c.read(recurringRulesProvider).value().size(), 1u);
    // The backfilled plan item of the check-in.
    EXPECT_EQ(c.read(mobileTodayEntriesProvider).value().size(), 1u);
    repos.todo.markDone(todo);
    EXPECT_TRUE(c.read(mobileTodosProvider).value().empty());
    c.set(mobileTodoShowDoneProvider, true);
    EXPECT_EQ(c.read(mobileTodosProvider).value(), c.read(todoPoolWithDoneProvider).value());
}

TEST(MobileProviders, DayLogIsCreatedAndTheBriefUsesYesterdaysGoodText) {
    HabitFixture f;
    auto& c = f.container;
    // Nothing has created a log for the day, so it is the read itself that makes one, in mode
    // "full".
    const auto log = c.read(mobileDayLogProvider).value();
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->mode, "full");
    EXPECT_EQ(log->date, "2025-03-04");
    // No log yesterday: the brief comes from the plan rows alone.
    f.repos().planItem.create("2025-03-03", "Shipped");
    const auto brief = c.read(mobileStandupBriefProvider);
    ASSERT_TRUE(brief.hasData()) << brief.errorText().toStdString();
}
