/*
 * Checks what the calendar page derives from stored rows: month summaries, the statistics of the
 * selected day, and mood summaries with their history. The fixture seeds a database through the
 * repositories of the same container that the tests then read providers from. Tests steer the
 * results by setting the selected date, by passing a key to a provider, or by overriding an input.
 * The expected counts depend on the exact seed rows and on today being 2025-06-01, so a change to
 * SetUp affects several tests at once.
 */
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/tests/StateFixture.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

// June 2025 with today on the 1st: a few plan items, day logs, a habit and its check-ins.
class ProvidersCalendar : public ::testing::Test {
protected:
    // The declaration order matters: the container reference is taken from the fixture and the
    // repositories are read from that container, so each member needs the one above it.
    test::StateFixture f;
    ProviderContainer& c = *f.container;
    ZenPlotRepositories& repos = *c.read(repositoriesProvider);

    void SetUp() override {
        // Pending items skip setStatus and keep the status that create gave them, and an empty
        // note is not written at all.
        auto plan = [&](const std::string& date, PlanStatus status, const std::string& note) {
            std::string id = repos.planItem.create(date, "item");
            if (status != PlanStatus::pending) repos.planItem.setStatus(id, status);
            if (!note.empty()) repos.planItem.setResultNote(id, note);
        };
        // Three spaces are a stored note that must count as no note. This item therefore raises
        // the done count of June 3 but not its done-with-note count.
        plan("2025-06-03", PlanStatus::done, "   ");
        plan("2025-06-03", PlanStatus::done, "went well");
        plan("2025-06-03", PlanStatus::cancelled, "");
        plan("2025-06-03", PlanStatus::pending, "");
        plan("2025-07-01", PlanStatus::done, "next month");

        // The two scores average (8 + 5) / 2 = 6.5, the value the month test expects. The review
        // below calls ensureByDate again for this date and has to land in the same log, because
        // June 4 must show both a mood and a review.
        repos.dayLog.saveMood(repos.dayLog.ensureByDate("2025-06-04").id,
                              {.scores = {{MoodDimension::diligent, 8}, {MoodDimension::keepPromise, 5}}}, "");
        repos.dayLog.saveReview(repos.dayLog.ensureByDate("2025-06-04").id, {.learning = "read", .good = "  "});
        // A failed day without scores: it has a mood on record but no average.
        repos.dayLog.saveMood(repos.dayLog.ensureByDate("2025-06-05").id, {.failed = true}, "");

        // The habit starts on the 10th, so earlier days must not count it as due. The skip on the
        // 13th is a stored check-in that must not count as done.
        std::string habit = repos.habit.create("Walk", std::string("2025-06-10"));
        repos.habit.upsertCheckin({.habitId = habit, .date = "2025-06-12"});
        repos.habit.upsertCheckin({.habitId = habit, .date = "2025-06-13", .status = CheckinStatus::skip});
    }
};

} // namespace

TEST_F(ProvidersCalendar, MonthSummaryFillsTheFortyTwoCellGrid) {
    auto month = c.read(calendarMonthProvider("2025-06")).value();
    ASSERT_EQ(month.days.size(), 30u);

    // The grid of the calendar page: six Monday-first weeks, each in-month cell with its summary.
    auto grid = buildMonthGrid("2025-06", "");
    ASSERT_EQ(grid.size(), 42u);
    // June 1, 2025 is a Sunday, so a Monday-first grid opens six days earlier, on May 26. Those 6
    // cells, the 30 of June and 6 of July make up the 42.
    EXPECT_EQ(grid.front().date, "2025-05-26");
    // Walks the summaries in step with the in-month cells. A surplus cell makes at() throw, and a
    // missing one leaves the index short of the size compared after the loop.
    std::size_t next = 0;
    for (const auto& cell : grid) {
        if (cell.inMonth) {
            EXPECT_EQ(cell.date, month.days.at(next++).date);
        }
    }
    EXPECT_EQ(next, month.days.size());

    // Summaries are indexed by day of the month minus one, so index 2 is June 3. Four items were
    // planned there, and the cancelled one is left out of the 3.
    const auto& d3 = month.days[2];
    EXPECT_EQ(d3.planCount, 3);
    EXPECT_EQ(d3.doneCount, 2);
    EXPECT_EQ(d3.doneWithNoteCount, 1);

    const auto& d4 = month.days[3];
    ASSERT_TRUE(d4.moodAverage);
    EXPECT_DOUBLE_EQ(*d4.moodAverage, 6.5);
    EXPECT_FALSE(d4.moodFailed);
    EXPECT_TRUE(d4.hasReview);

    const auto& d5 = month.days[4];
    EXPECT_FALSE(d5.moodAverage);
    EXPECT_TRUE(d5.moodFailed);
    EXPECT_FALSE(d5.hasReview);

    for (const auto& day : month.days) {
        SCOPED_TRACE(day.date);
        // Dates in year-month-day form with leading zeros sort as text in calendar order, so plain
        // string comparison is enough here and for isFuture.
        EXPECT_EQ(day.habitDueCount, day.date >= "2025-06-10" ? 1 : 0);
        EXPECT_EQ(day.habitDoneCount, day.date == "2025-06-12" ? 1 : 0);
        EXPECT_EQ(day.isFuture, day.date > "2025-06-01");
    }
}

TEST_F(ProvidersCalendar, MonthKeys) {
    auto empty = c.read(calendarMonthProvider("2025-02")).value();
    ASSERT_EQ(empty.days.size(), 28u);
    // Equality with a summary that sets only the date proves that the other fields keep their
    // defaults: February 1 is before today and before the habit starts.
    EXPECT_EQ(empty.days.front(), (CalendarDaySummary{.date = "2025-02-01"}));

    // A month past December rolls over into the next year.
    auto rolled = c.read(calendarMonthProvider("2024-13")).value();
    ASSERT_EQ(rolled.days.size(), 31u);
    EXPECT_EQ(rolled.days.front().date, "2025-01-01");

    // A malformed key must come back as an error inside the returned value; read itself is not
    // expected to throw.
    for (const char* bad : {"2025", "abcd-ef", "2025-x"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(c.read(calendarMonthProvider(bad)).hasError());
    }
}

TEST_F(ProvidersCalendar, DayStatsFollowTheSelectedDay) {
    c.set(selectedDateProvider, std::string("2025-06-03"));
    EXPECT_EQ(c.read(dayStatsProvider), (DayStats{.planned = 3, .done = 2, .doneWithNote = 1}));

    c.set(selectedDateProvider, std::string("2025-06-04"));
    // The fields not named here must equal their defaults, so this also checks that nothing from
    // June 3 lingers after the date changes.
    EXPECT_EQ(c.read(dayStatsProvider), (DayStats{.reviewed = true, .moodRecorded = true}));
    c.set(selectedDateProvider, std::string("2025-06-05"));
    // The failed mark alone counts as a recorded mood, even though the day has no scores.
    EXPECT_EQ(c.read(dayStatsProvider), (DayStats{.moodRecorded = true}));
}

TEST_F(ProvidersCalendar, DayStatsCountFailedInputsAsNothing) {
    c.set(selectedDateProvider, std::string("2025-06-03"));
    // Both inputs of the statistics are made to throw. June 3 has three countable items, so a
    // result of all defaults can only come from the failed inputs and not from an empty day.
    c.overrideWith(planItemsProvider, std::function<std::vector<PlanItemData>(Ref&)>(
                                          [](Ref&) -> std::vector<PlanItemData> { throw std::runtime_error("disk"); }));
    c.overrideWith(dayLogProvider, std::function<std::optional<DayLogData>(Ref&)>(
                                       [](Ref&) -> std::optional<DayLogData> { throw std::runtime_error("disk"); }));
    EXPECT_EQ(c.read(dayStatsProvider), DayStats{});
}

TEST_F(ProvidersCalendar, MoodOfADayLogRow) {
    DayLogData row = *repos.dayLog.findByDate("2025-06-04");
    EXPECT_EQ(c.read(moodProvider(row)),
              (MoodSummary{.scores = {{MoodDimension::diligent, 8}, {MoodDimension::keepPromise, 5}}}));

    // Another value of the row is a key of its own; out-of-range scores are dropped.
    DayLogData changed = row;
    // 11 is above the range and its score disappears from the result, while 0 is kept as a valid
    // score of the diligent dimension. The lower bound is therefore inclusive.
    changed.mood2 = 11;
    changed.mood1 = 0;
    changed.moodFailed = 1;
    changed.moodNote = "tired";
    EXPECT_EQ(c.read(moodProvider(changed)),
              (MoodSummary{.scores = {{MoodDimension::diligent, 0}, {MoodDimension::keepPromise, 5}},
                           .failed = true,
                           .moodNote = "tired"}));
    // Reading the changed row must not have replaced the summary of the original one.
    EXPECT_EQ(c.read(moodProvider(row)).scores.at(MoodDimension::diligent), 8);
}

TEST_F(ProvidersCalendar, MoodHistoryCoversTheDaysUpToToday) {
    // A length of zero or less is valid input and yields an empty history, not an error.
    for (int days : {0, -3}) {
        auto none = c.read(moodDimensionHistoryProvider(days)).value();
        EXPECT_TRUE(none.dailyPoints.empty() && none.weeklyPoints.empty());
    }
    // The clock is moved before the new source is built, so that the source can start with June 6
    // as today.
    f.clock.setMillis(test::localMillis(2025, 6, 6, 9, 0));
    c.override(todaySourceProvider, std::make_shared<TodaySource>(std::make_unique<test::FakeDayTimer>()));
    auto week = c.read(moodDimensionHistoryProvider(7)).value();
    ASSERT_EQ(week.dailyPoints.size(), 7u);
    // Seven days ending on June 6 and including it begin on May 31, which puts June 4 at index 4.
    EXPECT_EQ(week.dailyPoints.front().date, "2025-05-31");
    EXPECT_EQ(week.dailyPoints.back().date, "2025-06-06");
    EXPECT_TRUE(week.dailyPoints[4].rated()); // 2025-06-04
    EXPECT_EQ(week.weeklyPoints.size(), 2u);  // the weeks of May 26 and June 2
}

TEST(ProvidersMonthOfKey, AcceptsOnlySixCharacterKeysWithAMonth) {
    // Outer spaces and the dash do not count towards the six characters, so "202503" passes while
    // "2025-3" is one digit short. Unlike the calendar provider, which rolls 2024-13 over into
    // January, this function rejects month 13.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"2025-03", 3}, {"202503", 3}, {"2025-12", 12}, {" 2025-03 ", 3}, {"2025-3", std::nullopt},
        {"2025-13", std::nullopt}, {"2025-00", std::nullopt}, {"abcdef", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [key, month] : cases) EXPECT_EQ(monthOfKey(key), month) << key;
}
