/*
 * Checks the tables for habits, goals and learning plans against a SQLite database: their create
 * statements, column defaults, CHECK, UNIQUE and foreign key clauses, and the refusal of inserts
 * that lack required columns. Each test gets a fresh fixture, which opens a database from the
 * shared schema and index lists and puts one table object per schema on top of it. Rows start as a
 * companion with only the required fields set, and a test then changes the one thing it is about.
 * The constraint tests hand a row maker and a list of cases to a shared runner; an empty expected
 * text marks a row that must be accepted. Accepted rows stay in the table for the cases after
 * them, so the order within a list matters.
 */
#include "core_db/tables/GoalTables.h"
#include "core_db/tables/HabitTables.h"
#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"
#include "core_db/tests/ConstraintCases.h"
#include "core_db/tests/SchemaFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace zp;
using test::ConstraintCase;

namespace {

// A distinct date per case, within one year for up to 336 cases.
std::string day(int i) {
    // Every month gets 28 days, so each date is valid without knowing month lengths. Case 0 gives
    // 2026-01-01, case 27 gives 2026-01-28, case 28 gives 2026-02-01 and case 335 gives
    // 2026-12-28. Case 336 would give month 13.
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return "2026-" + two(1 + i / 28) + "-" + two(1 + i % 28);
}

// The schema functions run during static initialization, before any test starts. The list feeds
// both the fixture's database and the test of the required flags, so a table added here is covered
// by both.
const std::vector<const TableSchema*> kSchemas = {
    &HabitTable::tableSchema(),         &HabitCheckinTable::tableSchema(),     &HabitScoreTable::tableSchema(),
    &GoalTable::tableSchema(),          &GoalLinkTable::tableSchema(),         &LearningCategoryTable::tableSchema(),
    &LearningMaterialTable::tableSchema(), &LearningSectionTable::tableSchema(), &LearningPlanTable::tableSchema(),
    &LearningSessionTable::tableSchema(),
};

// Only the addresses of the index objects are taken here, so this list does not depend on whether
// they have been initialized yet. Their expected tables are written out separately in
// IndicesExistOnTheirTablesAsStated, which needs a new entry as well when an index is added.
const std::vector<const IndexSchema*> kIndices = {
    &idxHabitArchived,          &idxHabitUpdatedAt,           &idxHabitCheckinDate,        &idxHabitCheckinUpdatedAt,
    &idxHabitScoreHabitDate,    &idxGoalKindPeriod,           &idxGoalParent,              &idxGoalDomain,
    &idxGoalLinkGoal,           &idxGoalLinkTarget,           &idxLearningCategorySort,    &idxLearningMaterialCategory,
    &idxLearningSectionMaterial, &idxLearningPlanStatus,      &idxLearningSessionPlanDay,  &idxLearningSessionDayStatus,
};

// GoogleTest builds a new object of this class for every TEST_F, so rows left by one test are not
// in the table objects or database member of the next. The order of the members matters: each one
// uses only members declared above it.
class HabitGoalLearningTables : public ::testing::Test {
protected:
    test::TempDir dir;
    // Must stay below dir, whose path it needs, and above the tables, which are built on it.
    // Destruction runs the other way round: the tables go first, then the database, then the
    // directory holding its file.
    test::SchemaDatabase db{dir.file("tables.db"), kSchemas, kIndices};
    HabitTable habit{db};
    HabitCheckinTable checkin{db};
    HabitScoreTable score{db};
    GoalTable goal{db};
    GoalLinkTable goalLink{db};
    LearningCategoryTable category{db};
    LearningMaterialTable material{db};
    LearningSectionTable section{db};
    LearningPlanTable plan{db};
    LearningSessionTable session{db};

    // Sets only the columns that have no default and may not be null, so whatever else a stored
    // row holds came from a default. Two calls with different ids can live side by side, since the
    // name has no unique key.
    static HabitCompanion habitRow(const std::string& id) {
        return HabitCompanion::insert({.id = id, .name = "Run", .startDate = "2026-01-05", .createdAt = 10,
                                       .updatedAt = 10, .originDeviceId = "dev-a"});
    }
    // The habit must already be stored, or the insert breaks the foreign key, and a habit can have
    // one row per date. Value, status and note are left out so that tests can watch their
    // defaults.
    static HabitCheckinCompanion checkinRow(const std::string& id, const std::string& habitId, const std::string& date) {
        return HabitCheckinCompanion::insert({.id = id, .habitId = habitId, .date = date, .createdAt = 10,
                                              .updatedAt = 10, .originDeviceId = "dev-a"});
    }
    // Needs a stored habit and a free date for it, as a check-in does. Score and streaks are left
    // to their defaults.
    static HabitScoreCompanion scoreRow(const std::string& id, const std::string& habitId, const std::string& date) {
        return HabitScoreCompanion::insert({.id = id, .habitId = habitId, .date = date, .createdAt = 10,
                                            .updatedAt = 10, .originDeviceId = "dev-a"});
    }
};

} // namespace

TEST_F(HabitGoalLearningTables, RequiredFlagsFollowNullabilityAndDefaults) {
    for (const auto* schema : kSchemas) test::expectRequiredFlagsFollowDefaults(*schema);
}

TEST_F(HabitGoalLearningTables, IndicesExistOnTheirTablesAsStated) {
    // The table names are spelled out here instead of being read from the index objects, so an
    // index that is moved to another table by mistake does not carry its own expectation along.
    const std::vector<std::pair<const IndexSchema*, std::string>> expected = {
        {&idxHabitArchived, "habit"},          {&idxHabitUpdatedAt, "habit"},
        {&idxHabitCheckinDate, "habit_checkin"}, {&idxHabitCheckinUpdatedAt, "habit_checkin"},
        {&idxHabitScoreHabitDate, "habit_score"}, {&idxGoalKindPeriod, "goal"},
        {&idxGoalParent, "goal"},              {&idxGoalDomain, "goal"},
        {&idxGoalLinkGoal, "goal_link"},       {&idxGoalLinkTarget, "goal_link"},
        {&idxLearningCategorySort, "learning_category"}, {&idxLearningMaterialCategory, "learning_material"},
        {&idxLearningSectionMaterial, "learning_section"}, {&idxLearningPlanStatus, "learning_plan"},
        {&idxLearningSessionPlanDay, "learning_session"}, {&idxLearningSessionDayStatus, "learning_session"},
    };
    test::expectIndicesOn(db, expected);
}

TEST_F(HabitGoalLearningTables, CreateStatementsPinColumnOrderAndClauses) {
    // The text is compared as a whole, so a moved column, a changed default or a reworded clause
    // fails here. Adjacent literals are joined without a separator, which is why the space at the
    // end of a piece counts. The unique key covers habit_id and date but not deleted_at, which a
    // later test relies on, and value is the fourth column, which the test of the client defaults
    // relies on.
    EXPECT_EQ(HabitCheckinTable::tableSchema().createSql(),
              "CREATE TABLE IF NOT EXISTS \"habit_checkin\" (\"id\" TEXT NOT NULL, \"habit_id\" TEXT NOT NULL "
              "REFERENCES habit (id) ON DELETE CASCADE, \"date\" TEXT NOT NULL, \"value\" REAL NOT NULL DEFAULT 1, "
              "\"status\" TEXT NOT NULL DEFAULT 'done', \"note\" TEXT NOT NULL DEFAULT '', \"created_at\" INTEGER NOT "
              "NULL, \"updated_at\" INTEGER NOT NULL, \"deleted_at\" INTEGER NULL, \"origin_device_id\" TEXT NOT NULL, "
              "\"rev\" INTEGER NOT NULL DEFAULT 1, PRIMARY KEY (\"id\"), CONSTRAINT habit_checkin_status_check CHECK "
              "(status IN ('done', 'skip', 'failed')), CONSTRAINT habit_checkin_pair_unique UNIQUE (habit_id, date), "
              "CONSTRAINT habit_checkin_habit_fk FOREIGN KEY (habit_id) REFERENCES habit (id) ON DELETE CASCADE);");
    // The two frequency columns stand after rev, at the end of the column list, and have no CHECK
    // clause. The checks on target_count and weekly_n let NULL through explicitly, so a habit
    // without a target or weekly count is valid.
    EXPECT_EQ(HabitTable::tableSchema().createSql(),
              "CREATE TABLE IF NOT EXISTS \"habit\" (\"id\" TEXT NOT NULL, \"name\" TEXT NOT NULL, \"description\" "
              "TEXT NOT NULL DEFAULT '', \"type\" TEXT NOT NULL DEFAULT 'normal', \"target_count\" REAL NULL, "
              "\"target_unit\" TEXT NOT NULL DEFAULT '', \"schedule_type\" TEXT NOT NULL DEFAULT 'daily', "
              "\"weekly_n\" INTEGER NULL, \"weekdays\" TEXT NOT NULL DEFAULT '', \"checklist_json\" TEXT NOT NULL "
              "DEFAULT '[]', \"domain\" TEXT NOT NULL DEFAULT '', \"start_date\" TEXT NOT NULL, \"archived\" INTEGER "
              "NOT NULL DEFAULT 0, \"paused_until\" TEXT NULL, \"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER "
              "NOT NULL, \"deleted_at\" INTEGER NULL, \"origin_device_id\" TEXT NOT NULL, \"rev\" INTEGER NOT NULL "
              "DEFAULT 1, \"frequency_unit\" TEXT NULL, \"frequency_times\" INTEGER NULL, PRIMARY KEY (\"id\"), "
              "CONSTRAINT habit_type_check CHECK (type IN ('normal', 'count', 'avoid', 'checklist')), CONSTRAINT "
              "habit_schedule_type_check CHECK (schedule_type IN ('daily', 'weekly_n', 'weekdays')), CONSTRAINT "
              "habit_archived_check CHECK (archived IN (0, 1)), CONSTRAINT habit_target_count_check CHECK "
              "(target_count IS NULL OR target_count >= 0), CONSTRAINT habit_weekly_n_check CHECK (weekly_n IS NULL "
              "OR weekly_n BETWEEN 1 AND 7));");
}

TEST_F(HabitGoalLearningTables, MinimalInsertsReadBackWithColumnDefaults) {
    // Goes in before the check-in and the score, whose foreign keys point at it.
    habit.insert(habitRow("h1"));
    // The whole row is compared, so a default that changes in any column shows up here, including
    // those that must stay NULL.
    EXPECT_EQ(*habit.findById(std::string("h1")),
              (HabitData{.id = "h1", .name = "Run", .description = "", .type = "normal", .targetCount = std::nullopt,
                         .targetUnit = "", .scheduleType = "daily", .weeklyN = std::nullopt, .weekdays = "",
                         .checklistJson = "[]", .domain = "", .startDate = "2026-01-05", .archived = 0,
                         .pausedUntil = std::nullopt, .createdAt = 10, .updatedAt = 10, .deletedAt = std::nullopt,
                         .originDeviceId = "dev-a", .rev = 1, .frequencyUnit = std::nullopt,
                         .frequencyTimes = std::nullopt}));

    checkin.insert(checkinRow("c1", "h1", "2026-01-05"));
    // Fields not named in the expected row, such as deletedAt, take the initial value of the data
    // struct, so they are compared too.
    EXPECT_EQ(*checkin.findById(std::string("c1")),
              (HabitCheckinData{.id = "c1", .habitId = "h1", .date = "2026-01-05", .value = 1.0, .status = "done",
                                .note = "", .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a", .rev = 1}));

    score.insert(scoreRow("s1", "h1", "2026-01-05"));
    EXPECT_EQ(*score.findById(std::string("s1")),
              (HabitScoreData{.id = "s1", .habitId = "h1", .date = "2026-01-05", .score = 0.0, .streak = 0,
                              .longestStreak = 0, .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a",
                              .rev = 1}));

    goal.insert(GoalCompanion::insert(
        {.id = "g1", .kind = "yearly", .title = "Read", .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a"}));
    // The default start of 0 and the default status active also matter to the goal checks further
    // down: a period end of -1 is refused because of the first, and an archive time on an
    // otherwise plain goal because of the second.
    EXPECT_EQ(*goal.findById(std::string("g1")),
              (GoalData{.id = "g1", .kind = "yearly", .title = "Read", .periodStart = 0, .status = "active",
                        .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a", .rev = 1}));

    goalLink.insert(GoalLinkCompanion::insert({.id = "l1", .goalId = "g1", .targetType = "todo", .targetId = "t1",
                                               .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a"}));
    EXPECT_EQ(goalLink.findById(std::string("l1"))->relation, "serves");
    EXPECT_EQ(goalLink.findById(std::string("l1"))->rev, 1);

    // Unlike habits and goals, the learning rows are inserted without an origin device.
    category.insert(LearningCategoryCompanion::insert({.id = "cat1", .name = "Poetry", .createdAt = 10, .updatedAt = 10}));
    EXPECT_EQ(*category.findById(std::string("cat1")),
              (LearningCategoryData{.id = "cat1", .name = "Poetry", .sortOrder = 0, .archived = 0, .createdAt = 10,
                                    .updatedAt = 10}));

    material.insert(LearningMaterialCompanion::insert(
        {.id = "m1", .categoryId = "cat1", .title = "Tang poems", .createdAt = 10, .updatedAt = 10}));
    EXPECT_EQ(*material.findById(std::string("m1")),
              (LearningMaterialData{.id = "m1", .categoryId = "cat1", .title = "Tang poems", .totalMinutes = 0,
                                    .archived = 0, .sortOrder = 0, .createdAt = 10, .updatedAt = 10, .favorite = 0}));

    // The mask is a set of bits: 21 is 16 + 4 + 1, so three weekdays are chosen.
    // LearningPlanChecks covers its limits.
    plan.insert(LearningPlanCompanion::insert({.id = "p1", .materialId = "m1", .weekdayMask = 21, .dailyMinutes = 30,
                                               .startDay = "2026-01-05", .status = "active", .createdAt = 10,
                                               .updatedAt = 10}));
    // The reminder minute stays NULL when left out, while the two notify flags become 0, so "no
    // reminder time" can be told apart from minute 0.
    EXPECT_EQ(*plan.findById(std::string("p1")),
              (LearningPlanData{.id = "p1", .materialId = "m1", .weekdayMask = 21, .dailyMinutes = 30,
                                .startDay = "2026-01-05", .status = "active", .createdAt = 10, .updatedAt = 10,
                                .notifyPc = 0, .notifyMobile = 0, .remindMinute = std::nullopt}));
}

TEST_F(HabitGoalLearningTables, CheckinValueAndScoreFallBackToOneAndZero) {
    // All check-ins and scores in this test belong to h1. The two table copies made below keep the
    // foreign key to habit, so they need it too.
    habit.insert(habitRow("h1"));
    // Plain SQL that leaves the columns out, as the sync engine writes: the SQL defaults apply.
    db.execute("INSERT INTO habit_checkin (id, habit_id, date, created_at, updated_at, origin_device_id) "
               "VALUES (?, ?, ?, 1, 1, 'dev-b')",
               {std::string("c-sql"), std::string("h1"), std::string("2026-01-05")});
    db.execute("INSERT INTO habit_score (id, habit_id, date, created_at, updated_at, origin_device_id) "
               "VALUES (?, ?, ?, 1, 1, 'dev-b')",
               {std::string("s-sql"), std::string("h1"), std::string("2026-01-05")});
    // Read with plain SQL, so the 1.0 is what the table holds and not something the table layer
    // filled in while reading.
    auto stored = db.select("SELECT value FROM habit_checkin WHERE id = 'c-sql'");
    EXPECT_EQ(stored.at(0).real("value"), 1.0);
    EXPECT_EQ(score.findById(std::string("s-sql"))->score, 0.0);

    // Through the table layer the client defaults are written even where the table has no SQL
    // default: copies of the two tables without one must still take these inserts.
    TableSchema checkinNoDefault = HabitCheckinTable::tableSchema();
    TableSchema scoreNoDefault = HabitScoreTable::tableSchema();
    // The new names are essential. The create statement says IF NOT EXISTS, so under the old name
    // it would do nothing, and the inserts below would land in the original table, where the SQL
    // default could hide a missing client default.
    checkinNoDefault.name = "checkin_without_default";
    scoreNoDefault.name = "score_without_default";
    // Index 3 is the value column, after id, habit_id and date. Replacing its clause drops DEFAULT
    // 1 and keeps NOT NULL. If a column is ever put before it, this index has to move along, or
    // the wrong column loses its default.
    checkinNoDefault.columns.at(3).customSql = "NOT NULL";
    scoreNoDefault.columns.at(3).customSql = "NOT NULL";
    db.executeScript(checkinNoDefault.createSql());
    db.executeScript(scoreNoDefault.createSql());
    // Built on the changed schemas, which are declared earlier in this scope and so outlive both
    // table objects.
    Table<HabitCheckinData, HabitCheckinCompanion> bareCheckin(db, checkinNoDefault, {});
    Table<HabitScoreData, HabitScoreCompanion> bareScore(db, scoreNoDefault, {});
    // The row leaves the value out. If the table layer left it out of the statement as well,
    // SQLite would try to store NULL and refuse the row, so the insert succeeds only when the
    // client default is written. The date is free because the copy has its own unique key; in
    // habit_checkin the row c-sql already holds it.
    bareCheckin.insert(checkinRow("c1", "h1", "2026-01-05"));
    bareScore.insert(scoreRow("s1", "h1", "2026-01-05"));
    EXPECT_EQ(bareCheckin.findById(std::string("c1"))->value, 1.0);
    EXPECT_EQ(bareScore.findById(std::string("s1"))->score, 0.0);

    // A value given explicitly wins over the client default.
    auto counted = checkinRow("c2", "h1", "2026-01-06");
    // 3.5 differs from the default of 1, so a default that overwrote it would be seen. This row
    // goes to the real table, hence the date one day after that of c-sql.
    counted.value = 3.5;
    checkin.insert(counted);
    EXPECT_EQ(checkin.findById(std::string("c2"))->value, 3.5);
}

TEST_F(HabitGoalLearningTables, HabitChecksAdmitOnlyTheirValues) {
    // Builds a change for one field from a member pointer and a value. Both are captured by copy,
    // because the returned function runs long after this call has ended. Callers spell out
    // std::string and std::int64_t since auto would otherwise deduce a char pointer or an int.
    auto set = [](auto member, auto value) { return [=](HabitCompanion& c) { c.*member = value; }; };
    // Each case starts from a valid row with its own id, so a refusal comes from the changed field
    // and not from the primary key. Limits are tried from both sides: weekly_n accepts 1 and 7 and
    // refuses 0 and 8. The expected text is the constraint's name, which shows that the intended
    // check refused the row and not another one.
    test::runConstraintCases<HabitTable>(habit, [](int i) { return habitRow("h" + std::to_string(i)); },
        {
            {"type count", set(&HabitCompanion::type, std::string("count")), ""},
            {"type checklist", set(&HabitCompanion::type, std::string("checklist")), ""},
            {"type outside the list", set(&HabitCompanion::type, std::string("timer")), "habit_type_check"},
            {"type compared by case", set(&HabitCompanion::type, std::string("Normal")), "habit_type_check"},
            {"schedule weekly_n", set(&HabitCompanion::scheduleType, std::string("weekly_n")), ""},
            {"schedule outside the list", set(&HabitCompanion::scheduleType, std::string("weekly")),
             "habit_schedule_type_check"},
            {"archived 1", set(&HabitCompanion::archived, std::int64_t{1}), ""},
            {"archived 2", set(&HabitCompanion::archived, std::int64_t{2}), "habit_archived_check"},
            {"target 0", set(&HabitCompanion::targetCount, 0.0), ""},
            {"target below 0", set(&HabitCompanion::targetCount, -0.5), "habit_target_count_check"},
            {"weekly_n 1", set(&HabitCompanion::weeklyN, std::int64_t{1}), ""},
            {"weekly_n 7", set(&HabitCompanion::weeklyN, std::int64_t{7}), ""},
            {"weekly_n 0", set(&HabitCompanion::weeklyN, std::int64_t{0}), "habit_weekly_n_check"},
            {"weekly_n 8", set(&HabitCompanion::weeklyN, std::int64_t{8}), "habit_weekly_n_check"},
            {"frequency has no table check", [](HabitCompanion& c) {
                 // Both values are deliberately odd, so a CHECK added to either column later is
                 // likely to turn this case red. Limits on them have to be kept by the code that
                 // writes habits.
                 c.frequencyUnit = "fortnight";
                 c.frequencyTimes = std::int64_t{99};
             }, ""},
        });
}

TEST_F(HabitGoalLearningTables, CheckinAndScoreKeysAndStatus) {
    // The base row of each case below refers to this habit; without it even the cases meant to
    // pass would break the foreign key.
    habit.insert(habitRow("h1"));
    auto status = [](const char* s) { return [s](HabitCheckinCompanion& c) { c.status = std::string(s); }; };
    // Moves a row to a given habit and day. With a time as third argument the row is also marked
    // as soft-deleted.
    auto pair = [](const char* habitId, const char* date, std::optional<std::int64_t> deletedAt = std::nullopt) {
        return [=](HabitCheckinCompanion& c) {
            c.habitId = std::string(habitId);
            c.date = std::string(date);
            // Without a time the field is left untouched, so the row is stored as a live one.
            if (deletedAt) c.deletedAt = *deletedAt;
        };
    };
    // The base dates lie in 2026 and the chosen ones in 2030, so only the cases that mean to
    // collide do so. The soft-deleted row goes in first and still occupies h1 on 2030-01-01: the
    // unique key ignores deleted_at, so the live row after it is refused. Code that re-adds a
    // removed check-in must therefore revive the old row instead of inserting a new one.
    test::runConstraintCases<HabitCheckinTable>(
        checkin, [](int i) { return checkinRow("c" + std::to_string(i), "h1", day(i)); },
        {
            {"status skip", status("skip"), ""},
            {"status failed", status("failed"), ""},
            {"status outside the list", status("skipped"), "habit_checkin_status_check"},
            {"soft-deleted row of a day", pair("h1", "2030-01-01", 5), ""},
            {"second row of that habit and day", pair("h1", "2030-01-01"), "UNIQUE constraint failed"},
            {"unknown habit", pair("h-none", "2030-01-02"), "FOREIGN KEY constraint failed"},
        });

    // The first two cases make the same change, and only the row left by the first makes the
    // second fail. Swapping or removing the first would break the pair.
    test::runConstraintCases<HabitScoreTable>(
        score, [](int i) { return scoreRow("s" + std::to_string(i), "h1", day(i)); },
        {
            {"first score of a day", [](HabitScoreCompanion& c) { c.date = std::string("2030-01-01"); }, ""},
            {"second score of that day", [](HabitScoreCompanion& c) { c.date = std::string("2030-01-01"); },
             "UNIQUE constraint failed"},
            {"unknown habit", [](HabitScoreCompanion& c) { c.habitId = std::string("h-none"); },
             "FOREIGN KEY constraint failed"},
        });
}

// The habits h1 and h2 share the date 2026-01-05, so the rows that survive show that the removal
// follows the habit and not the day.
TEST_F(HabitGoalLearningTables, DeletingAHabitRemovesItsCheckinsAndScoresOnly) {
    habit.insert(habitRow("h1"));
    habit.insert(habitRow("h2"));
    checkin.insert(checkinRow("c1", "h1", "2026-01-05"));
    checkin.insert(checkinRow("c2", "h1", "2026-01-06"));
    checkin.insert(checkinRow("c3", "h2", "2026-01-05"));
    score.insert(scoreRow("s1", "h1", "2026-01-05"));
    score.insert(scoreRow("s2", "h2", "2026-01-05"));

    // A real DELETE is needed, since setting deleted_at does not trigger ON DELETE CASCADE. SQLite
    // also cascades only on a connection where foreign keys are enforced, so this test fails if
    // the database is opened without that.
    db.execute("DELETE FROM habit WHERE id = ?", {std::string("h1")});

    std::vector<std::string> checkins, scores;
    // The rows are read without a sort order, which is fine while one row is expected in each
    // table. With more survivors the comparison would need a fixed order.
    for (const auto& r : checkin.select()) checkins.push_back(r.id);
    for (const auto& r : score.select()) scores.push_back(r.id);
    EXPECT_EQ(checkins, std::vector<std::string>{"c3"});
    EXPECT_EQ(scores, std::vector<std::string>{"s2"});
}

TEST_F(HabitGoalLearningTables, GoalChecksAdmitOnlyTheirValues) {
    // Passing through std::function settles the type of the generic lambdas in the list, so the
    // cases can write auto& for the goal companion.
    auto with = [](std::function<void(GoalCompanion&)> f) { return f; };
    // Turns an int literal into the 64-bit type of the goal's integer fields.
    auto i64 = [](std::int64_t v) { return v; };
    // Numeric limits are tried at the last accepted and first refused value. Horizon runs from 1
    // to 5, the self score from 0 to 10, and the quadrant ends at 4 and refuses 0. Kinds and
    // priorities are compared by case, so "Weekly" and "a" are refused.
    test::runConstraintCases<GoalTable>(
        goal,
        [](int i) {
            // Status and period start are left to their defaults, active and 0. The case with only
            // a period end of -1 fails against that 0, and the case with only an archive time
            // fails against that status.
            return GoalCompanion::insert({.id = "g" + std::to_string(i), .kind = "yearly", .title = "Goal",
                                          .createdAt = 10, .updatedAt = 10, .originDeviceId = "dev-a"});
        },
        {
            {"kind brand", with([](auto& c) { c.kind = std::string("brand"); }), ""},
            {"kind outside the list", with([](auto& c) { c.kind = std::string("quarterly"); }), "goal_kind_check"},
            {"kind compared by case", with([](auto& c) { c.kind = std::string("Weekly"); }), "goal_kind_check"},
            {"status draft", with([](auto& c) { c.status = std::string("draft"); }), ""},
            {"status cancelled", with([](auto& c) { c.status = std::string("cancelled"); }), ""},
            {"status outside the list", with([](auto& c) { c.status = std::string("archived"); }), "goal_status_check"},
            {"horizon 1", with([&](auto& c) { c.horizon = i64(1); }), ""},
            {"horizon 5", with([&](auto& c) { c.horizon = i64(5); }), ""},
            {"horizon 0", with([&](auto& c) { c.horizon = i64(0); }), "goal_horizon_check"},
            {"horizon 6", with([&](auto& c) { c.horizon = i64(6); }), "goal_horizon_check"},
            {"self score 0", with([&](auto& c) { c.selfScore = i64(0); }), ""},
            {"self score 10", with([&](auto& c) { c.selfScore = i64(10); }), ""},
            {"self score 11", with([&](auto& c) { c.selfScore = i64(11); }), "goal_self_score_check"},
            {"self score -1", with([&](auto& c) { c.selfScore = i64(-1); }), "goal_self_score_check"},
            {"quadrant 4", with([&](auto& c) { c.quadrant = i64(4); }), ""},
            {"quadrant 0", with([&](auto& c) { c.quadrant = i64(0); }), "goal_quadrant_check"},
            {"quadrant 5", with([&](auto& c) { c.quadrant = i64(5); }), "goal_quadrant_check"},
            {"priority C", with([](auto& c) { c.priorityAbc = std::string("C"); }), ""},
            {"priority D", with([](auto& c) { c.priorityAbc = std::string("D"); }), "goal_priority_abc_check"},
            {"priority by case", with([](auto& c) { c.priorityAbc = std::string("a"); }), "goal_priority_abc_check"},
            {"period end equal to start", with([&](auto& c) {
                 // An end equal to the start is accepted, so a period may have no length.
                 c.periodStart = i64(1'767'225'600'000);
                 c.periodEnd = i64(1'767'225'600'000);
             }), ""},
            {"period end 1 ms before start", with([&](auto& c) {
                 c.periodStart = i64(1'767'225'600'000);
                 // One less than the start is the smallest step backwards, so this and the case
                 // above fix the limit exactly.
                 c.periodEnd = i64(1'767'225'599'999);
             }), "goal_period_end_check"},
            {"period end before the default start", with([&](auto& c) { c.periodEnd = i64(-1); }),
             "goal_period_end_check"},
            {"archived while done", with([&](auto& c) {
                 // An archive time is accepted on a done goal, while active and draft goals refuse
                 // it. Code that reopens an archived goal must clear the time in the same update,
                 // or the check refuses it.
                 c.status = std::string("done");
                 c.archivedAt = i64(20);
             }), ""},
            {"archived while active", with([&](auto& c) { c.archivedAt = i64(20); }), "goal_archived_at_check"},
            {"archived while draft", with([&](auto& c) {
                 c.status = std::string("draft");
                 c.archivedAt = i64(20);
             }), "goal_archived_at_check"},
        });
}

TEST_F(HabitGoalLearningTables, GoalLinkChecksAndTargetKey) {
    auto link = [](const char* goalId, const char* type, const char* target,
                   std::optional<std::int64_t> deletedAt = std::nullopt) {
        return [=](GoalLinkCompanion& c) {
            c.goalId = std::string(goalId);
            c.targetType = std::string(type);
            c.targetId = std::string(target);
            if (deletedAt) c.deletedAt = *deletedAt;
        };
    };
    // No goal is stored in this test, yet links from g1 and g2 are accepted: the table does not
    // demand that the goal exists. The check against self-links looks at the type too, so only a
    // target of type goal with the same id is refused. As with check-ins, a soft-deleted link
    // keeps its key, and the live link to t-dup is refused until the goal differs.
    test::runConstraintCases<GoalLinkTable>(
        goalLink,
        [](int i) {
            // The target id carries the case number, so cases that change only the relation cannot
            // collide on the unique key.
            return GoalLinkCompanion::insert({.id = "l" + std::to_string(i), .goalId = "g1", .targetType = "todo",
                                              .targetId = "t" + std::to_string(i), .createdAt = 10, .updatedAt = 10,
                                              .originDeviceId = "dev-a"});
        },
        {
            {"goal to another goal", link("g1", "goal", "g2"), ""},
            {"goal to itself", link("g1", "goal", "g1"), "goal_link_no_self_check"},
            {"todo whose id equals the goal's", link("g1", "todo", "g1"), ""},
            {"target plan_item", link("g1", "plan_item", "pi1"), ""},
            {"target increment", link("g1", "increment", "inc1"), ""},
            {"target outside the list", link("g1", "task", "x1"), "goal_link_target_type_check"},
            {"target compared by case", link("g1", "Todo", "x2"), "goal_link_target_type_check"},
            {"relation references", [](GoalLinkCompanion& c) { c.relation = std::string("references"); }, ""},
            {"relation outside the list", [](GoalLinkCompanion& c) { c.relation = std::string("blocks"); },
             "goal_link_relation_check"},
            {"soft-deleted link", link("g1", "todo", "t-dup", 5), ""},
            {"same goal and target again", link("g1", "todo", "t-dup"), "UNIQUE constraint failed"},
            {"same target from another goal", link("g2", "todo", "t-dup"), ""},
        });
}

TEST_F(HabitGoalLearningTables, LearningCatalogueChecksAndKeys) {
    auto named = [](const char* name) { return [name](LearningCategoryCompanion& c) { c.name = std::string(name); }; };
    // The key on the name is exact: a second "Poetry" is refused while "poetry" is a category of
    // its own. Code that wants names to be unique regardless of case has to compare them itself.
    test::runConstraintCases<LearningCategoryTable>(
        category,
        [](int i) {
            return LearningCategoryCompanion::insert(
                {.id = "cat" + std::to_string(i), .name = "Cat " + std::to_string(i), .createdAt = 10, .updatedAt = 10});
        },
        {
            {"first of a name", named("Poetry"), ""},
            {"same name again", named("Poetry"), "UNIQUE constraint failed"},
            {"name differing by case", named("poetry"), ""},
        });

    auto minutes = [](std::int64_t m) { return [m](LearningSectionCompanion& c) { c.minutes = m; }; };
    // The material does not exist: the catalogue links by value only.
    test::runConstraintCases<LearningSectionTable>(
        section,
        [](int i) {
            // Starts from 15 minutes, a valid length, so the refusals come from the changed
            // minutes alone. The limit is 1: a section of no length is refused like a negative
            // one.
            return LearningSectionCompanion::insert({.id = "sec" + std::to_string(i), .materialId = "m-none",
                                                     .title = "Part", .minutes = 15, .sortOrder = i, .createdAt = 10,
                                                     .updatedAt = 10});
        },
        {
            {"1 minute", minutes(1), ""},
            {"0 minutes", minutes(0), "learning_section_minutes_check"},
            {"below 0", minutes(-5), "learning_section_minutes_check"},
        });
}

TEST_F(HabitGoalLearningTables, LearningPlanChecks) {
    // Seven weekdays fit in bits worth 1 to 64, which add up to 127. The mask 128 would be an
    // eighth day and 0 no day at all, so both are refused.
    auto mask = [](std::int64_t m) { return [m](LearningPlanCompanion& c) { c.weekdayMask = m; }; };
    auto status = [](const char* s) { return [s](LearningPlanCompanion& c) { c.status = std::string(s); }; };
    test::runConstraintCases<LearningPlanTable>(
        plan,
        [](int i) {
            // All rows name the same material, which is not stored, and the two cases with valid
            // masks are both active. The table thus allows several active plans for one material
            // and does not demand that it exists.
            return LearningPlanCompanion::insert({.id = "p" + std::to_string(i), .materialId = "m1", .weekdayMask = 21,
                                                  .dailyMinutes = 30, .startDay = "2026-01-05", .status = "active",
                                                  .createdAt = 10, .updatedAt = 10});
        },
        {
            {"mask 1", mask(1), ""},
            {"mask 127", mask(127), ""},
            {"mask 0", mask(0), "learning_plan_weekday_mask_check"},
            {"mask 128", mask(128), "learning_plan_weekday_mask_check"},
            {"status paused", status("paused"), ""},
            {"status archived", status("archived"), ""},
            {"status by case", status("Active"), "learning_plan_status_check"},
            {"status outside the list", status("running"), "learning_plan_status_check"},
            {"daily minutes have no table check", [](LearningPlanCompanion& c) { c.dailyMinutes = 0; }, ""},
        });
}

TEST_F(HabitGoalLearningTables, LearningSessionChecksAndSlotKey) {
    // A slot is the plan, day and section together, which is the unique key of a session. The
    // cases change one part at a time to show that each belongs to the key: another day or another
    // plan makes the slot free again.
    auto slot = [](const char* planId, const char* day, const char* sectionId) {
        return [=](LearningSessionCompanion& c) {
            c.planId = std::string(planId);
            c.day = std::string(day);
            c.sectionId = std::string(sectionId);
        };
    };
    auto status = [](const char* s) { return [s](LearningSessionCompanion& c) { c.status = std::string(s); }; };
    test::runConstraintCases<LearningSessionTable>(
        session,
        [](int i) {
            // The section id carries the case number, so the status cases each get a slot of their
            // own under the same plan and day.
            return LearningSessionCompanion::insert({.id = "ss" + std::to_string(i), .planId = "p1",
                                                     .day = "2026-01-05", .sectionId = "sec" + std::to_string(i),
                                                     .minutes = 15, .sortOrder = 0, .status = "planned",
                                                     .createdAt = 10, .updatedAt = 10});
        },
        {
            {"status done", status("done"), ""},
            {"status skipped", status("skipped"), ""},
            {"status by case", status("Done"), "learning_session_status_check"},
            {"a slot", slot("p1", "2026-01-07", "secX"), ""},
            {"the same slot again", slot("p1", "2026-01-07", "secX"), "UNIQUE constraint failed"},
            {"same section on another day", slot("p1", "2026-01-09", "secX"), ""},
            {"same section for another plan", slot("p2", "2026-01-07", "secX"), ""},
        });

    // INSERT OR IGNORE of a taken slot keeps the stored row as it is.
    auto stored = *session.selectSingle(
        {"plan_id = ? AND day = ? AND section_id = ?", {std::string("p1"), std::string("2026-01-07"), std::string("secX")}, {}, {}});
    // Has the slot of the row accepted in the cases above but a new id, so the clash is on the
    // slot key and not on the primary key. Minutes, sort order, status and times all differ from
    // the stored row, so a write that replaced or merged it would show.
    auto again = LearningSessionCompanion::insert({.id = "ss-again", .planId = "p1", .day = "2026-01-07",
                                                   .sectionId = "secX", .minutes = 99, .sortOrder = 4,
                                                   .status = "done", .createdAt = 20, .updatedAt = 20});
    session.insert(again, InsertMode::InsertOrIgnore);
    EXPECT_EQ(*session.findById(SqlValue(stored.id)), stored);
    // A row under the new id would mean that the insert had replaced the stored row or added a
    // second one for the slot.
    EXPECT_FALSE(session.findById(std::string("ss-again")).has_value());
}

TEST_F(HabitGoalLearningTables, InsertWithoutRequiredColumnsNamesEachOne) {
    // Describes one insert that must be refused: a label, the insert itself and the field names
    // the error has to list. The names are those of the client fields, such as startDate, not of
    // the SQL columns.
    struct Case {
        std::string what;
        std::function<void()> insert;
        std::vector<std::string> missing;
    };
    // Columns that have a default or may be null do not appear in the expected lists: an empty
    // goal link is not blamed for its relation or rev. The functions capture by reference and work
    // on the fixture's own tables, so they are only valid within this test.
    const std::vector<Case> cases = {
        {"habit without start date", [&] {
             auto c = habitRow("h1");
             // The row builder always fills the required fields, so one has to be taken out again
             // to get an incomplete row.
             c.startDate = Field<std::string>::absent();
             habit.insert(c);
         }, {"startDate"}},
        {"check-in without habit and date", [&] {
             // The habit h1 is not stored, but that must not matter: the missing fields have to be
             // reported before SQLite gets to look at the foreign key.
             auto c = checkinRow("c1", "h1", "2026-01-05");
             c.habitId = Field<std::string>::absent();
             c.date = Field<std::string>::absent();
             checkin.insert(c);
         }, {"habitId", "date"}},
        {"goal without kind", [&] {
             auto c = GoalCompanion::insert({.id = "g1", .kind = "yearly", .title = "T", .createdAt = 1, .updatedAt = 1,
                                             .originDeviceId = "d"});
             c.kind = Field<std::string>::absent();
             goal.insert(c);
         }, {"kind"}},
        {"empty goal link", [&] { goalLink.insert(GoalLinkCompanion{}); },
         {"id", "goalId", "targetType", "targetId", "createdAt", "updatedAt", "originDeviceId"}},
        {"empty category", [&] { category.insert(LearningCategoryCompanion{}); },
         {"id", "name", "createdAt", "updatedAt"}},
        {"section without minutes", [&] {
             auto c = LearningSectionCompanion::insert({.id = "sec1", .materialId = "m1", .title = "T", .minutes = 5,
                                                        .sortOrder = 0, .createdAt = 1, .updatedAt = 1});
             c.minutes = Field<std::int64_t>::absent();
             section.insert(c);
         }, {"minutes"}},
        {"empty plan", [&] { plan.insert(LearningPlanCompanion{}); },
         {"id", "materialId", "weekdayMask", "dailyMinutes", "startDay", "status", "createdAt", "updatedAt"}},
        {"empty session", [&] { session.insert(LearningSessionCompanion{}); },
         {"id", "planId", "day", "sectionId", "minutes", "sortOrder", "status", "createdAt", "updatedAt"}},
    };
    for (const auto& c : cases) {
        // Puts the label of the case into each failure message, since all cases share the same
        // lines below.
        SCOPED_TRACE(c.what);
        try {
            c.insert();
            // Reached only when the insert raised nothing. It records the failure without ending
            // the test, so the remaining cases still run.
            ADD_FAILURE() << "insert was accepted";
        } catch (const InvalidDataException& e) {
            // The lists are compared in order and in full, so one name too many fails as well as
            // one too few. An exception of another type is not caught here and ends the test as
            // failed.
            EXPECT_EQ(test::missingFields(e.what()), c.missing) << e.what();
        }
    }
    // A refused insert must leave nothing behind, so each table that a case wrote to is still
    // empty. Scores and materials are not in the list because no case inserts into them.
    for (TableBase* t : std::initializer_list<TableBase*>{&habit, &checkin, &goal, &goalLink, &category, &section,
                                                          &plan, &session})
        EXPECT_EQ(t->count(), 0) << t->actualTableName();
}
