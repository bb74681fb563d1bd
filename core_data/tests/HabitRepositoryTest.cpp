/*
 * Exercises how habits and their daily check-ins are stored, counted, scheduled and copied onto
 * the day's plan. The database tests call the habit repository, then read the result back as table
 * rows, as change log entries, or as a dump taken before and after to show that a call wrote
 * nothing. A habit has to exist before it can be checked in, and a check-in made with backfill
 * also writes a plan item for that date. The schedule tests need no database, since they pass
 * habits built in memory to static functions. Time comes from a clock that the tests move by hand,
 * so timestamps and minutes can be compared exactly.
 */
#include "core_data/tests/RepositoryFixture.h"

#include "core_domain/Dates.h"

#include <functional>

using namespace zp;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Fixture for the tests that need a database. The day constant is a Monday and the day after the
// clock's starting date, so a test that cares about the time of a check-in has to move the clock
// first.
class Habits : public test::RepositoryTest {
protected:
    static constexpr const char* day = "2025-06-16";
    HabitRepository& habits = repos.habit;

    HabitData habit(const std::string& id) { return *db->habit().findById(id); }
    // Orders by date before creation time, so an item for an earlier date comes first even when it
    // was written last; tests that index into the result rely on this.
    std::vector<PlanItemData> habitItems() {
        return db->planItem().select({.where = "source_type = 'habit'", .orderBy = "date, created_at"});
    }
    // Sets the clock to a minute counted from midnight on the given date, such as 607 for 10:07.
    // The optional is dereferenced unchecked, so the date must be a real one.
    void at(const std::string& date, std::int64_t minute) { clock.setMillis(*remindAtMillis(date, minute)); }
};

// Fills in only the fields that the schedule rules read. The habit is never saved, so it serves
// the static functions but has no row to look up.
HabitData scheduled(const std::string& type, std::optional<std::int64_t> n, const std::string& weekdays,
                    const std::string& start) {
    HabitData h;
    h.scheduleType = type;
    h.weeklyN = n;
    h.weekdays = weekdays;
    h.startDate = start;
    return h;
}

} // namespace

TEST_F(Habits, CreateLogsWhatDiffersFromTheDefaultsAndUpdatesLogOnlyWhatTheyName) {
    std::string id = habits.create("  Run  ", "2025-06-01",
                                   {.description = "5k", .frequencyUnit = HabitFrequencyUnit::week, .frequencyTimes = 3});
    HabitData h = habit(id);
    EXPECT_EQ(h.name, "Run");
    EXPECT_EQ(h.rev, 1);
    EXPECT_EQ(h.originDeviceId, "dev-a");
    EXPECT_EQ(h.frequencyUnit, "week");
    // Gives the second habit a later creation time, so that it is the last one in the active list
    // below.
    clock.advanceMillis(1);
    EXPECT_EQ(habits.createHabit({.name = "Read", .description = ""}).size(), 36u);
    EXPECT_EQ(habits.listActive().back().startDate, "2025-06-15"); // today in Shanghai
    EXPECT_EQ(habits.listActive().back().frequencyUnit, std::nullopt);

    // Unlike the name, which is trimmed on create, a description keeps its surrounding spaces.
    habits.updateHabit(id, {.description = " longer "});
    habits.updateHabit(id, {});                                   // nothing to change
    habits.updateHabit(id, {.name = "Run", .description = " longer "}); // what it holds already
    // The unit and the times form a pair, so clearing sets both to null in a single update.
    habits.updateHabit(id, {.clearFrequency = true});
    habits.archive(id);
    // Archiving an archived habit is accepted but adds neither a revision nor a log entry.
    habits.archive(id);

    h = habit(id);
    EXPECT_EQ(h.description, " longer ");
    EXPECT_EQ(h.frequencyUnit, std::nullopt);
    EXPECT_EQ(h.frequencyTimes, std::nullopt);
    EXPECT_EQ(h.archived, 1);
    // Create gives 1, then the description, the cleared frequency and the first archive add one
    // each. The empty update, the update with equal values and the second archive add nothing.
    EXPECT_EQ(h.rev, 4);
    Entries entries = logEntries();
    // Two creates and three effective updates. Entry 1 belongs to the second habit, which is why
    // the updates of the first start at index 2.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].second,
              R"({"name":"Run","start_date":"2025-06-01","description":"5k","frequency_unit":"week","frequency_times":3})");
    EXPECT_EQ(entries[2].second, R"({"description":" longer "})");
    EXPECT_EQ(entries[3].second, R"({"frequency_unit":null,"frequency_times":null})");
    EXPECT_EQ(entries[4].second, R"({"archived":1})");
    EXPECT_EQ(habits.listActive().size(), 1u);
}

// The limits are inclusive: 24 a day, 7 a week, 31 a month. The refusal test further down covers
// the first value beyond each of them.
TEST_F(Habits, FrequencyIsAcceptedUpToWhatItsUnitHolds) {
    for (auto [unit, times] : std::vector<std::pair<HabitFrequencyUnit, std::int64_t>>{
             {HabitFrequencyUnit::day, 24}, {HabitFrequencyUnit::week, 7}, {HabitFrequencyUnit::month, 31},
             {HabitFrequencyUnit::week, 1}}) {
        std::string id = habits.createHabit({.name = "h", .frequencyUnit = unit, .frequencyTimes = times});
        EXPECT_EQ(habit(id).frequencyTimes, times);
        // Sends the same pair through the update path, which has to accept the same limits as
        // create.
        habits.updateHabit(id, {.frequencyUnit = unit, .frequencyTimes = times});
    }
}

TEST_F(Habits, ADeletedHabitCanStillChangeButLeavesTheLists) {
    std::string id = habits.create("Run", day);
    clock.advanceMillis(1000);
    habits.softDeleteHabit(id);
    habits.updateHabit(id, {.name = "Walk"});
    habits.archive(id);
    HabitData h = habit(id);
    EXPECT_EQ(h.deletedAt, start + 1000);
    EXPECT_EQ(h.name, "Walk");
    // Create, delete, rename and archive each add one: a deletion only stamps the row, so later
    // changes still reach it and are still counted.
    EXPECT_EQ(h.rev, 4);
    EXPECT_EQ(logEntries()[1], (Entries::value_type{"delete", R"({"deleted_at":1750000001000})"}));
    EXPECT_TRUE(habits.listActive().empty());
    EXPECT_TRUE(habits.listScheduledFor(day).empty());
}

// For a daily habit the distance from the start must be a multiple of N and not negative. With N =
// 3 from 2024-01-01, 01-04 and 01-07 are 3 and 6 days on and due, 01-05 is 4 days on and not, and
// 2023-12-29 is refused although it lies exactly 3 days before. A null N means plain every day and
// ignores the start, so 2023-12-01 is due. An unreadable start with an interval is never due.
TEST(HabitSchedule, DueOnDate) {
    struct Case {
        HabitData habit;
        const char* date;
        bool due;
    };
    // Weekly intervals count Monday weeks. A start on Wednesday 2024-01-03 belongs to the week of
    // 01-01, so with N = 2 that Monday is due even though it precedes the start, 01-08 is in the
    // skipped week, and 01-15 is due again. In a weekday list, spaces and repeats are harmless and
    // entries such as x or 9 are ignored. An empty list means every day for weekly_n but no day
    // for weekdays, and an impossible date such as 2024-02-30 is not due even when all seven days
    // are listed.
    const std::vector<Case> cases = {
        // Every N days from the start, never before it.
        {scheduled("daily", std::nullopt, "", "2024-01-01"), "2023-12-01", true},
        {scheduled("daily", 1, "", "2024-01-01"), "2024-01-05", true},
        {scheduled("daily", 3, "", "2024-01-01"), "2024-01-01", true},
        {scheduled("daily", 3, "", "2024-01-01"), "2024-01-04", true},
        {scheduled("daily", 3, "", "2024-01-01"), "2024-01-07", true},
        {scheduled("daily", 3, "", "2024-01-01"), "2024-01-05", false},
        {scheduled("daily", 3, "", "2024-01-01"), "2023-12-29", false},
        {scheduled("daily", 3, "", "not a date"), "2024-01-04", false},
        {scheduled("daily", 2, "", "2024-02-28"), "2024-03-01", true}, // across a leap day
        // Listed weekdays of every N-th week, counted from the start's week.
        {scheduled("weekly_n", 2, "1,3", "2024-01-03"), "2024-01-01", true},
        {scheduled("weekly_n", 2, "1,3", "2024-01-03"), "2024-01-08", false},
        {scheduled("weekly_n", 2, "1,3", "2024-01-03"), "2024-01-15", true},
        {scheduled("weekly_n", 2, "1,3", "2024-01-03"), "2024-01-16", false},
        {scheduled("weekly_n", 2, "1,3", "2024-01-03"), "2023-12-25", false},
        {scheduled("weekly_n", 1, "7", "2024-01-03"), "2024-01-07", true},
        {scheduled("weekly_n", 3, "", "2024-01-03"), "2024-01-09", true}, // no weekdays: every day
        // Listed weekdays every week; the start and the interval play no part.
        {scheduled("weekdays", 2, "1,3,5", "2024-06-01"), "2024-01-05", true},
        {scheduled("weekdays", std::nullopt, "1,3,5", "2024-01-01"), "2024-01-06", false},
        {scheduled("weekdays", std::nullopt, "", "2024-01-01"), "2024-01-01", false},
        {scheduled("weekdays", std::nullopt, " 1 , 3,x,9, 3", "2024-01-01"), "2024-01-03", true},
        {scheduled("weekdays", std::nullopt, " 1 , 3,x,9, 3", "2024-01-01"), "2024-01-02", false},
        {scheduled("weekdays", std::nullopt, "1,2,3,4,5,6,7", "2024-01-01"), "2024-02-30", false},
    };
    // The message prints the whole rule, since the rows have no names; a null interval shows as
    // n=0.
    for (const auto& c : cases)
        EXPECT_EQ(HabitRepository::isScheduledFor(c.habit, c.date), c.due)
            << c.habit.scheduleType << " n=" << c.habit.weeklyN.value_or(0) << " [" << c.habit.weekdays << "] from "
            << c.habit.startDate << " on " << c.date;
}

// An interval schedule is a daily one with N of at least 2, or a weekly_n one that has both an N
// and listed weekdays. A weekly_n habit without weekdays is due every day, so it does not count,
// whatever its N. Only interval habits get upcoming plan items.
TEST(HabitSchedule, IntervalSchedulesAndDateHelpers) {
    EXPECT_FALSE(HabitRepository::isIntervalSchedule(scheduled("daily", std::nullopt, "", "2024-01-01")));
    EXPECT_FALSE(HabitRepository::isIntervalSchedule(scheduled("daily", 1, "", "2024-01-01")));
    EXPECT_TRUE(HabitRepository::isIntervalSchedule(scheduled("daily", 2, "", "2024-01-01")));
    EXPECT_TRUE(HabitRepository::isIntervalSchedule(scheduled("weekly_n", 1, "1", "2024-01-01")));
    EXPECT_FALSE(HabitRepository::isIntervalSchedule(scheduled("weekly_n", 3, "", "2024-01-01")));
    EXPECT_FALSE(HabitRepository::isIntervalSchedule(scheduled("weekly_n", std::nullopt, "1", "2024-01-01")));
    EXPECT_FALSE(HabitRepository::isIntervalSchedule(scheduled("weekdays", 1, "1", "2024-01-01")));

    // 1 day to reach January, 31 for January and 28 for February make 60. The result is signed,
    // and a date that does not exist gives no value instead of rolling over.
    EXPECT_EQ(HabitRepository::daysBetween("2024-12-31", "2025-03-01"), 60);
    EXPECT_EQ(HabitRepository::daysBetween("2025-03-01", "2025-02-28"), -1);
    EXPECT_EQ(HabitRepository::daysBetween("2025-02-29", "2025-03-01"), std::nullopt);
    EXPECT_EQ(HabitRepository::mondayOf("2024-01-07"), "2024-01-01"); // Sunday
    EXPECT_EQ(HabitRepository::mondayOf("2025-01-01"), "2024-12-30");
    // Text that is not a date comes back unchanged, so a caller cannot take the result for a valid
    // Monday without checking.
    EXPECT_EQ(HabitRepository::mondayOf("soon"), "soon");
    // Weeks are counted between the Mondays of the two dates, not as days divided by seven: Sunday
    // to the next Monday is one day but already one week.
    EXPECT_EQ(HabitRepository::weeksBetween("2024-01-07", "2024-01-08"), 1);
    EXPECT_EQ(HabitRepository::weeksBetween("2024-01-08", "2024-01-07"), -1);
    EXPECT_EQ(HabitRepository::weeksBetween("2024-01-01", "x"), std::nullopt);
}

// The list adds a start date check to the schedule rule. The rule alone would call Swim due on
// 2024-01-01, because that Monday lies in the week of its start.
TEST_F(Habits, ScheduledListKeepsActiveHabitsThatHaveStarted) {
    std::string weekly = habits.create("Swim", "2024-01-03", {.scheduleType = "weekly_n", .weeklyN = 2, .weekdays = "1,3"});
    clock.advanceMillis(1);
    std::string daily = habits.create("Read", "2023-12-01");
    std::string archived = habits.create("Old", "2023-12-01");
    habits.archive(archived);
    // Returns ids in the order of the list, so the comparisons below also fix that order: the
    // habit created first comes first.
    auto ids = [&](const std::string& date) {
        std::vector<std::string> out;
        for (const auto& h : habits.listScheduledFor(date)) out.push_back(h.id);
        return out;
    };
    EXPECT_EQ(ids("2024-01-01"), (std::vector<std::string>{daily})); // Swim is due, but has not started
    EXPECT_EQ(ids("2024-01-15"), (std::vector<std::string>{weekly, daily}));
}

TEST_F(Habits, CountsGoUpAndDownKeepingStatusAndNote) {
    std::string id = habits.create("Water", day);
    EXPECT_EQ(habits.checkinCount(day, id), 0.0);
    EXPECT_EQ(habits.incrementCheckin(day, id), 1.0);
    EXPECT_EQ(habits.incrementCheckin(day, id), 2.0); // two quick taps count twice
    HabitCheckinData row = *habits.findCheckin(id, day);
    EXPECT_EQ(row.status, "done");
    EXPECT_EQ(row.rev, 2);

    // An upsert overwrites value, status and note on the row of that habit and date. The counting
    // calls that follow may change only the value, so skip and ill have to survive to the end.
    habits.upsertCheckin({.habitId = id, .date = day, .value = 2.0, .status = CheckinStatus::skip, .note = "ill"});
    EXPECT_EQ(habits.decrementCheckin(day, id), 1.0);
    // The count reaches 0 but the row stays live, with its status and note. No plan item exists
    // for this day, and counting down with backfill does not create one.
    EXPECT_EQ(habits.decrementCheckinAndBackfill(day, id), 0.0);
    std::string before = dump();
    EXPECT_EQ(habits.decrementCheckin(day, id), 0.0); // stays at 0, writes nothing
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(habits.incrementCheckin(day, id), 1.0);

    row = *habits.findCheckin(id, day);
    EXPECT_EQ(row.status, "skip");
    EXPECT_EQ(row.note, "ill");
    EXPECT_EQ(db->habitCheckin().count(), 1);
    EXPECT_TRUE(habitItems().empty());
    Entries entries = logEntries();
    // Entry 0 is the habit itself. The first check-in leaves out the note because it is still the
    // default, while later counts log status, value and note together even if only the value
    // moved.
    EXPECT_EQ(entries[1].second, R"({"habit_id":")" + id + R"(","date":"2025-06-16","status":"done","value":1.0})");
    EXPECT_EQ(entries[2].second, R"({"status":"done","value":2.0,"note":""})");
    EXPECT_EQ(entries.back().second, R"({"status":"skip","value":1.0,"note":"ill"})");
    // Counting down on a day without a check-in returns 0 and must not create a row.
    EXPECT_EQ(habits.decrementCheckin("2025-06-17", id), 0.0);
    EXPECT_FALSE(habits.findCheckin(id, "2025-06-17"));
}

TEST_F(Habits, CheckingInAgainAfterADeleteRevivesTheOneRow) {
    std::string id = habits.create("Water", day);
    // Value, status and note all differ from what a fresh check-in has, so anything carried over
    // by the revival would show.
    habits.upsertCheckin({.habitId = id, .date = day, .value = 3.0, .status = CheckinStatus::failed, .note = "n"});
    std::string checkin = habits.findCheckin(id, day)->id;
    clock.advanceMillis(1000);
    // Returns how many live check-ins were deleted, so the repeat below gives 0.
    EXPECT_EQ(habits.deleteCheckinsOf(day, id), 1);
    EXPECT_EQ(habits.checkinCount(day, id), 0.0);
    EXPECT_EQ(habits.deleteCheckinsOf(day, id), 0);
    clock.advanceMillis(1000);
    EXPECT_EQ(habits.incrementCheckin(day, id), 1.0); // starts over, not from 3

    auto rows = db->habitCheckin().select();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, checkin);
    // Insert, delete and revival make three revisions of one row. It keeps its id and creation
    // time, while value, status and note start afresh.
    EXPECT_EQ(rows[0].rev, 3);
    EXPECT_EQ(rows[0].deletedAt, std::nullopt);
    EXPECT_EQ(rows[0].status, "done");
    EXPECT_EQ(rows[0].note, "");
    EXPECT_EQ(rows[0].createdAt, start);
    EXPECT_EQ(rows[0].updatedAt, start + 2000);
    Entries entries = logEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2], (Entries::value_type{"delete", R"({"deleted_at":1750000001000})"}));
    // The revival logs the full check-in again, with an explicit null for deleted_at that undoes
    // the delete entry before it.
    EXPECT_EQ(entries[3].second, R"({"habit_id":")" + id +
                                     R"(","date":"2025-06-16","status":"done","value":1.0,"note":"","deleted_at":null})");
}

TEST_F(Habits, DeletingAMissingCheckinWritesNothing) {
    std::string id = habits.create("Water", day);
    habits.incrementCheckin(day, id);
    std::string before = dump();
    // An unknown id is reported by the return value, not by an exception, unlike an unknown habit.
    EXPECT_FALSE(habits.deleteCheckin("nope"));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(habits.deleteCheckin(habits.findCheckin(id, day)->id));
}

// The item covers the 15 minutes up to the check-in, cut off at midnight: 607 gives 592 to 607,
// while 10 gives 0 to 10. At minute 0 the end is pushed to 1, so the item is never empty.
TEST_F(Habits, BackfillEndsAtTheMinuteOfTheCheckin) {
    struct Case {
        std::int64_t minute;
        std::int64_t start, end;
    };
    for (const Case& c : std::vector<Case>{{607, 592, 607}, {10, 0, 10}, {5, 0, 5}, {0, 0, 1}, {1439, 1424, 1439}}) {
        // A new habit for each case, because a second check-in of the same habit and day would
        // move the existing item instead of adding one.
        std::string id = habits.create("Stretch", day);
        at(day, c.minute);
        habits.incrementCheckinAndBackfill(day, id);
        auto items = db->planItem().select({.where = "source_id = ?", .params = {id}});
        ASSERT_EQ(items.size(), 1u) << c.minute;
        EXPECT_EQ(items[0].plannedStart, c.start) << c.minute;
        EXPECT_EQ(items[0].plannedEnd, c.end) << c.minute;
    }
}

TEST_F(Habits, BackfillRecordsTheCheckinOnOneDoneItemOfTheDay) {
    std::string id = habits.create("Stretch", day);
    // 9:07 is minute 547, so the item is expected to run from 532 to 547.
    at(day, 9 * 60 + 7);
    EXPECT_EQ(habits.incrementCheckinAndBackfill(day, id), 1.0);
    auto items = habitItems();
    ASSERT_EQ(items.size(), 1u);
    PlanItemData item = items[0];
    EXPECT_EQ(item.title, "Stretch");
    EXPECT_EQ(item.status, "done");
    EXPECT_EQ(item.doneAt, clock.millis());
    EXPECT_EQ(item.resultNote, "习惯打卡：Stretch");
    EXPECT_EQ(item.sourceId, id);
    EXPECT_EQ(item.isHabitRef, 1);
    EXPECT_EQ(item.plannedStart, 532);
    EXPECT_EQ(item.plannedEnd, 547);
    // The last log entry is the plan item's, not the check-in's: with backfill the count is
    // written first and the item after it.
    auto image = nlohmann::json::parse(logEntries().back().second);
    EXPECT_EQ(image["status"], "done");
    EXPECT_EQ(image["result_note"], "习惯打卡：Stretch");
    EXPECT_EQ(image["source_type"], "habit");

    // The rename shows which texts are fixed when the item is made and which are rewritten: the
    // next check-in puts the new name into the result note only.
    habits.updateHabit(id, {.name = "Stretch well"});
    at(day, 600);
    EXPECT_EQ(habits.incrementCheckinAndBackfill(day, id), 2.0);
    items = habitItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, item.id);
    EXPECT_EQ(items[0].title, "Stretch"); // the item keeps its title
    // The second check-in, at minute 600, moves the same item to 585 to 600 and raises its
    // revision, rather than adding another.
    EXPECT_EQ(items[0].plannedStart, 585);
    EXPECT_EQ(items[0].doneAt, clock.millis());
    EXPECT_EQ(items[0].rev, 2);
    EXPECT_EQ(logEntries().back().second,
              R"({"status":"done","result_note":"习惯打卡：Stretch well","done_at":)" + std::to_string(clock.millis()) +
                  R"(,"planned_start":585,"planned_end":600})");

    // Yesterday's check-in, made now, sits at the time of day it was made.
    at(day, 14 * 60 + 30);
    // The date argument decides which day the item belongs to, and the clock decides only the
    // time. 14:30 is minute 870, so the item for the 15th runs from 855 to 870 and sorts ahead of
    // the one for the 16th.
    habits.incrementCheckinAndBackfill("2025-06-15", id);
    items = habitItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].date, "2025-06-15");
    EXPECT_EQ(items[0].plannedStart, 855);
    EXPECT_EQ(items[0].plannedEnd, 870);
    EXPECT_EQ(habits.checkinCount("2025-06-15", id), 1.0);
}

TEST_F(Habits, AFailedBackfillTakesTheCountBackWithIt) {
    std::string id = habits.create("Stretch", day);
    // Starts from a count of 1, so that the failing call has an existing value to restore and not
    // just a row to drop.
    habits.incrementCheckin(day, id);
    // The trigger makes the plan item insert fail after the count has gone up. Count and item must
    // therefore share one transaction; otherwise the count would stay at 2.
    db->executeScript("CREATE TEMP TRIGGER no_items BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    std::string before = dump();
    EXPECT_ANY_THROW(habits.incrementCheckinAndBackfill(day, id));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(habits.checkinCount(day, id), 1.0);
}

TEST_F(Habits, UpcomingItemsForIntervalHabitsBecomeTheCheckinRecord) {
    // Giving only an interval keeps the default schedule type, and the dates checked below show
    // that it counts in days.
    std::string everyOther = habits.create("Run", day, {.weeklyN = 2});
    std::vector<std::string> ids = habits.materializeUpcoming(day, everyOther);
    // Seven items, 0 to 12 days after the first day, so the last falls on 2025-06-28. The one 14
    // days on, 06-30, is already outside the window.
    ASSERT_EQ(ids.size(), 7u);
    auto items = habitItems();
    ASSERT_EQ(items.size(), 7u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, ids[i]);
        EXPECT_EQ(items[i].date, shiftIsoDate(day, 2 * static_cast<std::int64_t>(i)));
        EXPECT_EQ(items[i].status, "pending");
        // Items laid out ahead get a fixed slot, 9:00 to 9:30, until a check-in moves them.
        EXPECT_EQ(items[i].plannedStart, 540);
        EXPECT_EQ(items[i].plannedEnd, 570);
        EXPECT_EQ(items[i].isHabitRef, 1);
        EXPECT_EQ(items[i].title, "Run");
    }
    std::string before = dump();
    // Days that already have an item are skipped and only new ids are returned, so the call can be
    // repeated freely.
    EXPECT_TRUE(habits.materializeUpcoming(day, everyOther).empty());
    EXPECT_EQ(dump(), before);

    at("2025-06-18", 7 * 60);
    // The check-in takes over the pending item of its date, the second in the list, instead of
    // adding an eighth. At 7:00, minute 420, its start moves from 540 to 405.
    habits.incrementCheckinAndBackfill("2025-06-18", everyOther);
    items = habitItems();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[1].id, ids[1]);
    EXPECT_EQ(items[1].status, "done");
    EXPECT_EQ(items[1].plannedStart, 405);

    // A habit that started later gets items from its start only; a day before the start of
    // a weekly habit is not laid out.
    std::string later = habits.create("Lift", "2025-06-20", {.scheduleType = "weekly_n", .weeklyN = 1, .weekdays = "5"});
    // Of the Fridays from the start on, 07-04 is already past the window that opens on 06-16.
    EXPECT_EQ(habits.materializeUpcoming(day, later).size(), 2u); // 06-20 and 06-27

    std::string daily = habits.create("Read", day);
    std::string archived = habits.create("Old", day, {.weeklyN = 3});
    habits.archive(archived);
    before = dump();
    // A plain daily habit and an archived interval habit both yield an empty list without an
    // error, whereas a deleted or unknown habit is refused.
    EXPECT_TRUE(habits.materializeUpcoming(day, daily).empty());
    EXPECT_TRUE(habits.materializeUpcoming(day, archived).empty());
    EXPECT_EQ(dump(), before);
}

TEST_F(Habits, RangeQueriesSeeLiveCheckinsOnly) {
    std::string a = habits.create("A", "2025-06-01");
    std::string b = habits.create("B", "2025-06-01");
    std::vector<std::size_t> seen;
    // The watcher is registered before any check-in exists, so its first call reports 0 rows. The
    // handle stays in a variable for the whole test.
    auto watch = habits.watchCheckinsByDate(day, [&](const auto& rows) { seen.push_back(rows.size()); });
    for (const CheckinUpsert& c : {CheckinUpsert{.habitId = a, .date = "2025-06-17", .value = 2.5},
                                   CheckinUpsert{.habitId = b, .date = day},
                                   CheckinUpsert{.habitId = a, .date = day, .value = 4.0},
                                   CheckinUpsert{.habitId = a, .date = "2025-06-14", .value = 8.0}}) {
        habits.upsertCheckin(c);
        // Spaces out the creation times, so that two check-ins on the same date have a definite
        // order.
        clock.advanceMillis(1);
    }
    habits.deleteCheckin(habits.findCheckin(a, "2025-06-14")->id);

    // 2.5 and 4.0 add up to 6.5; the deleted 8.0 is left out.
    EXPECT_EQ(habits.checkinCountInRange(a, "2025-06-01", "2025-06-30"), 6.5);
    EXPECT_EQ(habits.checkinCountInRange(a, day, day), 4.0);
    // A range whose end lies before its start is empty, not an error, here and in the list query
    // below.
    EXPECT_EQ(habits.checkinCountInRange(a, "2025-06-30", "2025-06-01"), 0.0);
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& r : habits.listCheckinsRange("2025-06-01", "2025-06-30")) listed.emplace_back(r.date, r.habitId);
    // Sorted by date and then by creation, so B comes before A on the shared day because its
    // check-in was made first.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{day, b}, {day, a}, {"2025-06-17", a}}));
    EXPECT_TRUE(habits.listCheckinsRange("2025-06-30", "2025-06-01").empty());
    // One habit's rows: the other habit's and the deleted one stay out.
    std::vector<std::string> ofA;
    for (const auto& r : habits.listCheckinsRangeOf(a, "2025-06-01", "2025-06-30")) ofA.push_back(r.date);
    EXPECT_EQ(ofA, (std::vector<std::string>{day, "2025-06-17"}));
    EXPECT_EQ(habits.listCheckinsRangeOf(a, day, "2025-06-16").size(), 1u);
    // Only the first and last calls are compared, which leaves open how often the watcher runs in
    // between. The last one sees the two check-ins of the day.
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), 2u);
}

// Each refused call carries its message and leaves every table as it was.
TEST_F(Habits, RefusalsCarryTheirMessageAndChangeNothing) {
    // One live and one deleted habit, so the cases can tell unknown, deleted and valid ids apart.
    std::string id = habits.create("Kept", day);
    std::string gone = habits.create("Gone", day);
    habits.softDeleteHabit(gone);
    const std::string nope = "nope";
    using U = HabitFrequencyUnit;
    auto frequency = [&](std::optional<U> unit, std::optional<std::int64_t> times) {
        // Copies the arguments into the returned call, which runs long after this helper has
        // returned; capturing them by reference would leave them dangling.
        return [=, this] { habits.createHabit({.name = "x", .frequencyUnit = unit, .frequencyTimes = times}); };
    };
    // The first part of the message is the parameter name of the method called, so it varies
    // between date, from, startDate and fromDate for the same mistake.
    auto badDate = [](const char* name, const char* value) {
        return "Invalid argument (" + std::string(name) + "): 必须是合法的 YYYY-MM-DD 日历日: \"" + value + "\"";
    };
    using Case = Refusal;
    // Zero and negative times get the same upper limit message as a value that is too large. Half
    // a frequency pair is refused on update as on create, and clearing cannot be combined with
    // setting. Deleting tells an unknown habit from a deleted one, while laying out upcoming items
    // uses one message for both.
    const std::vector<Case> cases = {
        {"create blank name", [&] { habits.create(" \t", day); }, "Invalid argument (name): 习惯名不能为空: \" \t\""},
        {"short form blank name", [&] { habits.createHabit({.name = ""}); }, R"(Invalid argument (name): 习惯名不能为空: "")"},
        {"update blank name", [&] { habits.updateHabit(id, {.name = "  "}); },
         R"(Invalid argument (name): 习惯名不能为空: "  ")"},
        {"times without unit", frequency(std::nullopt, 3),
         "Invalid argument (frequencyTimes): frequencyUnit 为空时 frequencyTimes 必须为 null: 3"},
        {"unit without times", frequency(U::day, std::nullopt),
         R"(Invalid argument (frequencyUnit): 给出 frequencyUnit 时必须同时给出 frequencyTimes: "day")"},
        {"day above", frequency(U::day, 25), "Invalid argument (frequencyTimes): 超出 day 的上限 24: 25"},
        {"week above", frequency(U::week, 8), "Invalid argument (frequencyTimes): 超出 week 的上限 7: 8"},
        {"month above", frequency(U::month, 32), "Invalid argument (frequencyTimes): 超出 month 的上限 31: 32"},
        {"week zero", frequency(U::week, 0), "Invalid argument (frequencyTimes): 超出 week 的上限 7: 0"},
        {"month negative", frequency(U::month, -1), "Invalid argument (frequencyTimes): 超出 month 的上限 31: -1"},
        {"update above", [&] { habits.updateHabit(id, {.frequencyUnit = U::week, .frequencyTimes = 8}); },
         "Invalid argument (frequencyTimes): 超出 week 的上限 7: 8"},
        {"update half a pair", [&] { habits.updateHabit(id, {.frequencyTimes = 2}); },
         "Invalid argument (frequencyTimes): frequencyUnit 为空时 frequencyTimes 必须为 null: 2"},
        {"clear and set", [&] { habits.updateHabit(id, {.frequencyUnit = U::day, .frequencyTimes = 1, .clearFrequency = true}); },
         "Invalid argument(s): clearFrequency 为 true 时不能再传 frequencyUnit / frequencyTimes"},
        {"bad start date", [&] { habits.create("x", "2025-02-29"); }, badDate("startDate", "2025-02-29")},
        {"update unknown", [&] { habits.updateHabit(nope, {.name = "x"}); }, "Bad state: habit nope 不存在"},
        {"archive unknown", [&] { habits.archive(nope); }, "Bad state: habit nope 不存在"},
        {"delete unknown", [&] { habits.softDeleteHabit(nope); }, "Bad state: habit nope 不存在"},
        {"delete deleted", [&] { habits.softDeleteHabit(gone); }, "Bad state: habit " + gone + " 已删除"},
        {"scheduled bad date", [&] { habits.listScheduledFor("2025-6-31"); }, badDate("date", "2025-6-31")},
        {"check in unknown", [&] { habits.incrementCheckinAndBackfill(day, nope); }, "Bad state: habit nope 不存在"},
        {"count up unknown", [&] { habits.incrementCheckin(day, nope); }, "Bad state: habit nope 不存在"},
        {"upsert unknown", [&] { habits.upsertCheckin({.habitId = nope, .date = day}); }, "Bad state: habit nope 不存在"},
        {"check in bad date", [&] { habits.incrementCheckinAndBackfill("x", id); }, badDate("date", "x")},
        {"count down bad date", [&] { habits.decrementCheckin("", id); }, badDate("date", "")},
        {"find bad date", [&] { habits.findCheckin(id, "2025-13-01"); }, badDate("date", "2025-13-01")},
        {"range from", [&] { habits.checkinCountInRange(id, "2025-00-01", day); }, badDate("from", "2025-00-01")},
        {"range to", [&] { habits.checkinCountInRange(id, day, "tomorrow"); }, badDate("to", "tomorrow")},
        {"list start", [&] { habits.listCheckinsRange("a", day); }, badDate("startDate", "a")},
        {"list end", [&] { habits.listCheckinsRange(day, "b"); }, badDate("endDate", "b")},
        {"watch date", [&] { auto h = habits.watchCheckinsByDate("c", [](const auto&) {}); }, badDate("date", "c")},
        {"delete of bad date", [&] { habits.deleteCheckinsOf("d", id); }, badDate("date", "d")},
        {"upcoming bad date", [&] { habits.materializeUpcoming("e", id); }, badDate("fromDate", "e")},
        {"upcoming unknown", [&] { habits.materializeUpcoming(day, nope); }, "Bad state: 习惯不存在或已删除：nope"},
        {"upcoming deleted", [&] { habits.materializeUpcoming(day, gone); }, "Bad state: 习惯不存在或已删除：" + gone},
    };

    expectRefusals(cases);
    // Kinds and schedules outside the table's lists are the table's to refuse.
    const std::string before = dump();
    // These two pass the repository's own checks and fail at the insert, so only the exception
    // type is compared and not its text.
    EXPECT_THROW(habits.create("x", day, {.type = "odd"}), ZenPlotException);
    EXPECT_THROW(habits.create("x", day, {.weeklyN = 8}), ZenPlotException);
    EXPECT_EQ(dump(), before);
}

// The week's sums per habit, read in one go from the live-day index, match what the rows add up
// to, over a week that crosses a month; only a live "done" check-in marks the day done.
TEST_F(Habits, WeekSumsMatchTheRowsAndMarkTheDaysDoneHabits) {
    const std::string a = habits.create("A", "2025-06-01");
    const std::string b = habits.create("B", "2025-06-01");
    const std::string c = habits.create("C", "2025-06-01");
    // Monday to Sunday across the end of June, with the marked day on Tuesday. The check-ins on
    // 06-29 and 07-07 sit just outside and would show up as 9.0 or 5.0 too much.
    const std::string monday = "2025-06-30", sunday = "2025-07-06", date = "2025-07-01";
    for (const CheckinUpsert& up : {CheckinUpsert{.habitId = a, .date = "2025-06-29", .value = 9.0}, // week before
                                    CheckinUpsert{.habitId = a, .date = monday, .value = 1.5},
                                    CheckinUpsert{.habitId = a, .date = date, .value = 2.0},
                                    CheckinUpsert{.habitId = a, .date = sunday, .value = 1.0},
                                    CheckinUpsert{.habitId = a, .date = "2025-07-07", .value = 5.0}, // week after
                                    CheckinUpsert{.habitId = b, .date = date, .value = 3.0, .status = CheckinStatus::skip},
                                    CheckinUpsert{.habitId = b, .date = "2025-07-03", .value = 1.0},
                                    CheckinUpsert{.habitId = c, .date = date, .value = 4.0}}) {
        habits.upsertCheckin(up);
        clock.advanceMillis(1);
    }
    // This was C's only check-in, so C must be missing from the sums altogether rather than appear
    // with zeros.
    habits.deleteCheckin(habits.findCheckin(c, date)->id);

    struct Sum {
        double range = 0, day = 0;
        bool done = false;
        bool operator==(const Sum&) const = default;
    };
    std::map<std::string, Sum> fromRows, summed;
    // Works out the expected sums from the listed rows, so the grouped query is compared with an
    // independent calculation.
    for (const auto& r : habits.listCheckinsRange(monday, sunday)) {
        Sum& s = fromRows[r.habitId];
        s.range += r.value;
        if (r.date == date) s.day += r.value;
        if (r.date == date && r.status == "done") s.done = true;
    }
    // The insert fails if a habit turns up twice, so this also checks that each habit gets a
    // single row.
    for (const auto& s : habits.checkinSumsInRange(monday, sunday, date))
        EXPECT_TRUE(summed.emplace(s.habitId, Sum{s.range, s.day, s.doneOnDay}).second) << s.habitId;
    EXPECT_EQ(summed, fromRows);
    // A has 1.5 + 2.0 + 1.0 = 4.5 in the week and 2.0 on the day. B has 3.0 + 1.0 = 4.0, but its
    // check-in on the day is a skip, so the amount counts while the day is not marked done.
    EXPECT_EQ(summed[a], (Sum{4.5, 2.0, true}));
    EXPECT_EQ(summed[b], (Sum{4.0, 3.0, false}));
    EXPECT_FALSE(summed.count(c)) << "a deleted check-in counts for nothing";

    std::string plan;
    // Asks SQLite for its plan on a query written out here, so this text has to be kept in step by
    // hand with the one the repository runs.
    for (const auto& row : db->select("EXPLAIN QUERY PLAN SELECT habit_id, total(value), max(status = 'done') "
                                      "FROM habit_checkin WHERE date >= ?1 AND date <= ?2 AND deleted_at IS NULL "
                                      "GROUP BY habit_id",
                                      {monday, sunday}))
        plan += row.text("detail") + "\n";
    // A covering index answers the query without reading the table itself. If the query comes to
    // need a column that the index lacks, the word COVERING disappears from the plan and this
    // fails, with the plan printed.
    EXPECT_NE(plan.find("COVERING INDEX zp_habit_checkin_live_day"), std::string::npos) << plan;
}
