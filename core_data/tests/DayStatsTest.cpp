/*
 * Checks how plan items and day summaries turn into the four channels of a day, and how the month
 * grid and the weekday captions are built. Both computeDayStats and a CalendarDaySummary lead to a
 * DayStats, and the channels follow from its counts and its two flags. buildMonthGrid takes a
 * month key and a date to mark, and returns 42 cells, or none when it can't read the key.
 */
#include "core_data/calendar/CalendarMonth.h"

#include <gtest/gtest.h>

using namespace zp;

TEST(DayStatsTest, ChannelsCloseOnlyWhenEveryCountedItemIsDone) {
    struct Case {
        const char* label;
        std::vector<PlanItemStat> items;
        DayStats stats;
        bool plan, backfill;
    };
    // Cancelled items drop out of the counts, so two done and one cancelled give 2, 2, 2. The plan
    // channel needs planned above zero and equal to done; backfill needs done above zero and a
    // note on each done item. With 2, 1, 1 the plan stays open while backfill closes.
    const std::vector<Case> cases = {
        {"done, done, cancelled", {{"done", true}, {"done", true}, {"cancelled", false}}, {2, 2, 2}, true, true},
        {"no items", {}, {0, 0, 0}, false, false},
        {"open and done with note", {{"pending", false}, {"done", true}}, {2, 1, 1}, false, true},
        {"done without notes", {{"done", false}, {"done", true}}, {2, 2, 1}, true, false},
        {"nothing done", {{"pending", true}, {"deferred", false}}, {2, 0, 0}, false, false},
        {"only cancelled", {{"cancelled", true}}, {0, 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DayStats stats = computeDayStats(c.items, true, true);
        EXPECT_EQ(stats, (DayStats{c.stats.planned, c.stats.done, c.stats.doneWithNote, true, true}));
        EXPECT_EQ(stats.channels(), (ChannelClosures{c.plan, c.backfill, true, true}));
        EXPECT_EQ(stats.channels().sealed(), c.plan && c.backfill);
    }

    // The second argument is the mood flag and the third the review flag, while bits() puts review
    // before mood.
    ChannelClosures open = computeDayStats({}, false, true).channels();
    EXPECT_EQ(open.bits(), (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(open.toString(), "ChannelClosures(plan: false, backfill: false, review: true, mood: false)");
}

TEST(DayStatsTest, ADaySummaryFeedsTheChannels) {
    // Habit counts close no channel, and a failed mood counts as a recorded one even without an
    // average.
    CalendarDaySummary failedMoodOnly{.date = "2024-09-02", .habitDoneCount = 3, .habitDueCount = 4, .moodFailed = true};
    EXPECT_EQ(failedMoodOnly.channels(), (ChannelClosures{false, false, false, true}));

    CalendarDaySummary full{.date = "2024-09-03", .doneCount = 2, .planCount = 2, .doneWithNoteCount = 2,
                            .moodAverage = 6.5, .hasReview = true, .isFuture = true};
    EXPECT_EQ(full.dayStats(), (DayStats{2, 2, 2, true, true}));
    EXPECT_TRUE(full.channels().sealed());
}

namespace {

struct GridShape {
    std::string first, last;
    int inMonth = 0, weekends = 0, marked = 0;
    bool operator==(const GridShape&) const = default;
};

GridShape shapeOf(const std::vector<CalendarCell>& cells) {
    GridShape s{cells.front().date, cells.back().date};
    // The flags are bools, so each adds 0 or 1.
    for (const auto& c : cells) s.inMonth += c.inMonth, s.weekends += c.isWeekend, s.marked += c.isMarked;
    return s;
}

} // namespace

TEST(MonthGrid, SixMondayFirstWeeksAroundTheMonth) {
    auto cells = buildMonthGrid("2024-09", "2024-09-18");
    ASSERT_EQ(cells.size(), 42u);
    // September starts on a Sunday, so six August days come first: 6 + 30 = 36, and six October
    // days fill the grid to 42.
    EXPECT_EQ(shapeOf(cells), (GridShape{"2024-08-26", "2024-10-06", 30, 12, 1}));
    for (std::size_t i = 1; i < cells.size(); ++i) ASSERT_LT(cells[i - 1].date, cells[i].date);
    EXPECT_EQ(cells[6], (CalendarCell{"2024-09-01", true, true, false})); // 1 September 2024 is a Sunday
    EXPECT_EQ(cells[5], (CalendarCell{"2024-08-31", false, true, false}));
    EXPECT_EQ(cells[23], (CalendarCell{"2024-09-18", true, false, true}));
    EXPECT_EQ(buildMonthGrid("2024-9", "2024-09-18"), cells);

    // A month that starts on a Monday starts in the first cell; February 2021 fills four rows.
    auto feb = buildMonthGrid("2021-02", "2024-09-18");
    ASSERT_EQ(feb.size(), 42u);
    EXPECT_EQ(shapeOf(feb), (GridShape{"2021-02-01", "2021-03-14", 28, 12, 0}));
    // The marked date may lie outside the month, here among the trailing January cells.
    EXPECT_EQ(shapeOf(buildMonthGrid("2025-12", "2026-01-01")), (GridShape{"2025-12-01", "2026-01-11", 31, 12, 1}));

    for (const char* key : {"2024-13", "2024-00", "2024-9-1", "2024.09", "", "2024-", "-09", "202x-09"})
        EXPECT_TRUE(buildMonthGrid(key, "2024-09-18").empty()) << key;
}

TEST(MonthGrid, WeekdayCaptions) {
    EXPECT_EQ(weekdayLabel("2024-09-01"), "周日");
    EXPECT_EQ(weekdayLabel("2024-9-2"), "周一");
    EXPECT_EQ(dateTitle("2024-09-07"), "2024-09-07 周六");
    // A date that doesn't exist has no caption, and dateTitle then returns its input unchanged.
    EXPECT_EQ(weekdayLabel("2024-02-30"), "");
    EXPECT_EQ(dateTitle("someday"), "someday");
}
