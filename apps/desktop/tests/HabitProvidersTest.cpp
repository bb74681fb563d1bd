/*
 * Checks how check-ins turn into the progress that a habit shows, such as "2/3 w". Most tests
 * store check-ins through the fixture's repository, read a provider from the container and compare
 * the result. Values read from a provider are kept, so after a later write the tests call the
 * shared reset before reading again. Progress can be read per habit or from one set of sums for a
 * whole week, and the two ways have to agree. The date helpers and the range providers are tested
 * at the end.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace zp;
using namespace zp::test;

namespace {

HabitOptions frequency(HabitFrequencyUnit unit, std::int64_t times) {
    HabitOptions o;
    o.frequencyUnit = unit;
    o.frequencyTimes = times;
    return o;
}

// One row of the table: a habit's frequency, its check-ins as date and value, the day progress is
// asked for, and the expected label in both languages. The name is there to identify a failing
// row.
struct ProgressCase {
    const char* name;
    std::optional<HabitFrequencyUnit> unit;
    std::optional<std::int64_t> times;
    std::vector<std::pair<std::string, double>> checkins;
    std::string askedOn;
    const char* en;
    const char* zh;
};

} // namespace

// A weekly habit adds up Monday to Sunday, while daily, monthly and unset frequencies count just
// the asked day. That is why the monthly case shows 1/10 although the day before has a check-in
// too. The sum is cut to a whole number, so 2.7 reads as 2, and it may exceed the target, as in
// 3/2.
TEST(HabitProgress, CountsTheDayOrTheIsoWeekAgainstTheTarget) {
    // 2025-03-05 is a Wednesday; its week runs 03-03 .. 03-09.
    const ProgressCase cases[] = {
        {"week, Monday and Sunday", HabitFrequencyUnit::week, 3, {{"2025-03-03", 1}, {"2025-03-09", 1}}, "2025-03-05",
         "2/3 w", "2/3 周"},
        {"week, next Monday ignored", HabitFrequencyUnit::week, 3,
         {{"2025-03-03", 1}, {"2025-03-09", 1}, {"2025-03-10", 1}}, "2025-03-05", "2/3 w", "2/3 周"},
        {"day, not capped", HabitFrequencyUnit::day, 2, {{"2025-03-05", 3}}, "2025-03-05", "3/2 d", "3/2 日"},
        {"month counted per day", HabitFrequencyUnit::month, 10, {{"2025-03-05", 1}, {"2025-03-04", 1}},
         "2025-03-05", "1/10 d", "1/10 日"},
        {"no frequency, none yet", std::nullopt, std::nullopt, {}, "2025-03-05", "0/1 d", "0/1 日"},
        {"no frequency, one", std::nullopt, std::nullopt, {{"2025-03-05", 1}}, "2025-03-05", "1/1 d", "1/1 日"},
        {"fraction truncated", HabitFrequencyUnit::day, 3, {{"2025-03-05", 2.7}}, "2025-03-05", "2/3 d", "2/3 日"},
    };
    // A new fixture per case keeps check-ins apart; front() further down also relies on there
    // being one habit.
    for (const auto& c : cases) {
        HabitFixture f;
        HabitOptions o;
        o.frequencyUnit = c.unit;
        o.frequencyTimes = c.times;
        const std::string id = f.habit("Read", "2025-01-01", o);
        for (const auto& [date, value] : c.checkins) f.habits().upsertCheckin({id, date, value, CheckinStatus::done, ""});
        const auto habit = f.habits().listActive().front();
        const auto value = f.container.read(habitProgressProvider(HabitProgressQuery::of(habit, c.askedOn)));
        ASSERT_TRUE(value.hasData()) << c.name;
        EXPECT_EQ(habitProgressLabel(AppLocalizations::en(), value.value()), c.en) << c.name;
        EXPECT_EQ(habitProgressLabel(AppLocalizations::zh(), value.value()), c.zh) << c.name;
    }
}

TEST(HabitProgress, StoredTimesBelowOneTargetOneAndEveryStatusButDeletedCounts) {
    HabitFixture f;
    const std::string id = f.habit("Run");
    // A row written by another device may carry 0 times.
    f.db->execute("UPDATE habit SET frequency_unit = 'day', frequency_times = 0 WHERE id = ?", {id});
    // A skipped check-in counts towards progress, unlike in the chart series, where "done" rows
    // alone add up.
    f.habits().upsertCheckin({id, "2025-03-04", 1, CheckinStatus::skip, ""});
    const std::string other = f.habit("Swim");
    // The check-in is stored and then deleted, so that a deleted row exists for the day and has to
    // be left out of the count.
    const std::string gone = f.habits().upsertCheckin({other, "2025-03-04", 1, CheckinStatus::done, ""});
    f.habits().deleteCheckin(gone);
    auto progressOf = [&](const std::string& habitId) {
        for (const auto& h : f.habits().listActive())
            if (h.id == habitId) return f.container.read(habitProgressProvider(HabitProgressQuery::of(h, "2025-03-04"))).value();
        ADD_FAILURE() << "no habit " << habitId;
        return HabitProgress{};
    };
    // The fields are count, target and whether the count is for a week. The stored 0 times became
    // a target of 1, so there is no "1/0" to show.
    EXPECT_EQ(progressOf(id), (HabitProgress{1, 1, false}));
    const auto swim = progressOf(other);
    EXPECT_EQ(swim.count, 0);
}

TEST(HabitProgress, EqualQueriesShareOneEntryAndTheResetRecounts) {
    HabitFixture f;
    const std::string id = f.habit("Read", "2025-01-01", frequency(HabitFrequencyUnit::week, 3));
    const auto habit = f.habits().listActive().front();
    const HabitProgressQuery a = HabitProgressQuery::of(habit, "2025-03-04");
    // Built by hand with the unit as text, this must equal the query derived from the stored habit
    // in value and in hash.
    const HabitProgressQuery b{id, "2025-03-04", std::string("week"), 3};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<HabitProgressQuery>{}(a), std::hash<HabitProgressQuery>{}(b));
    // Comparing addresses shows that equal queries lead to the same provider object. With two
    // objects, the container would keep two entries for the same progress.
    EXPECT_EQ(&habitProgressProvider(a), &habitProgressProvider(b));
    HabitProgressQuery c = b;
    c.frequencyTimes = 4;
    EXPECT_NE(&habitProgressProvider(a), &habitProgressProvider(c));
    EXPECT_NE(std::hash<HabitProgressQuery>{}(a), std::hash<HabitProgressQuery>{}(HabitProgressQuery{id, "2025-03-04", std::nullopt, 3}));

    // Reading before the write puts a 0 in the container. The 1 after the reset therefore proves a
    // recount and not just a first read.
    EXPECT_EQ(f.container.read(habitProgressProvider(a)).value().count, 0);
    f.habits().incrementCheckin("2025-03-04", id);
    invalidateHabitCheckinProviders(f.container);
    EXPECT_EQ(f.container.read(habitProgressProvider(a)).value().count, 1);
}

TEST(HabitProgress, OneWeekReadGivesEveryHabitThePerHabitProgress) {
    HabitFixture f; // today is 2025-03-04, a Tuesday
    const std::string weekly = f.habit("Read", "2025-01-01", frequency(HabitFrequencyUnit::week, 3));
    const std::string daily = f.habit("Run", "2025-01-01", frequency(HabitFrequencyUnit::day, 2));
    const std::string monthly = f.habit("Swim", "2025-01-01", frequency(HabitFrequencyUnit::month, 10));
    const std::string plain = f.habit("Walk");
    f.habit("Idle"); // never checked in
    f.habit("New", "2025-03-04", frequency(HabitFrequencyUnit::week, 2));
    for (const auto& [id, date, value] : std::vector<std::tuple<std::string, std::string, double>>{
             {weekly, "2025-03-02", 1}, {weekly, "2025-03-03", 1}, {weekly, "2025-03-09", 2.5}, {weekly, "2025-03-10", 1},
             {daily, "2025-03-04", 3}, {daily, "2025-03-05", 0.7}, {monthly, "2025-03-04", 1}, {monthly, "2025-03-03", 4},
             {plain, "2025-03-09", 1}})
        f.habits().upsertCheckin({id, date, value, CheckinStatus::done, ""});
    // A deleted check-in for today is added on purpose, so that both ways of reading have to leave
    // it out.
    f.habits().deleteCheckin(f.habits().upsertCheckin({plain, "2025-03-04", 1, CheckinStatus::done, ""}));

    const auto habits = f.habits().listActive();
    ASSERT_EQ(habits.size(), 6u);
    // Sunday before, Monday, today, Sunday, next Monday; and text that is no date.
    for (const std::string date : {"2025-03-02", "2025-03-03", "2025-03-04", "2025-03-09", "2025-03-10", "soon"}) {
        const auto sums = f.container.read(habitWeekSumsProvider(date));
        for (const HabitData& h : habits) {
            const auto query = HabitProgressQuery::of(h, date);
            const auto one = f.container.read(habitProgressProvider(query));
            // For text that is no date the test does not fix the outcome, just that both providers
            // either have data or do not. The values are compared only when there are some.
            ASSERT_EQ(sums.hasData(), one.hasData()) << date << " " << h.name;
            if (one.hasData()) EXPECT_EQ(habitProgressFrom(sums.value(), query), one.value()) << date << " " << h.name;
        }
    }
    // The comparison above could pass with both sides wrong in the same way, so one result is also
    // checked against fixed numbers: 1 + 2.5 = 3.5, cut to 3.
    const auto read = std::find_if(habits.begin(), habits.end(), [&](const HabitData& h) { return h.id == weekly; });
    EXPECT_EQ(habitProgressFrom(f.container.read(habitWeekSumsProvider("2025-03-09")).value(),
                                HabitProgressQuery::of(*read, "2025-03-09")),
              (HabitProgress{3, 3, true})); // 1 + 2.5, Sunday before and next Monday left out

    // A check-in reaches the week's sums after the shared reset.
    f.habits().incrementCheckin("2025-03-04", plain);
    invalidateHabitCheckinProviders(f.container);
    const auto again = f.container.read(habitWeekSumsProvider("2025-03-04"));
    // The day's sum starts again from the new check-in: the deleted one with value 1 is not picked
    // up, or this would be 2.
    EXPECT_EQ(again.value().byHabit.at(plain).day, 1.0);
}

TEST(HabitProgress, DateHelpersAndTheRangeProviderDates) {
    using namespace habit_dates;
    // 2025-03-02 is a Sunday, so it belongs to the week that began on 02-24. A Monday gives
    // itself, and a day that does not exist, like 02-30, comes back unchanged.
    EXPECT_EQ(mondayOf("2025-03-02"), "2025-02-24");
    EXPECT_EQ(mondayOf("2025-03-05"), "2025-03-03");
    EXPECT_EQ(mondayOf("2025-03-03"), "2025-03-03");
    EXPECT_EQ(mondayOf("2025-02-30"), "2025-02-30");
    // 2024 is a leap year, so the day before 03-01 is 02-29. Text that is no date is returned as
    // it was.
    EXPECT_EQ(shiftIsoDate("2024-03-01", -1), "2024-02-29");
    EXPECT_EQ(shiftIsoDate("2024-12-31", 1), "2025-01-01");
    EXPECT_EQ(shiftIsoDate("2025-03-04", -6), "2025-02-26");
    EXPECT_EQ(shiftIsoDate("soon", 3), "soon");

    HabitFixture f; // today 2025-03-04
    const std::string id = f.habit("Read");
    // The dates sit on both sides of each range's start. Seven days up to 03-04 begin on 02-26, so
    // 02-25 is out; thirty begin on 02-03, so 02-02 is out.
    for (const char* d : {"2025-02-02", "2025-02-03", "2025-02-25", "2025-02-26", "2025-03-04"})
        f.habits().upsertCheckin({id, d, 1, CheckinStatus::done, ""});
    // The dates are joined in the order the provider returns them, so the comparison checks the
    // order as well as the selection.
    auto dates = [&](int n) {
        std::string out;
        const auto rows = f.container.read(habitManagerRangeCheckinsProvider(n));
        for (const auto& c : rows.value()) out += c.date + " ";
        return out;
    };
    EXPECT_EQ(dates(7), "2025-02-26 2025-03-04 ");
    EXPECT_EQ(dates(30), "2025-02-03 2025-02-25 2025-02-26 2025-03-04 ");
    EXPECT_EQ(f.container.read(habitManagerTodayCheckinsProvider).value().size(), 1u);
}
