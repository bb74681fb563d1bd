/*
 * Covers GoalPeriod for years, months and ISO weeks: refused numbers, week numbering, bounds,
 * stepping back, lookup from an instant, and equality. Expected instants are built in UTC by
 * utcMillis, so the machine's time zone does not affect them. Refused calls go through refusal(),
 * which turns the exception into plain fields that a table can compare.
 */
#include "core_domain/Errors.h"
#include "core_domain/GoalPeriod.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

using namespace zp;

namespace {

// The zone is given explicitly because QDateTime would otherwise take the date and time as local.
std::int64_t utcMillis(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

struct Refusal {
    std::string name;
    std::string message;
    std::string value;
};

// A call that does not throw returns "<accepted>" as the name, so a missing refusal shows up as a
// readable mismatch. Exceptions of other types are not caught and fail the test.
Refusal refusal(const std::function<void()>& action) {
    try {
        action();
    } catch (const InvalidArgumentError& e) {
        return {e.name().value_or(""), e.message(), e.value().value_or("")};
    }
    return {"<accepted>", "", ""};
}

} // namespace

// The year is checked before the month or week, so month(0, 13) reports the year. The upper limit
// for weeks depends on the year: 53 is refused for 2025 but valid for 2020. Stepping back from
// year 1 ends in the same year check, with value 0.
TEST(GoalPeriodFactories, RefuseYearsMonthsAndWeeksThatDoNotExist) {
    struct Case { const char* what; std::function<void()> make; Refusal expected; };
    const Case cases[] = {
        {"year 0", [] { GoalPeriod::year(0); }, {"year", "年份必须在 1..9999", "0"}},
        {"year 10000", [] { GoalPeriod::year(10000); }, {"year", "年份必须在 1..9999", "10000"}},
        {"month year checked first", [] { GoalPeriod::month(0, 13); }, {"year", "年份必须在 1..9999", "0"}},
        {"month 13", [] { GoalPeriod::month(2025, 13); }, {"month", "月份必须在 1..12", "13"}},
        {"month 0", [] { GoalPeriod::month(2025, 0); }, {"month", "月份必须在 1..12", "0"}},
        {"week 53 of 2025", [] { GoalPeriod::week(2025, 53); },
         {"week", "ISO 周号必须在 1..52 之间（2025 年有 52 周）", "53"}},
        {"week 0 of 2020", [] { GoalPeriod::week(2020, 0); },
         {"week", "ISO 周号必须在 1..53 之间（2020 年有 53 周）", "0"}},
        {"week year", [] { GoalPeriod::week(10000, 1); }, {"year", "年份必须在 1..9999", "10000"}},
        {"before year 1", [] { GoalPeriod::year(1).previous(); }, {"year", "年份必须在 1..9999", "0"}},
        {"before week 1 of year 1", [] { GoalPeriod::week(1, 1).previous(); }, {"year", "年份必须在 1..9999", "0"}},
    };
    for (const auto& c : cases) {
        Refusal got = refusal(c.make);
        EXPECT_EQ(got.name, c.expected.name) << c.what;
        EXPECT_EQ(got.message, c.expected.message) << c.what;
        EXPECT_EQ(got.value, c.expected.value) << c.what;
    }
    // The limits themselves are accepted, and a year label is not padded to four digits.
    EXPECT_EQ(GoalPeriod::year(1).label(), "1");
    EXPECT_EQ(GoalPeriod::year(9999).label(), "9999");
    EXPECT_EQ(GoalPeriod::week(2020, 53).label(), "2020-W53");
}

// An ISO week belongs to the year that holds its Thursday. A year has 53 weeks when it starts on a
// Thursday, as 2015 and 2026 do, or is a leap year starting on a Wednesday, as 2020 is.
TEST(GoalPeriodIso, WeeksPerYearAndWeekOfDate) {
    struct Years { int year; int weeks; };
    for (auto [year, weeks] : {Years{2015, 53}, Years{2020, 53}, Years{2021, 52}, Years{2025, 52}, Years{2026, 53},
                               Years{1, 52}, Years{9999, 52}})
        EXPECT_EQ(GoalPeriod::isoWeeksInYear(year), weeks) << year;

    // 2021-01-01 is a Friday, and its week's Thursday is 2020-12-31, so it falls in week 53 of
    // 2020. 2024-12-30 is a Monday whose Thursday is 2025-01-02, so it already counts as week 1 of
    // 2025.
    struct Dates { QDate date; int isoYear; int isoWeek; };
    const Dates dates[] = {
        {QDate(2021, 1, 1), 2020, 53}, {QDate(2021, 1, 3), 2020, 53}, {QDate(2021, 1, 4), 2021, 1},
        {QDate(2024, 12, 30), 2025, 1}, {QDate(2025, 12, 28), 2025, 52}, {QDate(2025, 12, 29), 2026, 1},
        {QDate(2016, 1, 3), 2015, 53}, {QDate(2024, 2, 29), 2024, 9},
    };
    for (const auto& d : dates) {
        EXPECT_EQ(GoalPeriod::isoYearOf(d.date), d.isoYear) << d.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(GoalPeriod::isoWeekOf(d.date), d.isoWeek) << d.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(GoalPeriod::isoWeekStart(2025, 1), QDateTime(QDate(2024, 12, 30), QTime(0, 0), QTimeZone::utc()));
}

// The table holds the start of the following period, and the end must be one millisecond before
// it, because the end is inclusive. Year 9999 has a valid end although year 10000 is not a valid
// period.
TEST(GoalPeriodBounds, RunFromFirstToLastMillisecondInUtc) {
    struct Case { GoalPeriod period; std::int64_t start; std::int64_t nextStart; };
    const Case cases[] = {
        {GoalPeriod::year(2024), utcMillis(2024, 1, 1), utcMillis(2025, 1, 1)},
        {GoalPeriod::month(2024, 2), utcMillis(2024, 2, 1), utcMillis(2024, 3, 1)},
        {GoalPeriod::month(2023, 2), utcMillis(2023, 2, 1), utcMillis(2023, 3, 1)},
        {GoalPeriod::month(2025, 12), utcMillis(2025, 12, 1), utcMillis(2026, 1, 1)},
        {GoalPeriod::week(2025, 1), utcMillis(2024, 12, 30), utcMillis(2025, 1, 6)},
        {GoalPeriod::week(2020, 53), utcMillis(2020, 12, 28), utcMillis(2021, 1, 4)},
        {GoalPeriod::year(1), utcMillis(1, 1, 1), utcMillis(2, 1, 1)},
        {GoalPeriod::year(9999), utcMillis(9999, 1, 1), utcMillis(10000, 1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.period.startMillis(), c.start) << c.period.label();
        EXPECT_EQ(c.period.endMillis(), c.nextStart - 1) << c.period.label();
        EXPECT_EQ(c.period.startUtc().toMSecsSinceEpoch(), c.start) << c.period.label();
        // Comparing instants would not reveal a QDateTime in local time, so the offset is checked
        // separately.
        EXPECT_EQ(c.period.endUtc().offsetFromUtc(), 0) << c.period.label();
    }
    // Week 1 starts on Monday 2024-12-30, and six days later is Sunday 2025-01-05.
    EXPECT_EQ(GoalPeriod::week(2025, 1).endUtc(),
              QDateTime(QDate(2025, 1, 5), QTime(23, 59, 59, 999), QTimeZone::utc()));
}

// The week before week 1 depends on the length of the year before: 53 for 2020, but 52 for 2025. A
// fixed 52 would fail the first case.
TEST(GoalPeriodNavigation, PreviousCrossesYearEnds) {
    struct Case { GoalPeriod period; const char* previous; };
    const Case cases[] = {
        {GoalPeriod::week(2021, 1), "2020-W53"}, {GoalPeriod::week(2026, 1), "2025-W52"},
        {GoalPeriod::week(2025, 7), "2025-W06"}, {GoalPeriod::month(2025, 1), "2024-12"},
        {GoalPeriod::month(2025, 3), "2025-02"}, {GoalPeriod::year(2025), "2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.period.previous().label(), c.previous) << c.period.label();
}

TEST(GoalPeriodFromStartMillis, FindsThePeriodContainingTheInstantInUtc) {
    // This one instant lies in a week of 2020 but in a month and year of 2021, so the unit decides
    // the result.
    const std::int64_t newYear2021 = utcMillis(2021, 1, 1);
    EXPECT_EQ(GoalPeriod::fromStartMillis(newYear2021, GoalPeriodUnit::week), GoalPeriod::week(2020, 53));
    EXPECT_EQ(GoalPeriod::fromStartMillis(newYear2021, GoalPeriodUnit::month), GoalPeriod::month(2021, 1));
    EXPECT_EQ(GoalPeriod::fromStartMillis(newYear2021, GoalPeriodUnit::year), GoalPeriod::year(2021));
    // One millisecond earlier is still 2020 in UTC, even though it is already 2021 in Shanghai.
    EXPECT_EQ(GoalPeriod::fromStartMillis(newYear2021 - 1, GoalPeriodUnit::month).label(), "2020-12");
    // -1 is the last millisecond of 1969; rounding a negative instant towards zero would give
    // 1970.
    EXPECT_EQ(GoalPeriod::fromStartMillis(-1, GoalPeriodUnit::year).label(), "1969");
    // The first and last milliseconds must both lead back to the same period, which ties the
    // inclusive end to the lookup.
    for (const auto& p : {GoalPeriod::week(2025, 1), GoalPeriod::month(2024, 2), GoalPeriod::year(2024)}) {
        EXPECT_EQ(GoalPeriod::fromStartMillis(p.startMillis(), p.unit()), p) << p.label();
        EXPECT_EQ(GoalPeriod::fromStartMillis(p.endMillis(), p.unit()), p) << p.label();
    }
    // An instant beyond year 9999 is refused with the same message as the factories give.
    EXPECT_EQ(refusal([] { GoalPeriod::fromStartMillis(utcMillis(10000, 1, 1), GoalPeriodUnit::year); }).message,
              "年份必须在 1..9999");
}

TEST(GoalPeriodEquality, DependsOnUnitAndNumbersOnly) {
    const GoalPeriod built = GoalPeriod::week(2020, 53);
    // 31 December is the Thursday of that week, not its first day, so equality must not depend on
    // the instant used for the lookup.
    const GoalPeriod found = GoalPeriod::fromStartMillis(utcMillis(2020, 12, 31), GoalPeriodUnit::week);
    const GoalPeriod stepped = GoalPeriod::week(2021, 1).previous();
    EXPECT_EQ(built, found);
    EXPECT_EQ(built, stepped);
    // Equal periods need equal hashes, or the unordered_set below could keep duplicates.
    EXPECT_EQ(built.hash(), found.hash());
    // The numbers 2025 and 1 are the same here; only the unit differs.
    EXPECT_NE(GoalPeriod::month(2025, 1), GoalPeriod::week(2025, 1));
    EXPECT_NE(GoalPeriod::year(2025), GoalPeriod::month(2025, 1));
    std::unordered_set<GoalPeriod> set{built, found, stepped, GoalPeriod::month(2020, 12)};
    // The three equal weeks collapse into one element, and the month is the second.
    EXPECT_EQ(set.size(), 2u);
}
