/*
 * Holds the planning tables to their SQL rules by writing rows into a real database file opened
 * through openZenPlotDatabase. The fixture builds minimal valid rows, and each case list changes
 * one thing in such a row and states the constraint text it must fail with, or an empty text when
 * it must be accepted. Accepted rows stay in the table, so later cases and the checks after a list
 * build on them. Further tests follow deletes through the foreign keys, pin the full CREATE
 * statement of plan_item and check that an incomplete insert is refused.
 */
#include "ConstraintCases.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_db/sql/SqliteException.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace zp;
using zp::test::ConstraintCase;
using zp::test::runConstraintCases;

namespace {

// The row builders set just the values an insert cannot do without, so whatever else is read back
// afterwards comes from a column default. Each takes a running number that keeps ids apart within
// a test.
class PlanningTables : public ::testing::Test {
protected:
    // Must stay ahead of db: the initializer of db asks it for a path, and members are destroyed
    // in reverse order, so the database is closed before the folder object goes.
    test::TempDir dir;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));

    static std::string idOf(const char* prefix, int i) { return std::string(prefix) + std::to_string(i); }

    // The date moves with the number because day_log holds one row per date: 0 gives 2025-01-10
    // and 8 gives 2025-01-18. The number has to stay at 21 or below to remain a January date.
    DayLogCompanion dayLog(int i) {
        return DayLogCompanion::insert({.id = idOf("d", i), .date = "2025-01-" + std::to_string(10 + i), .createdAt = 1,
                                        .updatedAt = 1, .originDeviceId = "dev"});
    }
    TodoCompanion todo(int i) {
        return TodoCompanion::insert({.id = idOf("t", i), .title = "todo", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    }
    // The date is the same for each number, since plan_item, unlike day_log, takes several rows
    // for one day.
    PlanItemCompanion planItem(int i) {
        return PlanItemCompanion::insert(
            {.id = idOf("p", i), .date = "2025-01-05", .title = "plan", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    }
    // The target id "p" matches no plan item and the row is still accepted, so a reminder's target
    // is not held by a foreign key.
    ReminderCompanion reminder(int i) {
        return ReminderCompanion::insert({.id = idOf("r", i), .targetType = "plan_item", .targetId = "p", .remindAt = 5,
                                          .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    }
    RecurringTaskCompanion recurring(int i) {
        return RecurringTaskCompanion::insert({.id = idOf("rt", i), .title = "run", .weekdayMask = 1, .startMinute = 600,
                                               .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    }
    ProjectCompanion project(int i) {
        return ProjectCompanion::insert({.id = idOf("pr", i), .name = "p", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    }
};

} // namespace

TEST_F(PlanningTables, DayLogChecks) {
    using C = DayLogCompanion;
    // Moods run from 0 to 10, so both ends are accepted and -1 and 11 are refused. The last case
    // depends on the first: row 0 was stored with the date 2025-01-10, and a later row given that
    // date hits the unique rule instead of a check.
    runConstraintCases<DayLogTable>(db->dayLog(), [&](int i) { return dayLog(i); },
        {
            {"only required values", [](C&) {}, ""},
            {"mood 0", [](C& c) { c.mood1 = 0; }, ""},
            {"mood 10", [](C& c) { c.mood8 = 10; }, ""},
            {"mood 11", [](C& c) { c.mood3 = 11; }, "day_log_mood_3_check"},
            {"mood -1", [](C& c) { c.mood8 = -1; }, "day_log_mood_8_check"},
            {"minimal mode", [](C& c) { c.mode = "minimal"; }, ""},
            {"unknown mode", [](C& c) { c.mode = "brief"; }, "day_log_mode_check"},
            {"failed flag 2", [](C& c) { c.moodFailed = 2; }, "day_log_mood_failed_check"},
            {"second row of a date", [](C& c) { c.date = "2025-01-10"; }, "UNIQUE constraint failed: day_log.date"},
        });
    // Row 0 comes from the case that changes nothing, so it shows the defaults.
    auto first = *db->dayLog().findById(std::string("d0"));
    EXPECT_EQ(first.mode, "full");
    // Joining the texts compares them all at once: the sum is empty only if each part is.
    EXPECT_EQ(first.learning + first.good + first.improve + first.controllable + first.uncontrollable + first.nextAction + first.moodNote, "");
    // These are optionals, so the test is whether a value is present. A stored mood of 0 would
    // count as present and fail here, which keeps "not rated" apart from "rated 0".
    EXPECT_FALSE(first.mood1 || first.mood2 || first.mood3 || first.mood4 || first.mood5 || first.mood6 || first.mood7 || first.mood8);
    EXPECT_EQ(first.moodFailed, 0);
    EXPECT_EQ(first.rev, 1);
}

TEST_F(PlanningTables, TodoAndPlanItemVocabularies) {
    using T = TodoCompanion;
    // The vocabularies are compared by case, so "Open" is refused. The unknown project fails only
    // because foreign keys are enforced on this connection; SQLite leaves them off unless they are
    // switched on or built in as the default.
    runConstraintCases<TodoTable>(db->todo(), [&](int i) { return todo(i); },
        {
            {"defaults", [](T&) {}, ""},
            {"every status", [](T& c) { c.status = "archived"; }, ""},
            {"unknown status", [](T& c) { c.status = "Open"; }, "todo_status_check"},
            {"quadrant Q4", [](T& c) { c.quadrant = "Q4"; }, ""},
            {"quadrant Q5", [](T& c) { c.quadrant = "Q5"; }, "todo_quadrant_check"},
            {"priority D", [](T& c) { c.priorityAbc = "D"; }, "todo_priority_abc_check"},
            {"estimate 0", [](T& c) { c.estMinutes = 0; }, ""},
            {"estimate -1", [](T& c) { c.estMinutes = -1; }, "todo_est_minutes_check"},
            {"unknown project", [](T& c) { c.projectId = "nope"; }, "FOREIGN KEY constraint failed"},
        });
    using P = PlanItemCompanion;
    runConstraintCases<PlanItemTable>(db->planItem(), [&](int i) { return planItem(i); },
        {
            {"defaults", [](P&) {}, ""},
            {"increment source", [](P& c) { c.sourceType = "increment"; }, ""},
            {"unknown source", [](P& c) { c.sourceType = "learning"; }, "plan_item_source_type_check"},
            {"deferred", [](P& c) { c.status = "deferred"; }, ""},
            {"unknown status", [](P& c) { c.status = "skipped"; }, "plan_item_status_check"},
            {"habit flag 2", [](P& c) { c.isHabitRef = 2; }, "plan_item_is_habit_ref_check"},
            {"estimate -5", [](P& c) { c.estMinutes = -5; }, "plan_item_est_minutes_check"},
            {"quadrant q1", [](P& c) { c.quadrant = "q1"; }, "plan_item_quadrant_check"},
            {"priority a", [](P& c) { c.priorityAbc = "a"; }, "plan_item_priority_abc_check"},
            {"unknown source todo", [](P& c) { c.sourceTodoId = "nope"; }, "FOREIGN KEY constraint failed"},
        });
    auto p = *db->planItem().findById(std::string("p0"));
    EXPECT_EQ(p.sourceType, "manual");
    EXPECT_EQ(p.status, "pending");
    EXPECT_FALSE(p.originRef);
}

TEST_F(PlanningTables, ReminderAndRecurringChecks) {
    using R = ReminderCompanion;
    // The three flags accept 0 and 1 only, and the value 2 is refused by a check named after its
    // own column, so a failure tells which flag was wrong.
    runConstraintCases<ReminderTable>(db->reminder(), [&](int i) { return reminder(i); },
        {
            {"defaults", [](R&) {}, ""},
            {"unknown target", [](R& c) { c.targetType = "goal"; }, "reminder_target_type_check"},
            {"unknown repeat", [](R& c) { c.repeatRule = "hourly"; }, "reminder_repeat_rule_check"},
            {"enabled 2", [](R& c) { c.enabled = 2; }, "reminder_enabled_check"},
            {"desktop 2", [](R& c) { c.notifyPc = 2; }, "reminder_notify_pc_check"},
            {"phone 2", [](R& c) { c.notifyMobile = 2; }, "reminder_notify_mobile_check"},
        });
    auto r = *db->reminder().findById(std::string("r0"));
    EXPECT_EQ(r.repeatRule, "none");
    EXPECT_EQ(r.enabled, 1);
    // With flags limited to 0 and 1, a sum of 0 means that both are off.
    EXPECT_EQ(r.notifyPc + r.notifyMobile, 0);

    using T = RecurringTaskCompanion;
    // The mask has seven bits, one per weekday, so 127 (all seven set) is the highest value and 0
    // is allowed too. A start minute lies within a day, 0 to 1439, while a duration may fill the
    // whole day of 24 * 60 = 1440 minutes.
    runConstraintCases<RecurringTaskTable>(db->recurringTask(), [&](int i) { return recurring(i); },
        {
            {"mask 0", [](T& c) { c.weekdayMask = 0; }, ""},
            {"mask 127", [](T& c) { c.weekdayMask = 127; }, ""},
            {"mask 128", [](T& c) { c.weekdayMask = 128; }, "recurring_task_weekday_mask_check"},
            {"start 1439", [](T& c) { c.startMinute = 1439; }, ""},
            {"start 1440", [](T& c) { c.startMinute = 1440; }, "recurring_task_start_minute_check"},
            {"duration 1440", [](T& c) { c.durationMinutes = 1440; }, ""},
            {"duration 1441", [](T& c) { c.durationMinutes = 1441; }, "recurring_task_duration_check"},
            {"active 2", [](T& c) { c.active = 2; }, "recurring_task_active_check"},
        });
    EXPECT_EQ(db->recurringTask().findById(std::string("rt0"))->durationMinutes, 30);

    // Only the id differs between two calls, so the second insert can clash just on task and date.
    // The task rt0 is the row left by the "mask 0" case above.
    auto occurrence = [](const std::string& id) {
        return RecurringOccurrenceCompanion::insert(
            {.id = id, .taskId = "rt0", .date = "2025-01-06", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    };
    db->recurringOccurrence().insert(occurrence("o1"));
    EXPECT_THROW(db->recurringOccurrence().insert(occurrence("o2")), SqliteException);
}

// Parents are inserted before the rows that point to them, otherwise the foreign keys would refuse
// the children. Each delete below then checks one level of the graph, and a deleted row is put
// back when a later step needs it.
TEST_F(PlanningTables, ForeignKeysFollowTheirDeleteActions) {
    db->project().insert(project(1));
    auto t = todo(1);
    t.projectId = "pr1";
    db->todo().insert(t);
    db->projectMilestone().insert(ProjectMilestoneCompanion::insert(
        {.id = "m1", .projectId = "pr1", .title = "m", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"}));
    auto p = planItem(1);
    p.sourceType = "todo";
    p.sourceId = "t1";
    p.sourceTodoId = "t1";
    db->planItem().insert(p);
    auto inc = ProjectIncrementCompanion::insert(
        {.id = "i1", .projectId = "pr1", .date = "2025-01-05", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    inc.planItemId = "p1";
    db->projectIncrement().insert(inc);
    db->recurringTask().insert(recurring(1));
    auto occ = RecurringOccurrenceCompanion::insert(
        {.id = "o1", .taskId = "rt1", .date = "2025-01-06", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev"});
    occ.planItemId = "p1";
    db->recurringOccurrence().insert(occ);

    // The increment and the occurrence only mention the plan item, so they outlive it and just
    // lose the link.
    db->execute("DELETE FROM plan_item WHERE id = 'p1'");
    EXPECT_FALSE(db->projectIncrement().findById(std::string("i1"))->planItemId);
    EXPECT_FALSE(db->recurringOccurrence().findById(std::string("o1"))->planItemId);

    db->planItem().insert(p);
    db->execute("DELETE FROM todo WHERE id = 't1'");
    EXPECT_FALSE(db->planItem().findById(std::string("p1"))->sourceTodoId);

    db->todo().insert(t);
    db->execute("DELETE FROM project WHERE id = 'pr1'");
    EXPECT_FALSE(db->todo().findById(std::string("t1"))->projectId);
    EXPECT_EQ(db->projectMilestone().count() + db->projectIncrement().count(), 0);

    // The occurrence survived the loss of its plan item but cannot survive its task.
    db->execute("DELETE FROM recurring_task WHERE id = 'rt1'");
    EXPECT_EQ(db->recurringOccurrence().count(), 0);
}

TEST_F(PlanningTables, CreateStatementsPinColumnOrderAndClauses) {
    EXPECT_EQ(db->planItem().createTableStatement(),
              "CREATE TABLE IF NOT EXISTS \"plan_item\" (\"id\" TEXT NOT NULL, \"date\" TEXT NOT NULL, \"title\" TEXT NOT "
              "NULL, \"detail\" TEXT NOT NULL DEFAULT '', \"source_type\" TEXT NOT NULL DEFAULT 'manual', \"source_id\" "
              "TEXT NULL, \"source_todo_id\" TEXT NULL REFERENCES todo (id) ON DELETE SET NULL, \"quadrant\" TEXT NULL, "
              "\"priority_abc\" TEXT NULL, \"domain\" TEXT NOT NULL DEFAULT '', \"est_minutes\" INTEGER NULL, "
              "\"planned_start\" INTEGER NULL, \"planned_end\" INTEGER NULL, \"status\" TEXT NOT NULL DEFAULT 'pending', "
              "\"done_at\" INTEGER NULL, \"result_note\" TEXT NOT NULL DEFAULT '', \"is_habit_ref\" INTEGER NOT NULL "
              "DEFAULT 0, \"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, \"deleted_at\" INTEGER NULL, "
              "\"origin_device_id\" TEXT NOT NULL, \"rev\" INTEGER NOT NULL DEFAULT 1, \"origin_ref\" TEXT NULL, PRIMARY "
              "KEY (\"id\"), CONSTRAINT plan_item_source_type_check CHECK (source_type IN ('manual', 'todo', 'habit', "
              "'project', 'increment')), CONSTRAINT plan_item_quadrant_check CHECK (quadrant IS NULL OR quadrant IN "
              "('Q1', 'Q2', 'Q3', 'Q4')), CONSTRAINT plan_item_priority_abc_check CHECK (priority_abc IS NULL OR "
              "priority_abc IN ('A', 'B', 'C')), CONSTRAINT plan_item_status_check CHECK (status IN ('pending', 'done', "
              "'cancelled', 'deferred')), CONSTRAINT plan_item_is_habit_ref_check CHECK (is_habit_ref IN (0, 1)), "
              "CONSTRAINT plan_item_est_minutes_check CHECK (est_minutes IS NULL OR est_minutes >= 0), CONSTRAINT "
              "plan_item_source_todo_fk FOREIGN KEY (source_todo_id) REFERENCES todo (id) ON DELETE SET NULL);");
}

// The title is the one required value left out, and the exception has to name it and nothing else.
TEST_F(PlanningTables, InsertWithoutRequiredColumnNamesIt) {
    PlanItemCompanion c;
    c.id = "x";
    c.date = "2025-01-05";
    c.createdAt = 1;
    c.updatedAt = 1;
    c.originDeviceId = "dev";
    try {
        db->planItem().insert(c);
        // Reached only if the insert was accepted. FAIL returns from the test, and an exception of
        // another type would pass the handler below and fail the test as well.
        FAIL();
    } catch (const InvalidDataException& e) {
        EXPECT_EQ(test::missingFields(e.what()), std::vector<std::string>{"title"});
    }
    EXPECT_EQ(db->planItem().count(), 0);
}
