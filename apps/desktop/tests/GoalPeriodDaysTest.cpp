/*
 * Pins down how goal periods turn calendar days into milliseconds and back, under two readings of
 * a day: UTC days, which ignore the machine's zone, and local days, which follow it. The tests
 * switch the local zone with LocalZone, then check picking, display text, repair of an end before
 * its start, and the picker's first day. A start of zero or less counts as not set throughout.
 */
#include "apps/desktop/src/features/goals/GoalPeriodDays.h"

#include "tests/support/LocalZone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace zp;
using zp::test::LocalZone;

namespace {

constexpr std::int64_t kJan1Utc = 1735689600000;   // 2025-01-01T00:00:00Z
// 365 days after kJan1Utc, less one millisecond: 1735689600000 + 31536000000 - 1.
constexpr std::int64_t kDec31End = 1767225599999;  // 2025-12-31T23:59:59.999Z

} // namespace

TEST(GoalPeriodDaysTest, UtcDaysAreTheSameInEveryZone) {
    for (const char* zone : {"Asia/Shanghai", "America/Los_Angeles", "UTC"}) {
        // Declared inside the loop so that each zone applies to one pass.
        LocalZone tz(zone);
        EXPECT_EQ(goalPickedStartMillis(QDate(2025, 1, 1), GoalDayZone::utc), kJan1Utc) << zone;
        EXPECT_EQ(goalPickedEndMillis(QDate(2025, 12, 31), GoalDayZone::utc), kDec31End) << zone;
        EXPECT_EQ(goalPeriodText(AppLocalizations::en(), kJan1Utc, kDec31End, GoalDayZone::utc),
                  "2025-01-01 → 2025-12-31")
            << zone;
        EXPECT_EQ(goalDateTimeOf(kJan1Utc, GoalDayZone::utc).timeSpec(), Qt::UTC);
    }
}

TEST(GoalPeriodDaysTest, LocalDaysFollowTheMachine) {
    LocalZone tz("Asia/Shanghai");
    // Shanghai is eight hours ahead, so its midnight comes 28,800,000 ms before the UTC one, at
    // 1735660800000.
    const std::int64_t shanghaiMidnight = kJan1Utc - 8 * 3600 * 1000;
    EXPECT_EQ(goalPickedStartMillis(QDate(2025, 1, 1), GoalDayZone::local), shanghaiMidnight);
    // A local end is the midnight that begins the day, the same instant as a local start; a UTC
    // end is the day's last millisecond.
    EXPECT_EQ(goalPickedEndMillis(QDate(2025, 1, 1), GoalDayZone::local), shanghaiMidnight);
    // The UTC instant of New Year is already 08:00 on the 1st in Shanghai; 23:00 UTC the day before.
    EXPECT_EQ(goalDayText(kJan1Utc - 3600 * 1000, GoalDayZone::local), "2025-01-01");
    // The same instant reads 07:00 on 1 January in Shanghai, so the zone argument alone changes
    // the day shown.
    EXPECT_EQ(goalDayText(kJan1Utc - 3600 * 1000, GoalDayZone::utc), "2024-12-31");
}

TEST(GoalPeriodDaysTest, TextsWithoutDates) {
    EXPECT_EQ(goalPeriodText(AppLocalizations::en(), 0, std::nullopt, GoalDayZone::utc), "No dates set");
    EXPECT_EQ(goalPeriodText(AppLocalizations::zh(), -5, std::nullopt, GoalDayZone::local), "未设置日期");
    const std::int64_t mar7 = QDate(2025, 3, 7).startOfDay(Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(goalPeriodText(AppLocalizations::en(), mar7, std::nullopt, GoalDayZone::utc), "2025-03-07 → —");
    // A start of 0 is shown as a dash, not as 1970-01-01, as long as the end is set.
    EXPECT_EQ(goalPeriodText(AppLocalizations::en(), 0, mar7, GoalDayZone::utc), "— → 2025-03-07");
}

TEST(GoalPeriodDaysTest, SettlesAnEndBeforeTheStart) {
    // A zone other than UTC makes the UTC cases below fail if local days slip into the comparison.
    LocalZone tz("Asia/Shanghai");
    const std::int64_t mar7 = goalPickedStartMillis(QDate(2025, 3, 7), GoalDayZone::utc);
    const std::int64_t mar5 = goalPickedEndMillis(QDate(2025, 3, 5), GoalDayZone::utc);
    struct Case {
        std::int64_t start;
        std::optional<std::int64_t> end;
        GoalDayZone zone;
        GoalPeriodResult want;
    };
    const std::int64_t localMar7 = goalPickedStartMillis(QDate(2025, 3, 7), GoalDayZone::local);
    const std::int64_t localMar5 = goalPickedStartMillis(QDate(2025, 3, 5), GoalDayZone::local);
    // A negative start settles to 0, and with no start the end is kept. An end on an earlier day
    // moves to the start's own day: 5 March against 7 March becomes the last millisecond of 7
    // March in UTC, but in local days the start's midnight itself.
    const std::vector<Case> cases{
        {0, std::nullopt, GoalDayZone::utc, {0, std::nullopt}},
        {-3, mar5, GoalDayZone::utc, {0, mar5}},
        {mar7, mar5, GoalDayZone::utc, {mar7, goalPickedEndMillis(QDate(2025, 3, 7), GoalDayZone::utc)}},
        // Same day, earlier instant: the day is not before, so the end stays.
        {mar7 + 5000, mar7 + 10, GoalDayZone::utc, {mar7 + 5000, mar7 + 10}},
        {localMar7, localMar5, GoalDayZone::local, {localMar7, localMar7}},
        {localMar5, localMar7, GoalDayZone::local, {localMar5, localMar7}},
    };
    for (const Case& c : cases) {
        const GoalPeriodResult got = settleGoalPeriod(c.start, c.end, c.zone);
        EXPECT_EQ(got.startMillis, c.want.startMillis);
        EXPECT_EQ(got.endMillis, c.want.endMillis);
    }
}

TEST(GoalPeriodDaysTest, PickerOpensOnTheValueOrTodayWithinItsRange) {
    const QDate today(2026, 12, 26);
    EXPECT_EQ(goalPickerInitialDay(std::nullopt, GoalDayZone::utc, today), today);
    // Zero means no value and opens on today; read as a date it would be 1970 and fall below the
    // range.
    EXPECT_EQ(goalPickerInitialDay(0, GoalDayZone::utc, today), today);
    EXPECT_EQ(goalPickerInitialDay(kJan1Utc, GoalDayZone::utc, today), QDate(2025, 1, 1));
    // Days outside the range are clamped to its ends, 2000-01-01 and 2100-01-01, so even 31
    // December 2100 is pulled back to 1 January.
    EXPECT_EQ(goalPickerInitialDay(QDate(1990, 5, 1).startOfDay(Qt::UTC).toMSecsSinceEpoch(),
                                   GoalDayZone::utc, today),
              QDate(2000, 1, 1));
    EXPECT_EQ(goalPickerInitialDay(QDate(2100, 12, 31).startOfDay(Qt::UTC).toMSecsSinceEpoch(),
                                   GoalDayZone::utc, today),
              QDate(2100, 1, 1));
    // The goal's kind decides the reading of its days: yearly and weekly goals use UTC, blueprint
    // and brand goals use local days.
    EXPECT_EQ(goalDayZoneOf(GoalKind::yearly), GoalDayZone::utc);
    EXPECT_EQ(goalDayZoneOf(GoalKind::weekly), GoalDayZone::utc);
    EXPECT_EQ(goalDayZoneOf(GoalKind::blueprint), GoalDayZone::local);
    EXPECT_EQ(goalDayZoneOf(GoalKind::brand), GoalDayZone::local);
}
