#include "core_data/stores/ProjectStore.h"

#include "core_data/tests/RepositoryFixture.h"
#include "core_domain/Dates.h"

#include <nlohmann/json.hpp>

namespace zp::test {
namespace {

// Gives each test a store over the fixture's repositories, plus row builders whose defaults
// describe a live row, so a test spells out only what matters to it.
class ProjectStoreTest : public RepositoryTest {
protected:
    ProjectStore store{repos};

    // createdAt also serves as updatedAt. Passing deletedAt makes a soft-deleted project, which
    // must stay out of lists and be refused by edits.
    void project(const std::string& id, std::int64_t createdAt, const std::string& status = "active",
                 std::optional<std::int64_t> deletedAt = std::nullopt) {
        auto row = ProjectCompanion::insert(
            {.id = id, .name = "P " + id, .createdAt = createdAt, .updatedAt = createdAt, .originDeviceId = "dev-a"});
        row.status = status;
        row.deletedAt = deletedAt;
        db->project().insert(row);
    }
    // Either date may be missing, a state the ordering and effective date tests depend on. The
    // timestamps are fixed at 1, so creation time cannot decide the order between milestones.
    void milestone(const std::string& id, const std::string& projectId, std::optional<std::string> start,
                   std::optional<std::string> target, std::optional<std::int64_t> deletedAt = std::nullopt) {
        auto row = ProjectMilestoneCompanion::insert(
            {.id = id, .projectId = projectId, .title = "M " + id, .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
        row.startDate = start;
        row.targetDate = target;
        row.deletedAt = deletedAt;
        db->projectMilestone().insert(row);
    }
    // sourceType and sourceId say what the item stands for: a project directly, or an increment
    // that in turn belongs to a project. start is the minute of the day, or empty for an item
    // without a time.
    void planItem(const std::string& id, const std::string& date, const std::string& sourceType,
                  const std::string& sourceId, std::optional<std::int64_t> start,
                  std::optional<std::int64_t> deletedAt = std::nullopt) {
        auto row = PlanItemCompanion::insert(
            {.id = id, .date = date, .title = id, .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
        row.sourceType = sourceType;
        row.sourceId = sourceId;
        row.plannedStart = start;
        row.deletedAt = deletedAt;
        db->planItem().insert(row);
    }
    void todo(const std::string& id, const std::string& projectId, const std::string& title,
              std::optional<std::string> due, std::int64_t createdAt, const std::string& status = "open") {
        auto row = TodoCompanion::insert(
            {.id = id, .title = title, .createdAt = createdAt, .updatedAt = createdAt, .originDeviceId = "d"});
        row.projectId = projectId;
        row.dueDate = due;
        row.status = status;
        if (status == "done") row.completedAt = createdAt;
        db->todo().insert(row);
    }
    std::vector<TodoData> todosOf(const std::string& projectId) {
        return db->todo().select({.where = "project_id = ?", .params = {projectId}, .orderBy = "created_at, id"});
    }
    std::vector<TodoData> liveTodosOf(const std::string& projectId) {
        auto all = todosOf(projectId);
        std::erase_if(all, [](const TodoData& t) { return t.deletedAt.has_value(); });
        return all;
    }
    // Dereferences without a check, so the id must exist. A soft-deleted milestone is still a row,
    // unlike in the store's lists.
    ProjectMilestoneData milestoneRow(const std::string& id) { return *db->projectMilestone().findById(id); }
    std::optional<std::string> planItemOf(const std::string& incrementId) {
        return db->projectIncrement().findById(incrementId)->planItemId;
    }
};

// "b" goes in before "a" with the same creation time, so insertion order cannot pass for the
// tie-break by id. The deleted project is the oldest and would come first if it were not filtered
// out.
TEST_F(ProjectStoreTest, ListsLiveProjectsOldestFirstWithMilestonesInOrder) {
    project("b", 10, "paused");
    project("a", 10, "done");
    project("c", 5);
    project("gone", 1, "active", 99);
    milestone("m-undated", "a", "2024-01-01", std::nullopt);
    milestone("m-late", "a", std::nullopt, "2024-03-09");
    milestone("m-y", "a", "2024-03-05", "2024-03-01");
    milestone("m-x", "a", std::nullopt, "2024-03-01");
    milestone("m-deleted", "a", "2023-01-01", "2025-01-01", 5);

    const auto rows = store.listProjects();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "c");
    EXPECT_EQ(rows[1].id, "a"); // same created_at: by id
    EXPECT_EQ(rows[2].id, "b");
    EXPECT_EQ(rows[1].status, "done");
    EXPECT_EQ(rows[2].status, "paused");

    std::vector<std::string> order;
    for (const auto& m : rows[1].milestones) order.push_back(m.id);
    // Milestones go by target date, with the one lacking a target at the end, although it has the
    // earliest start.
    EXPECT_EQ(order, (std::vector<std::string>{"m-x", "m-y", "m-late", "m-undated"}));
    // The effective range spans the live milestones, from the earliest start to the latest target.
    // The start comes from "m-undated", which has no target; the deleted milestone would have
    // widened the range to 2023-01-01..2025-01-01.
    EXPECT_EQ(rows[1].effectiveStartDate, "2024-01-01");
    EXPECT_EQ(rows[1].effectiveEndDate, "2024-03-09");
    EXPECT_TRUE(rows[0].milestones.empty());
}

// Each end of the range falls back by itself: "p" has no milestones and shows its own two dates,
// while "q" takes its start from a milestone and has no end from either source.
TEST_F(ProjectStoreTest, EffectiveDatesFallBackToTheProjectsOwn) {
    project("p", 1);
    ProjectCompanion dates;
    dates.startDate = std::string("2024-02-01");
    dates.endDate = std::string("2024-02-20");
    db->project().updateById(dates, "p");
    project("q", 2);
    milestone("m", "q", "2024-03-05", std::nullopt); // a start but no target: no end from it
    const auto rows = store.listProjects();
    EXPECT_EQ(rows[0].effectiveStartDate, "2024-02-01");
    EXPECT_EQ(rows[0].effectiveEndDate, "2024-02-20");
    EXPECT_EQ(rows[1].effectiveStartDate, "2024-03-05");
    EXPECT_EQ(rows[1].effectiveEndDate, std::nullopt);
}

// An increment is tied to a plan item of the same project and day, or to none if there is no such
// item. The payload must carry null and empty fields too, hence the blank blockers in it.
TEST_F(ProjectStoreTest, AppendIncrementLogsTheWholeRowAndTiesTheEarliestPlanItemOfTheDay) {
    project("p", 1);
    const std::string alone = store.appendIncrement("p", "2024-03-01", "did a; did b", "next");
    EXPECT_EQ(planItemOf(alone), std::nullopt);
    const auto entry = log().back();
    EXPECT_EQ(entry.op, "upsert");
    EXPECT_EQ(entry.entityTable, "project_increment");
    EXPECT_EQ(entry.payload.value_or(""),
              R"({"project_id":"p","date":"2024-03-01","plan_item_id":null,"progress":"did a; did b","blockers":"",)"
              R"("next_step":"next"})");

    // For 2024-03-02 the candidates are minutes 600 and 900 and one item without a time. Minute
    // 600 wins, and it counts as the project's through the increment it points to. The items at
    // minutes 10, 30 and 60 are earlier but have the wrong project, a deletion mark or the wrong
    // day.
    planItem("unplanned", "2024-03-02", "project", "p", std::nullopt);
    planItem("late", "2024-03-02", "project", "p", 900);
    planItem("other-day", "2024-03-01", "project", "p", 60);
    planItem("deleted", "2024-03-02", "project", "p", 30, 7);
    planItem("other-project", "2024-03-02", "project", "q", 10);
    planItem("via-increment", "2024-03-02", "increment", alone, 600);
    EXPECT_EQ(planItemOf(store.appendIncrement("p", "2024-03-02", "x", "")), "via-increment");

    // An item without a time ranks behind timed ones but is still used when it is the only one.
    project("r", 2);
    planItem("r-unplanned", "2024-03-03", "project", "r", std::nullopt);
    EXPECT_EQ(planItemOf(store.appendIncrement("r", "2024-03-03", "", "y")), "r-unplanned");
}

TEST_F(ProjectStoreTest, AppendIncrementRefusesABadDateBeforeWriting) {
    project("p", 1);
    const std::string before = dump();
    // Three ways to fail: a day that is not in the calendar, the wrong separator, and an empty
    // string.
    for (const char* date : {"2024-02-30", "2024/03/01", ""})
        EXPECT_THROW(store.appendIncrement("p", date, "x", "y"), DomainValidationException) << date;
    EXPECT_EQ(dump(), before);
}

// The name is trimmed before it is stored. The new project sorts last because "old" was created at
// 1, long before the fixture's clock.
TEST_F(ProjectStoreTest, CreateProjectLogsItsSixFieldsAndIsListedLast) {
    project("old", 1);
    const std::string id = store.createProject("  Garden  ");
    const auto rows = store.listProjects();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, id);
    EXPECT_EQ(rows[1].name, "Garden");
    EXPECT_EQ(rows[1].status, "active");
    EXPECT_EQ(rows[1].startDate, std::nullopt);
    EXPECT_EQ(rows[1].endDate, std::nullopt);
    const auto stored = db->project().findById(id);
    EXPECT_EQ(stored->domain, "");
    EXPECT_EQ(stored->rev, 1);
    EXPECT_EQ(stored->originDeviceId, "dev-a");
    EXPECT_EQ(log().back().payload.value_or(""),
              R"({"name":"Garden","goal":"","start_date":null,"end_date":null,"domain":"","status":"active"})");
}

TEST_F(ProjectStoreTest, RenameProjectWritesOnlyARealChange) {
    const std::string id = store.createProject("Garden");
    const auto before = log().size();
    // The new name comes first and the id second; both are strings, so swapping them would
    // compile. Trimmed, this name equals the stored one, so nothing is logged and the revision
    // stays at 1 until the real rename makes it 2.
    store.renameProject(" Garden ", id);
    EXPECT_EQ(log().size(), before);
    store.renameProject("Orchard ", id);
    EXPECT_EQ(db->project().findById(id)->name, "Orchard");
    EXPECT_EQ(db->project().findById(id)->rev, 2);
    EXPECT_EQ(log().back().payload.value_or(""), R"({"name":"Orchard"})");
}

// The live and deleted rows are set up so that each call has one reason to fail. A soft-deleted
// project or milestone is reported as missing, just like an unknown id.
TEST_F(ProjectStoreTest, RefusedCallsChangeNothing) {
    project("p", 1);
    project("gone", 1, "active", 5);
    milestone("m", "p", "2024-03-01", "2024-03-02");
    milestone("m-gone", "p", "2024-03-01", "2024-03-02", 5);
    expectRefusals({
        {"blank name", [&] { store.createProject("  "); }, "ProjectValidationError(code: project.name.required)"},
        {"blank rename", [&] { store.renameProject("", "p"); }, "ProjectValidationError(code: project.name.required)"},
        {"deleted project", [&] { store.renameProject("x", "gone"); },
         "MissingEntityException(kind: project, id: gone)"},
        {"blank title", [&] { store.createMilestone("p", " ", "2024-03-01", "2024-03-02"); },
         "ProjectValidationError(code: project.task_title.required)"},
        {"blank task rename", [&] { store.renameMilestone("m", "\t"); },
         "ProjectValidationError(code: project.task_title.required)"},
        {"start after target", [&] { store.createMilestone("p", "t", "2024-03-03", "2024-03-02"); },
         "ProjectValidationError(code: project.date_range.invalid)"},
        {"range start after target", [&] { store.setMilestoneRange("m", "2024-03-03", "2024-03-02"); },
         "ProjectValidationError(code: project.date_range.invalid)"},
        {"bad start", [&] { store.createMilestone("p", "t", "2024-02-30", "2024-03-02"); },
         "DomainValidationException: startDate 日期不存在：2024-02-30"},
        {"missing task", [&] { store.renameMilestone("nope", "x"); },
         "MissingEntityException(kind: milestone, id: nope)"},
        {"deleted task", [&] { store.setMilestoneAchieved("m-gone", true); },
         "MissingEntityException(kind: milestone, id: m-gone)"},
        {"deleted task range", [&] { store.setMilestoneRange("m-gone", std::nullopt, "2024-03-02"); },
         "MissingEntityException(kind: milestone, id: m-gone)"},
        {"bad today", [&] { store.stalledProjects("2024-02-30"); },
         "DomainValidationException: todayIso 日期不存在：2024-02-30"},
    });
    // The same call is in the table above, which compares only the text. This block reads the
    // parts the text leaves out: the field name, and the value made of both dates joined by "..".
    try {
        store.createMilestone("p", "t", "2024-03-03", "2024-03-02");
    } catch (const ProjectValidationError& e) {
        EXPECT_EQ(e.code(), "project.date_range.invalid");
        EXPECT_EQ(e.name(), "dateRange");
        EXPECT_EQ(e.value(), "2024-03-03..2024-03-02");
    }
}

TEST_F(ProjectStoreTest, NewTaskAddsAnOpenTodoDueOnItsStart) {
    project("p", 1);
    const std::string id = store.createMilestone("p", " Dig ", "2024-03-01", "2024-03-01"); // equal dates pass
    EXPECT_EQ(milestoneRow(id).title, "Dig");
    const auto todos = liveTodosOf("p");
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0].title, "Dig");
    EXPECT_EQ(todos[0].dueDate, "2024-03-01");
    EXPECT_EQ(todos[0].status, "open");
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].second,
              R"({"project_id":"p","title":"Dig","start_date":"2024-03-01","target_date":"2024-03-01"})");
    EXPECT_EQ(entries[1].second, R"({"title":"Dig","status":"open","due_date":"2024-03-01","project_id":"p"})");
}

TEST_F(ProjectStoreTest, NewTaskAdoptsTheOldestOpenTodoOfItsTitleAndDeletesTheRest) {
    project("p", 1);
    todo("newer", "p", "Dig", std::nullopt, 20);
    todo("older", "p", "Dig", "2023-01-01", 10);
    todo("done", "p", "Dig", "2023-01-01", 5, "done");
    todo("other-title", "p", "Dig deeper", std::nullopt, 5);
    store.createMilestone("p", "Dig", "2024-03-04", "2024-03-08");
    const auto older = db->todo().findById("older");
    EXPECT_EQ(older->dueDate, "2024-03-04");
    EXPECT_EQ(older->deletedAt, std::nullopt);
    EXPECT_TRUE(db->todo().findById("newer")->deletedAt.has_value());
    EXPECT_EQ(db->todo().findById("done")->deletedAt, std::nullopt);
    // The three are "older", "done" and "other-title".
    EXPECT_EQ(liveTodosOf("p").size(), 3u); // nothing added
    EXPECT_EQ(log().back().op, "delete");
    EXPECT_EQ(log().back().entityId, "newer");
}

TEST_F(ProjectStoreTest, RenameReachesTheLinkedTodoEvenWhenDone) {
    project("p", 1);
    const std::string id = store.createMilestone("p", "Dig", "2024-03-04", "2024-03-08");
    const std::string todoId = liveTodosOf("p").at(0).id;
    store.setMilestoneAchieved(id, true);
    ASSERT_EQ(db->todo().findById(todoId)->status, "done");
    const auto before = log().size();
    store.renameMilestone(id, "  Dig  ");
    EXPECT_EQ(log().size(), before);
    store.renameMilestone(id, "Plant");
    EXPECT_EQ(milestoneRow(id).title, "Plant");
    EXPECT_EQ(db->todo().findById(todoId)->title, "Plant");
    EXPECT_EQ(db->todo().findById(todoId)->status, "done");
}

TEST_F(ProjectStoreTest, AchievingKeepsTheFirstInstantAndUnachievingReopensTheTodo) {
    project("p", 1);
    const std::string id = store.createMilestone("p", "Dig", "2024-03-04", "2024-03-08");
    const std::string todoId = liveTodosOf("p").at(0).id;
    store.setMilestoneAchieved(id, true);
    EXPECT_EQ(milestoneRow(id).achievedAt, start);
    EXPECT_EQ(db->todo().findById(todoId)->completedAt, start);
    const auto rev = milestoneRow(id).rev;

    clock.advanceMillis(1000);
    store.setMilestoneAchieved(id, true);
    EXPECT_EQ(milestoneRow(id).achievedAt, start);
    // Achieving again keeps the first instant but still writes the row, so the revision goes up by
    // one.
    EXPECT_EQ(milestoneRow(id).rev, rev + 1);

    store.setMilestoneAchieved(id, false);
    EXPECT_EQ(milestoneRow(id).achievedAt, std::nullopt);
    const auto reopened = db->todo().findById(todoId);
    EXPECT_EQ(reopened->status, "open");
    EXPECT_EQ(reopened->completedAt, std::nullopt);
    EXPECT_EQ(log().back().payload.value_or(""), R"({"status":"open","completed_at":null})");

    store.setMilestoneAchieved(id, true);
    // The earlier instant was cleared, so the clock's current time is taken: 1000 ms after the
    // first.
    EXPECT_EQ(milestoneRow(id).achievedAt, start + 1000);
    EXPECT_EQ(db->todo().findById(todoId)->completedAt, start + 1000);
}

TEST_F(ProjectStoreTest, ReschedulingMovesTheTodoOfAnAchievedTaskAndAddsOneForAnOpenTask) {
    project("p", 1);
    const std::string done = store.createMilestone("p", "Dig", "2024-03-04", "2024-03-08");
    store.setMilestoneAchieved(done, true);
    store.setMilestoneRange(done, std::nullopt, "2024-04-01");
    auto todos = liveTodosOf("p");
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0].status, "done");
    EXPECT_EQ(todos[0].dueDate, "2024-04-01");
    EXPECT_EQ(milestoneRow(done).startDate, std::nullopt);
    EXPECT_EQ(milestoneRow(done).targetDate, "2024-04-01");

    clock.advanceMillis(1000);
    const std::string open = store.createMilestone("p", "Plant", "2024-03-04", "2024-03-08");
    const std::string cancelled = liveTodosOf("p").at(1).id;
    ASSERT_EQ(liveTodosOf("p").at(1).title, "Plant");
    db->todo().updateById([] {
        TodoCompanion c;
        c.status = std::string("cancelled");
        return c;
    }(), cancelled);
    clock.advanceMillis(1000);
    store.setMilestoneRange(open, "2024-03-05", "2024-03-09");
    todos = liveTodosOf("p");
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(todos[2].title, "Plant");
    EXPECT_EQ(todos[2].status, "open");
    EXPECT_EQ(todos[2].dueDate, "2024-03-05");
}

TEST_F(ProjectStoreTest, AFailingTodoWriteLeavesNoTask) {
    project("p", 1);
    db->execute("CREATE TRIGGER refuse BEFORE INSERT ON todo BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = dump();
    EXPECT_ANY_THROW(store.createMilestone("p", "Dig", "2024-03-04", "2024-03-08"));
    EXPECT_EQ(dump(), before);
    db->execute("DROP TRIGGER refuse");
    store.createMilestone("p", "Dig", "2024-03-04", "2024-03-08");
    EXPECT_EQ(store.listProjects().at(0).milestones.size(), 1u);
    EXPECT_EQ(liveTodosOf("p").size(), 1u);
}

// Three days without an increment count as stalled, two do not. Projects created at 1 would show
// huge gaps if the count began at creation.
TEST_F(ProjectStoreTest, StalledProjectsCountWholeDaysFromTheLastIncrement) {
    project("fresh", start);            // created today
    project("two", 1);
    project("three", 1);
    project("ten", 1);
    project("future", 1);
    project("paused", 1, "paused");
    const std::string todayIso = today();
    store.appendIncrement("two", shiftIsoDate(todayIso, -2), "", "");
    store.appendIncrement("three", shiftIsoDate(todayIso, -3), "", "");
    // The older increment is logged first; only the later one counts, giving 10 days and not 30.
    store.appendIncrement("ten", shiftIsoDate(todayIso, -30), "", "");
    store.appendIncrement("ten", shiftIsoDate(todayIso, -10), "", "");
    store.appendIncrement("future", shiftIsoDate(todayIso, 4), "", "");
    const auto stalls = store.stalledProjects(todayIso);
    ASSERT_EQ(stalls.size(), 2u);
    // The longest gap comes first. An increment dated ahead, a paused project and one created
    // today without increments are not reported.
    EXPECT_EQ(stalls[0], (ProjectStall{"ten", "P ten", 10}));
    EXPECT_EQ(stalls[1], (ProjectStall{"three", "P three", 3}));
}

} // namespace
} // namespace zp::test
