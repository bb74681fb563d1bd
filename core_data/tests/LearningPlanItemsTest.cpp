/*
 * Checks how a week's learning sessions become plan items with reminders, and what deleting a plan
 * item does to the session or check-in behind it. Most tests make a material, give it a reminding
 * plan through remindedPlan, call ensureWeek, and then read the tables back with dayPlan, itemOf
 * and reminderOf. The database, clock and repositories come from the fixture, and some rows are
 * changed by raw SQL to reach states the repositories would not produce. Where a call must change
 * nothing, the test compares a full dump taken before it with one taken after it.
 */
#include "core_data/tests/RepositoryFixture.h"

#include "core_domain/Dates.h"

#include <algorithm>

using namespace zp;

namespace {

constexpr const char* monday = "2025-06-16"; // the fixture's clock stands on the Sunday before
constexpr const char* wednesday = "2025-06-18";

using Lines = std::vector<std::string>;

class LearningItems : public test::LearningTest {
protected:
    PlanItemRepository& items = repos.planItem;

    // Mask bit 0 is Monday, so 21 = 1 + 4 + 16 picks Monday, Wednesday and Friday, and 1 picks
    // Monday alone. The minute counts from midnight, so 480 is 08:00. Without the last two
    // arguments the plan reminds on the PC only.
    std::string remindedPlan(const std::string& materialId, std::int64_t mask, std::int64_t daily,
                             std::int64_t minute, bool pc = true, bool mobile = false) {
        return learning.createPlan({.dailyMinutes = daily, .materialId = materialId, .notifyMobile = mobile,
                                    .notifyPc = pc, .remindMinute = minute, .startDay = monday,
                                    .weekdayMask = mask});
    }

    // "MM-DD start-end title/detail est" per plan item (deleted ones marked), by date and start.
    Lines dayPlan() {
        Lines out;
        // Null times and estimates print as -1. Items with the same date and start are ordered by
        // id, which need not follow the order of the sections.
        for (const auto& r : db->planItem().select({.orderBy = "date, planned_start, id"}))
            out.push_back(r.date.substr(5) + " " + std::to_string(r.plannedStart.value_or(-1)) + "-" +
                          std::to_string(r.plannedEnd.value_or(-1)) + " " + r.title + "/" + r.detail + " " +
                          std::to_string(r.estMinutes.value_or(-1)) + (r.deletedAt ? " deleted" : ""));
        return out;
    }

    // The result is dereferenced unchecked, so the item must exist. Deleted items are not filtered
    // out.
    PlanItemData itemOf(const std::string& date, const std::string& ref) {
        return *db->planItem().selectSingle({.where = "date = ? AND origin_ref = ?", .params = {date, ref}});
    }

    ReminderData reminderOf(const std::string& itemId) {
        return *db->reminder().selectSingle({.where = "target_id = ?", .params = {itemId}});
    }

    // Gives the milliseconds the fixture's clock counts in. The day and minute must be valid,
    // because the optional is dereferenced unchecked.
    std::int64_t at(const std::string& date, std::int64_t minute) { return *remindAtMillis(date, minute); }
};

} // namespace

TEST_F(LearningItems, EnsureWeekLaysTheSessionsIntoTheDayPlanOnceWithReminders) {
    Material m = material({15, 15, 15, 15});
    remindedPlan(m.id, 21, 30, 480);
    Material quiet = material({15}, "Quiet");
    remindedPlan(quiet.id, 21, 30, 480, false, false); // a minute without a flag makes no items

    // The result counts sessions, not plan items: four for Book and one for Quiet, although only
    // Book's four reach the day plan below. Two sections of 15 fill a day's 30 minutes, so Friday
    // stays empty.
    EXPECT_EQ(learning.ensureWeek(monday), 5);
    EXPECT_EQ(dayPlan(), (Lines{"06-16 480-495 Book/s1 15", "06-16 495-510 Book/s2 15",
                                "06-18 480-495 Book/s3 15", "06-18 495-510 Book/s4 15"}));
    // The origin reference names the material and the section, which is how an item is matched to
    // its session again.
    const std::string ref1 = "learning:" + m.id + ":" + m.sections[0];
    PlanItemData first = itemOf(monday, ref1);
    EXPECT_EQ(first.sourceType, "manual");
    EXPECT_EQ(first.sourceId, m.id);
    EXPECT_EQ(first.originDeviceId, "dev-a");

    const std::string days[] = {monday, monday, wednesday, wednesday};
    const std::int64_t starts[] = {480, 495, 480, 495};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ReminderData r = reminderOf(itemOf(days[i], "learning:" + m.id + ":" + m.sections[i]).id);
        // Each reminder goes off at its own item's start, so the second one of a day is at 495 and
        // not at the plan's 480.
        EXPECT_EQ(r.remindAt, at(days[i], starts[i]));
        EXPECT_EQ(r.notifyPc, 1);
        EXPECT_EQ(r.notifyMobile, 0);
    }
    auto entries = log();
    // Four sessions times two entries make 8, so the Quiet plan's session adds nothing to the log.
    ASSERT_EQ(entries.size(), 8u); // a plan item and its reminder per session, synced
    EXPECT_EQ(entries[0].entityTable, "plan_item");
    EXPECT_EQ(entries[1].entityTable, "reminder");

    // Again: nothing is placed, made or logged.
    clock.advanceMillis(60'000);
    // The clock has moved on, so a row written again with a fresh time stamp would show up as a
    // difference.
    std::string before = dump();
    EXPECT_EQ(learning.ensureWeek(monday), 0);
    EXPECT_EQ(dump(), before);
}

// A plan made late in the week lays out the week's earlier sessions too; their reminders
// must not all fire at once for times long gone.
TEST_F(LearningItems, SessionsAlreadyOverWhenThePlanIsMadeRemindOfNothing) {
    Material m = material({15, 15, 15, 15, 15, 15});
    // Wednesday 10:00 lies after the starts at 08:00 and 08:15, so four of the six sessions are
    // over before the plan exists.
    clock.setMillis(at(wednesday, 600));
    remindedPlan(m.id, 21, 30, 480);
    learning.ensureWeek(monday);
    std::vector<std::string> due;
    // By Friday 23:59 all six starts have passed, so a reminder still waiting for Monday or
    // Wednesday would turn up in this list as well.
    for (const auto& r : repos.reminder.dueAt(at("2025-06-20", 1439))) {
        const auto item = db->planItem().findById(r.targetId);
        due.push_back(item->date.substr(5) + " " + std::to_string(*item->plannedStart));
    }
    EXPECT_EQ(due, (Lines{"06-20 480", "06-20 495"}));
}

TEST_F(LearningItems, AMovedItemKeepsItsPlaceAndItsReminderFollowsAndFiresAgain) {
    Material m = material({15, 15, 15});
    remindedPlan(m.id, 1, 30, 480, true, true); // s3 waits for next week, so the plan stays active
    learning.ensureWeek(monday);
    PlanItemData first = itemOf(monday, "learning:" + m.id + ":" + m.sections[0]);
    // The reminder has already fired for the old start. Unless that mark is cleared, the moved
    // item would not remind again.
    repos.reminder.markFired(reminderOf(first.id).id, at(monday, 480));
    // Raw SQL moves the item from 480 to 600 and leaves its reminder alone, so only the next
    // ensureWeek can bring the two back together.
    db->execute("UPDATE plan_item SET planned_start = 600, planned_end = 615 WHERE id = ?", {first.id});

    clock.advanceMillis(60'000);
    learning.ensureWeek(monday);
    ReminderData r = reminderOf(first.id);
    // The time now comes from the item's own start, not from the plan's minute 480.
    EXPECT_EQ(r.remindAt, at(monday, 600));
    EXPECT_EQ(r.lastFiredAt, std::nullopt);
    EXPECT_EQ(r.notifyMobile, 1);
    // s2 stays at 495 although the slot before it is free: items that exist are not laid out anew.
    EXPECT_EQ(dayPlan(), (Lines{"06-16 495-510 Book/s2 15", "06-16 600-615 Book/s1 15"}));
}

TEST_F(LearningItems, ADeletedItemStaysDeletedWhenTheWeekIsLaidOutAgain) {
    Material m = material({15, 15, 15, 15});
    // A studied section recorded and then deleted before any plan laid it out is no such item.
    std::string studied = *items.createLearningBackfill({.date = monday, .materialId = m.id, .plannedEnd = 30,
                                                         .plannedStart = 0, .sectionId = m.sections[0],
                                                         .title = "Book"});
    items.softDeleteWithSource(studied);
    remindedPlan(m.id, 21, 30, 480);
    learning.ensureWeek(monday);
    // Monday holds three rows by now, and the deleted backfill is the one not listed. It did not
    // stop s1 from being laid out.
    EXPECT_EQ(items.listByDate(monday).size(), 2u);

    PlanItemData second = itemOf(monday, "learning:" + m.id + ":" + m.sections[1]);
    clock.advanceMillis(1000);
    items.softDeleteWithSource(second.id);
    clock.advanceMillis(1000);
    // The deleted s2 item still counts as laid out. If the rerun looked at live items only, it
    // would bring back what the user removed.
    std::string before = dump();
    learning.ensureWeek(monday);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(dayPlan(), (Lines{"06-16 0-30 Book/ -1 deleted", "06-16 480-495 Book/s1 15",
                                "06-16 495-510 Book/s2 15 deleted", "06-18 480-495 Book/s3 15",
                                "06-18 495-510 Book/s4 15"}));
}

TEST_F(LearningItems, ItemsStackedPastMidnightStayInsideTheirDay) {
    Material m = material({30, 30});
    remindedPlan(m.id, 1, 60, 1420);
    learning.ensureWeek(monday);
    // s1 would run from 1420 to 1450 and is cut at 1440. s2 would start at 1450 and is pulled back
    // to 1439, which leaves it one minute. The estimates keep the full 30.
    EXPECT_EQ(dayPlan(), (Lines{"06-16 1420-1440 Book/s1 30", "06-16 1439-1440 Book/s2 30"}));
    EXPECT_EQ(reminderOf(itemOf(monday, "learning:" + m.id + ":" + m.sections[0]).id).remindAt, at(monday, 1420));
    // At the item's start, not the next day's 00:10, so that a rerun keeps it.
    EXPECT_EQ(reminderOf(itemOf(monday, "learning:" + m.id + ":" + m.sections[1]).id).remindAt, at(monday, 1439));

    clock.advanceMillis(1000);
    std::string before = dump();
    learning.ensureWeek(monday);
    EXPECT_EQ(dump(), before);
}

TEST_F(LearningItems, TitlesFallBackToTheSectionAndAnUntitledItemUndoesTheWholeWeek) {
    Material m = material({15, 15});
    // With 15 minutes on Mondays only, s1 takes this week and s2 is left for the 23rd, where the
    // failing call below meets it.
    remindedPlan(m.id, 1, 15, 480);
    db->execute("UPDATE learning_material SET title = '' WHERE id = ?", {m.id});
    learning.ensureWeek(monday);
    // The section's title stands in for the missing material title and is still the detail too.
    EXPECT_EQ(dayPlan(), (Lines{"06-16 480-495 s1/s1 15"}));

    // Next week's section has no title either: nothing of that call remains.
    db->execute("UPDATE learning_section SET title = '' WHERE id = ?", {m.sections[1]});
    std::string before = dump();
    try {
        learning.ensureWeek("2025-06-23");
        ADD_FAILURE() << "no error";
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.name(), "title");
        EXPECT_EQ(e.message(), "标题不能为空");
    }
    // The dump covers the session as well as the item, so a failing item takes the week's
    // scheduling back with it.
    EXPECT_EQ(dump(), before);
}

// ---- Deleting a plan item together with its source -------------------------------------------

TEST_F(LearningItems, DeletingALearningItemUnmarksItsSectionOnThatDayOnly) {
    Material m = material({15, 15, 15, 15});
    std::string plan = remindedPlan(m.id, 21, 30, 480);
    learning.ensureWeek(monday);
    // All four are marked done first, so the list below shows exactly which of them the deletion
    // releases.
    for (const auto& section : m.sections) learning.markSectionDone(plan, section);
    PlanItemData first = itemOf(monday, "learning:" + m.id + ":" + m.sections[0]);

    clock.advanceMillis(1000);
    items.softDeleteWithSource(first.id);
    Lines statuses;
    for (const auto& s : db->learningSession().select({.where = "plan_id = ?", .params = {plan}, .orderBy = "day, sort_order"}))
        statuses.push_back(s.day.substr(5) + " " + s.status + (s.completedAt ? "@" : ""));
    // The "@" stands for a set completion time. Only s1 loses both its status and its time; s2 on
    // the same day keeps them.
    EXPECT_EQ(statuses, (Lines{"06-16 planned", "06-16 done@", "06-18 done@", "06-18 done@"}));
    EXPECT_EQ(db->planItem().findById(first.id)->deletedAt, start + 1000);

    // Deleting it again, or an unknown item, does nothing at all.
    clock.advanceMillis(1000);
    // A second deletion must not move deletedAt forward, which the advanced clock would reveal.
    std::string before = dump();
    items.softDeleteWithSource(first.id);
    items.softDeleteWithSource("nope");
    EXPECT_EQ(dump(), before);
}

TEST_F(LearningItems, DeletingAHabitItemTakesThatDaysCheckinsAlong) {
    HabitRepository& habits = repos.habit;
    std::string habit = habits.create("Water", monday);
    habits.upsertCheckin({.habitId = habit, .date = monday, .value = 2.0});
    habits.upsertCheckin({.habitId = habit, .date = wednesday});
    // The source type and id tie the item to the habit, and the item's date selects the check-in
    // that goes with it.
    std::string item = items.insert({.date = monday, .id = "h1", .isHabitRef = 1, .sourceId = habit,
                                     .sourceType = "habit", .title = "Water"});
    const std::size_t logged = log().size();

    clock.advanceMillis(1000);
    items.softDeleteWithSource(item);
    auto checkinOf = [&](const char* date) {
        return *db->habitCheckin().selectSingle({.where = "habit_id = ? AND date = ?", .params = {habit, date}});
    };
    EXPECT_EQ(checkinOf(monday).deletedAt, start + 1000);
    EXPECT_EQ(checkinOf(wednesday).deletedAt, std::nullopt);
    auto rows = log();
    // One deletion is logged per row, the item first and then the check-in. Wednesday's check-in
    // adds none.
    ASSERT_EQ(rows.size(), logged + 2);
    EXPECT_EQ(rows[logged].entityTable, "plan_item");
    EXPECT_EQ(rows[logged].op, "delete");
    EXPECT_EQ(rows[logged + 1].entityTable, "habit_checkin");
    EXPECT_EQ(rows[logged + 1].op, "delete");
}

TEST_F(LearningItems, AFailedReleaseKeepsTheItemLive) {
    std::string habit = repos.habit.create("Water", monday);
    repos.habit.upsertCheckin({.habitId = habit, .date = monday});
    std::string item = items.insert({.date = monday, .id = "h1", .isHabitRef = 1, .sourceId = habit,
                                     .sourceType = "habit", .title = "Water"});
    // Deleting a check-in softly is an update, so this trigger makes the release fail. The item
    // must then come back too, which needs both changes in one transaction.
    db->execute("CREATE TRIGGER refuse BEFORE UPDATE ON habit_checkin BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::string before = dump();
    clock.advanceMillis(1000);
    EXPECT_ANY_THROW(items.softDeleteWithSource(item));
    EXPECT_EQ(dump(), before);
}

TEST_F(LearningItems, OtherItemsAreOnlyDeleted) {
    Material m = material({15});
    std::string plan = remindedPlan(m.id, 1, 15, 480);
    learning.ensureWeek(monday);
    learning.markSectionDone(plan, m.sections[0]);
    // References that name no material or no section release nothing, like items of other sources.
    struct Case {
        std::string label;
        std::optional<std::string> originRef;
        std::optional<std::string> sourceId;
    };
    // The last three carry the real material id as their source, so it is the incomplete origin
    // reference that keeps the session from being released.
    const std::vector<Case> cases = {
        {"manual", std::nullopt, std::nullopt},
        {"recurring", "recurring:t1", "t1"},
        {"no material", "learning::" + m.sections[0], m.id},
        {"no section", "learning:" + m.id + ":", m.id},
        {"material only", "learning:" + m.id, m.id},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string id = items.createScheduled({.date = monday, .detail = "", .estMinutes = std::nullopt,
                                                .originRef = c.originRef, .plannedEnd = 30, .plannedStart = 0,
                                                .sourceId = c.sourceId, .title = c.label});
        const std::size_t logged = log().size();
        items.softDeleteWithSource(id);
        EXPECT_TRUE(db->planItem().findById(id)->deletedAt);
        // Exactly one more entry, the item's own deletion.
        EXPECT_EQ(log().size(), logged + 1);
        EXPECT_EQ(db->learningSession().selectSingle({.where = "plan_id = ?", .params = {plan}})->status, "done");
    }
}

TEST_F(LearningItems, ADamagedReminderMinuteStillLaysTheItemsInsideTheDay) {
    struct Case {
        const char* stored;
        Lines want;
    };
    // The first minute plus a section's length would overflow 64 bits, yet both items end up in
    // the day's last minute. With the second, s2 also starts at 0 and not at 30, so the offset
    // within the day is added before the start is brought into range.
    const Case cases[] = {
        {"9223372036854775807", {"06-16 1439-1440 Book/s1 30", "06-16 1439-1440 Book/s2 30"}},
        {"-9223372036854775807", {"06-16 0-30 Book/s1 30", "06-16 0-30 Book/s2 30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // dayPlan reads all items and the UPDATE below hits all plans, so the previous case's rows
        // must go first.
        db->execute("DELETE FROM reminder");
        db->execute("DELETE FROM plan_item");
        db->execute("DELETE FROM learning_session");
        db->execute("DELETE FROM learning_plan");
        Material m = material({30, 30});
        remindedPlan(m.id, 1, 60, 600);
        // Written by SQL because createPlan refuses minutes outside 0 to 1439.
        db->execute(std::string("UPDATE learning_plan SET remind_minute = ") + c.stored);
        EXPECT_NO_THROW(learning.ensureWeek(monday));
        Lines got = dayPlan();
        // Both items start at the same minute, so dayPlan orders them by id. Sorting the text
        // makes the comparison independent of that.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want);
    }
}
