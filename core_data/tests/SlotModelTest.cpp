#include "core_data/stores/SlotModel.h"
#include "core_data/preferences/AppPreferences.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

PlanItemData item(std::string id, std::optional<std::int64_t> start, std::optional<std::int64_t> end,
                  std::string status = "pending", std::int64_t habitRef = 0,
                  std::optional<std::string> originRef = std::nullopt) {
    PlanItemData row{};
    row.id = std::move(id);
    row.date = "2025-03-01";
    row.title = "t";
    row.plannedStart = start;
    row.plannedEnd = end;
    row.status = std::move(status);
    row.isHabitRef = habitRef;
    row.originRef = std::move(originRef);
    return row;
}

} // namespace

TEST(SlotModel, DayWindowFromAnyHours) {
    struct Case { int start, end, wantStart, wantEnd; };
    for (const Case c : {Case{-3, 30, 0, 24}, {23, 5, 23, 24}, {8, 8, 8, 9}, {0, 0, 0, 1}, {30, 2, 23, 24},
                         {6, 24, 6, 24}}) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        const DayWindow w = DayWindow::fromHours(c.start, c.end);
        EXPECT_EQ(w.startHour(), c.wantStart);
        EXPECT_EQ(w.endHour(), c.wantEnd);
    }
    const DayWindow w = DayWindow::fromHours(8, 18);
    EXPECT_EQ(w.endMinute(), 1080);
    EXPECT_DOUBLE_EQ(w.height(), 440.0);

    AppPreferences prefs;
    prefs.dailyStartHour = 4;
    prefs.dailyEndHour = 22;
    EXPECT_EQ(dayWindowOf(prefs), DayWindow::fromHours(4, 22));
    EXPECT_EQ(dayWindowOf(AppPreferences::defaults()), DayWindow());
}

TEST(SlotModel, EntriesAreCutAtTheWindowStart) {
    struct Case {
        const char* name;
        DayWindow window;
        std::optional<std::int64_t> start, end;
        std::optional<std::pair<int, int>> want;
    };
    const DayWindow six, four = DayWindow::fromHours(4, 24), eight = DayWindow::fromHours(8, 18);
    const std::vector<Case> cases{
        {"wholly before 06:00", six, 300, 345, std::nullopt},
        {"crossing 06:00", six, 300, 420, std::make_pair(360, 420)},
        {"past midnight", six, 1410, 1500, std::make_pair(1410, 1440)},
        {"no end", six, 600, std::nullopt, std::nullopt},
        {"empty range", six, 600, 600, std::nullopt},
        {"inverted range", six, 660, 600, std::nullopt},
        // The user's own window, not a fixed 06:00.
        {"early window shows the early morning", four, 300, 345, std::make_pair(300, 345)},
        {"early window cuts at 04:00", four, 200, 300, std::make_pair(240, 300)},
        {"late window cuts at 08:00", eight, 450, 540, std::make_pair(480, 540)},
        {"wholly before a late window", eight, 400, 480, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = gridEntriesOf({item("a", c.start, c.end)}, "2025-03-02", -1, "2025-03-01", c.window);
        if (!c.want) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].startMinute, c.want->first);
        EXPECT_EQ(entries[0].endMinute, c.want->second);
    }
}

TEST(SlotModel, KindsFollowTheClockAndTheSource) {
    const std::string today = "2025-03-01";
    auto kindOn = [&](const PlanItemData& row, const std::string& date, int now) {
        auto entries = gridEntriesOf({row}, date, now, today);
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? SlotKind::plannedOpen : entries[0].kind;
    };
    // A slot starting this very minute already counts as entered late.
    EXPECT_EQ(kindOn(item("a", 600, 660), today, 600), SlotKind::backfill);
    EXPECT_EQ(kindOn(item("a", 615, 660), today, 600), SlotKind::plannedOpen);
    EXPECT_EQ(kindOn(item("a", 615, 660, "done"), today, 600), SlotKind::done);
    EXPECT_EQ(kindOn(item("a", 600, 660, "pending", 1), today, 600), SlotKind::habit);
    EXPECT_EQ(kindOn(item("a", 615, 660, "pending", 1), today, 600), SlotKind::habit);
    EXPECT_EQ(kindOn(item("a", 900, 960), "2025-02-28", -1), SlotKind::backfill);
    EXPECT_EQ(kindOn(item("a", 400, 460), "2025-03-02", -1), SlotKind::plannedOpen);
    // Study sessions are never late, even in the past.
    EXPECT_EQ(kindOn(item("a", 900, 960, "done", 0, "learning:m:s"), "2025-02-28", -1), SlotKind::done);
    EXPECT_EQ(kindOn(item("a", 900, 960, "pending", 0, "learning:m:s"), "2025-02-28", -1), SlotKind::plannedOpen);

    auto entries = gridEntriesOf({item("a", 900, 960, "done", 1)}, "2025-02-28", -1, today);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].done);
}

TEST(SlotModel, CuttingAtALateWindowKeepsTheKind) {
    // 07:30-09:00 shown from 08:00 at 07:45: it began before now, so it was entered late.
    const auto entries =
        gridEntriesOf({item("a", 450, 540)}, "2025-03-01", 465, "2025-03-01", DayWindow::fromHours(8, 24));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].startMinute, 480);
    EXPECT_EQ(entries[0].kind, SlotKind::backfill);
}

TEST(SlotModel, OriginPrefixesAreExact) {
    struct Case { std::optional<std::string> ref; std::optional<GridOrigin> want; };
    for (const auto& c : std::vector<Case>{{"recurring:t1", GridOrigin::recurring},
                                           {"learning:", GridOrigin::learning},
                                           {"Learning:m:s", std::nullopt},
                                           {"", std::nullopt},
                                           {std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.ref.value_or("<none>"));
        auto entries = gridEntriesOf({item("a", 600, 660, "pending", 0, c.ref)}, "2025-03-02", -1, "2025-03-01");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].origin, c.want);
    }
}

TEST(SlotModel, EntriesAreSortedByStart) {
    auto entries = gridEntriesOf({item("late", 900, 960), item("early", 420, 480), item("mid", 600, 660)},
                                 "2025-03-02", -1, "2025-03-01");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "early");
    EXPECT_EQ(entries[1].id, "mid");
    EXPECT_EQ(entries[2].id, "late");
}

TEST(SlotModel, MinuteTextAndQuarterAlignment) {
    EXPECT_EQ(formatMinute(1439), "23:59");
    EXPECT_EQ(formatMinute(1500), "24:00");
    EXPECT_EQ(formatMinute(545), "09:05");
    // An early window labels its early rows with their own hours.
    EXPECT_EQ(formatMinute(240), "04:00");
    EXPECT_EQ(formatMinute(-5), "00:00");

    EXPECT_EQ(alignMinuteDown(359), 360);
    EXPECT_EQ(alignMinuteDown(1441), 1440);
    EXPECT_EQ(alignMinuteDown(1439), 1425);
    EXPECT_EQ(alignMinuteDown(617), 615);
    EXPECT_EQ(alignMinuteDown(600), 600);
    EXPECT_EQ(alignMinuteDown(250, DayWindow::fromHours(4, 24)), 240);
    EXPECT_EQ(alignMinuteDown(230, DayWindow::fromHours(4, 24)), 240);

    EXPECT_EQ(alignMinuteUp(300), 360);
    EXPECT_EQ(alignMinuteUp(300, DayWindow::fromHours(4, 24)), 300);
    EXPECT_EQ(alignMinuteUp(616), 630);
    EXPECT_EQ(alignMinuteUp(630), 630);
    EXPECT_EQ(alignMinuteUp(1426), 1440);
    EXPECT_EQ(alignMinuteUp(1455), 1440);
}
