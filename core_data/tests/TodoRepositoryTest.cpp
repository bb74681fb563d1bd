/*
 * Runs the to-do repository against the fixture's database and checks each effect from two sides:
 * the stored row and the change log written with it. Tests drive the fixture's clock by hand, so
 * timestamps can be compared exactly with start plus an offset. Changes go through the repository,
 * while raw SQL sets up states the tests want without a log entry. Most of the plan tests build on
 * pullToPlan, which creates a plan item for a to-do or moves the open one it already has, and
 * carries planned times and reminders along.
 */
#include "core_data/tests/RepositoryFixture.h"

#include "core_domain/Dates.h"

using namespace zp;

namespace {

class Todos : public test::RepositoryTest {
protected:
    static constexpr const char* day = "2025-06-16";
    static constexpr const char* nextDay = "2025-06-17";
    // A reference into the base fixture's repositories; base members are constructed first, so it
    // is valid here.
    TodoRepository& todos = repos.todo;

    // Reads the stored row directly, soft-deleted ones included, which the lists would hide. The
    // result is dereferenced unchecked, so the id must exist.
    TodoData row(const std::string& id) { return *db->todo().findById(id); }
    PlanItemData item(const std::string& id) { return *db->planItem().findById(id); }
    // Matches reminders by target id and leaves out soft-deleted ones, so an empty result means
    // nothing is left to fire for that item.
    std::vector<ReminderData> liveReminders(const std::string& planItemId) {
        return db->reminder().select({.where = "target_id = ? AND deleted_at IS NULL", .params = {planItemId}});
    }
};

std::vector<std::string> titles(const std::vector<Todo>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.title);
    return out;
}

} // namespace

TEST_F(Todos, FieldChangesLogWhatChangedAndRepeatsWriteNothing) {
    // The title is trimmed before it is stored, and the log payload below carries the trimmed text
    // too.
    std::string id = todos.create("  Buy milk  ", "2025-06-20", 15, "Q2");
    TodoData r = row(id);
    EXPECT_EQ(r.title, "Buy milk");
    EXPECT_EQ(r.rev, 1);
    EXPECT_EQ(logEntries().at(0).second,
              R"({"title":"Buy milk","status":"open","est_minutes":15,"due_date":"2025-06-20","quadrant":"Q2"})");

    // Time moves on first, so a repeat that did write would also show in updatedAt, not just as an
    // extra log entry.
    clock.advanceMillis(1000);
    todos.setTitle(id, " Buy milk ");        // the trimmed title is held already
    todos.setDueDate(id, "2025-06-20");
    todos.setQuadrant(id, Quadrant::q2);
    EXPECT_EQ(log().size(), 1u);

    todos.setTitle(id, "Buy oat milk");
    todos.setDueDate(id, "2025-06-21");
    todos.setQuadrant(id, Quadrant::q1);
    r = row(id);
    // Revision 1 from the create plus one for each of the three real changes; the three repeats
    // above added none.
    EXPECT_EQ(r.rev, 4);
    EXPECT_EQ(r.updatedAt, start + 1000);
    EXPECT_EQ(r.createdAt, start);
    auto entries = logEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].second, R"({"title":"Buy oat milk"})");
    EXPECT_EQ(entries[2].second, R"({"due_date":"2025-06-21"})");
    EXPECT_EQ(entries[3].second, R"({"quadrant":"Q1"})");

    Todo t = todos.listOpen().at(0);
    EXPECT_EQ(t.quadrant, Quadrant::q1);
    EXPECT_EQ(t.estMinutes, 15);
    EXPECT_EQ(t.status, TodoStatus::open);
}

TEST_F(Todos, DoneAndUndoneKeepTheRowsDeviceAndRevision) {
    // A second set of repositories on the same database writes as dev-b, so the row starts out
    // owned by a device other than the one that marks it done.
    ZenPlotRepositories other(*db, std::string("dev-b"));
    std::string id = other.todo.create("Call mum");

    clock.advanceMillis(1000);
    todos.markDone(id);
    todos.markDone(id); // already done: nothing
    TodoData r = row(id);
    EXPECT_EQ(r.status, "done");
    EXPECT_EQ(r.completedAt, start + 1000);
    EXPECT_EQ(r.updatedAt, start + 1000);
    // Unlike a field change such as setTitle, marking done sets updatedAt but leaves the revision
    // and the origin device alone. Undoing below behaves the same way.
    EXPECT_EQ(r.rev, 1);
    EXPECT_EQ(r.originDeviceId, "dev-b");

    clock.advanceMillis(1000);
    todos.markUndone(id);
    todos.markUndone(id); // already open: nothing
    r = row(id);
    EXPECT_EQ(r.status, "open");
    EXPECT_FALSE(r.completedAt);
    EXPECT_EQ(r.rev, 1);

    auto entries = logEntries();
    // Create, done and undone: the two repeated calls logged nothing.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].second, R"({"status":"done","completed_at":1750000001000})");
    // Undoing writes completed_at as an explicit null, so the log says the time was cleared rather
    // than leaving it out.
    EXPECT_EQ(entries[2].second, R"({"status":"open","completed_at":null})");
}

TEST_F(Todos, ListsLeaveOutDeletedAndClosedTodos) {
    std::string open = todos.create("open");
    clock.advanceMillis(1); // ids of one millisecond do not sort in creation order
    std::string done = todos.create("done");
    todos.markDone(done);
    std::string gone = todos.create("gone");
    todos.softDelete(gone);
    // These statuses are set with raw SQL, which adds no log entry. The lists must drop them by
    // status alone, since the rows are live.
    for (const char* status : {"cancelled", "archived"})
        db->execute("UPDATE todo SET status = ? WHERE id = ?", {std::string(status), todos.create(status)});

    EXPECT_EQ(titles(todos.listOpen()), (std::vector<std::string>{"open"}));
    EXPECT_EQ(titles(todos.listWithDone()), (std::vector<std::string>{"open", "done"}));
    TodoData deleted = row(gone);
    EXPECT_EQ(deleted.deletedAt, start + 1);
    // A soft delete keeps the row and raises its revision, where markDone does not.
    EXPECT_EQ(deleted.rev, 2);
    // Index 4 follows from the order of calls: create open, create done, mark done, create gone,
    // then this delete. The two later creates come after it.
    auto deletion = log().at(4);
    EXPECT_EQ(deletion.op, "delete");
    EXPECT_EQ(deletion.entityId, gone);
    EXPECT_EQ(deletion.payload, R"({"deleted_at":1750000000001})");
}

TEST_F(Todos, PullingTwiceKeepsOnePlanItemAndMovesIt) {
    std::string todo = todos.create("Write report", std::nullopt, 45, "Q1");
    // With a start of 600 and an estimate of 45 minutes the item ends at 645.
    std::string planned = todos.pullToPlan(todo, day, 600);
    PlanItemData p = item(planned);
    EXPECT_EQ(p.plannedStart, 600);
    EXPECT_EQ(p.plannedEnd, 645);
    EXPECT_EQ(p.sourceType, "todo");
    EXPECT_EQ(p.sourceId, todo);
    EXPECT_EQ(p.sourceTodoId, todo);
    EXPECT_EQ(p.quadrant, "Q1");
    EXPECT_EQ(p.estMinutes, 45);
    EXPECT_EQ(p.status, "pending");
    EXPECT_TRUE(liveReminders(planned).empty()); // no channel asked for
    auto payload = nlohmann::json::parse(log().back().payload.value());
    // nlohmann::json sorts object keys, so begin() gives the alphabetically first one. The order
    // as written is checked by the raw string comparison further down.
    EXPECT_EQ(payload.begin().key(), "date");
    EXPECT_EQ(payload["source_todo_id"], todo);
    EXPECT_EQ(payload["planned_end"], 645);
    // The listed keys, then what differs from the defaults.
    EXPECT_EQ(log().back().payload.value(),
              R"({"date":"2025-06-16","title":"Write report","source_type":"todo","source_todo_id":")" + todo +
                  R"(","planned_start":600,"planned_end":645,"source_id":")" + todo +
                  R"(","quadrant":"Q1","est_minutes":45})");

    clock.advanceMillis(1000);
    EXPECT_EQ(todos.pullToPlan(todo, nextDay), planned); // no start: the times stay
    p = item(planned);
    // The move logs the date alone, since the kept times did not change.
    EXPECT_EQ(p.date, nextDay);
    EXPECT_EQ(p.plannedStart, 600);
    EXPECT_EQ(p.plannedEnd, 645);
    EXPECT_EQ(p.rev, 2);
    EXPECT_EQ(logEntries().back().second, R"({"date":"2025-06-17"})");

    std::size_t logged = log().size();
    EXPECT_EQ(todos.pullToPlan(todo, nextDay), planned); // nothing differs
    EXPECT_EQ(log().size(), logged);

    EXPECT_EQ(todos.pullToPlan(todo, nextDay, 1200), planned);
    // A new start recomputes the end from the estimate, 1200 + 45 = 1245; the date is the same and
    // so is left out.
    EXPECT_EQ(logEntries().back().second, R"({"planned_start":1200,"planned_end":1245})");
    // The range spans both days, so an item left behind on the first would be counted.
    EXPECT_EQ(repos.planItem.listRange(day, nextDay).size(), 1u);
    // Planning a to-do does not close it.
    EXPECT_EQ(row(todo).status, "open");
}

// Times are minutes of the day, with 1440 as its end. The end is start plus estimate, cut at 1440:
// 600 + 1000 gives 1600 and is stored as 1440, and 1439 + 30 is cut likewise. A missing or zero
// estimate makes the end equal the start.
TEST_F(Todos, PlannedEndFollowsTheEstimateUpToTheEndOfTheDay) {
    struct Case {
        std::optional<std::int64_t> estimate;
        std::int64_t start;
        std::int64_t end;
    };
    for (const Case& c : {Case{45, 600, 645}, Case{1000, 600, 1440}, Case{std::nullopt, 600, 600},
                          Case{0, 1439, 1439}, Case{30, 1439, 1440}}) {
        // A fresh to-do per case, because a second pull of the same one would move its item
        // instead of creating one.
        std::string todo = todos.create("t", std::nullopt, c.estimate);
        std::string planned = todos.pullToPlan(todo, day, c.start);
        EXPECT_EQ(item(planned).plannedEnd, c.end) << c.start << "+" << c.estimate.value_or(-1);
    }
    // A new start on an existing item is bounded the same way.
    std::string todo = todos.create("long", std::nullopt, 1000);
    // Without a start there is no end either, even though the estimate is known.
    std::string planned = todos.pullToPlan(todo, day);
    EXPECT_FALSE(item(planned).plannedStart);
    EXPECT_FALSE(item(planned).plannedEnd);
    // 900 + 1000 would be 1900, so the end is cut to 1440.
    todos.pullToPlan(todo, day, 900);
    EXPECT_EQ(item(planned).plannedEnd, 1440);
}

TEST_F(Todos, PlanItemReminderFollowsTheItem) {
    std::string todo = todos.create("Dentist", std::nullopt, 30);
    // No plan item yet, so there is no state at all. This differs from the last check, where the
    // item exists with both channels off.
    EXPECT_FALSE(todos.findTodoPlan(todo));
    // The last two arguments are the PC and mobile channels, in that order; leaving one out means
    // "keep what is stored", not "off".
    std::string planned = todos.pullToPlan(todo, day, 540, true, false);
    EXPECT_EQ(item(planned).plannedEnd, 570);
    auto reminders = liveReminders(planned);
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].remindAt, remindAtMillis(day, 540)); // 09:00 local time
    EXPECT_EQ(todos.findTodoPlan(todo), (TodoPlanState{.notifyPc = true, .notifyMobile = false}));

    // No channel given: the stored ones stay and the reminder moves with the item.
    todos.pullToPlan(todo, nextDay);
    reminders = liveReminders(planned);
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].remindAt, remindAtMillis(nextDay, 540));
    EXPECT_EQ(reminders[0].notifyPc, 1);

    // One channel given: the other is read from the reminder.
    todos.pullToPlan(todo, nextDay, std::nullopt, std::nullopt, true);
    EXPECT_EQ(todos.findTodoPlan(todo), (TodoPlanState{.notifyPc = true, .notifyMobile = true}));

    // Switching both channels off removes the live reminder but keeps the plan item, so a state
    // with both flags false is still found.
    todos.pullToPlan(todo, nextDay, std::nullopt, false, false);
    EXPECT_TRUE(liveReminders(planned).empty());
    EXPECT_EQ(todos.findTodoPlan(todo), (TodoPlanState{}));
}

TEST_F(Todos, AnItemWithoutAStartMovesWithoutTouchingReminders) {
    std::string todo = todos.create("Read");
    std::string planned = todos.pullToPlan(todo, day, std::nullopt, true, true);
    EXPECT_TRUE(liveReminders(planned).empty()); // no time to remind at
    std::size_t logged = log().size();
    todos.pullToPlan(todo, nextDay, std::nullopt, false, false);
    // One entry for the date move and none for reminders, although both channels were passed
    // explicitly.
    EXPECT_EQ(log().size(), logged + 1);
    EXPECT_EQ(item(planned).date, nextDay);
}

TEST_F(Todos, AClosedPlanItemIsNotReusedByTheNextPull) {
    std::string todo = todos.create("Run");
    std::string first = todos.pullToPlan(todo, day);
    // Reuse needs an item that is still open: a done one stays on its day as history, and the next
    // pull makes a new one.
    repos.planItem.setStatus(first, PlanStatus::done);
    std::string second = todos.pullToPlan(todo, nextDay);
    EXPECT_NE(second, first);
    EXPECT_EQ(item(first).date, day);

    // Now one item is done and the other deleted, so neither can be taken up again.
    repos.planItem.softDelete(second);
    std::string third = todos.pullToPlan(todo, nextDay);
    EXPECT_NE(third, second);
}

TEST_F(Todos, ClearingTheDueDateLogsOnlyARealChange) {
    std::string dated = todos.create("Dated", "2025-06-20");
    std::string undated = todos.create("Undated");
    const auto before = logEntries().size();

    // Clearing an absent date is no change: no log entry, and the revision stays at 1.
    todos.clearDueDate(undated);
    EXPECT_EQ(logEntries().size(), before);
    EXPECT_EQ(row(undated).rev, 1);

    todos.clearDueDate(dated);
    todos.clearDueDate(dated); // already empty
    TodoData r = row(dated);
    EXPECT_FALSE(r.dueDate.has_value());
    EXPECT_EQ(r.rev, 2);
    auto entries = logEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().second, R"({"due_date":null})");

    todos.softDelete(undated);
    // An unknown id and a deleted row are both refused, each with its own message, so callers can
    // tell the cases apart.
    for (const auto& [id, message] : std::vector<std::pair<std::string, std::string>>{
             {"nope", "todo nope 不存在"}, {undated, "todo " + undated + " 已删除，不能就地修改"}}) {
        try {
            todos.clearDueDate(id);
            // Reached if the call did not throw.
            ADD_FAILURE() << id;
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

// The lists read the entity's columns alone; each field comes as the row holds it, and a value
// it cannot hold fails the read as a row record's would.
TEST_F(Todos, ListsGiveEveryFieldOfTheRowAndRefuseAValueTheyCannotHold) {
    const std::string full = todos.create("Full", "2025-06-20", 25, "Q3");
    // Fills the fields the create call above did not set, so that a column read into the wrong
    // field shows up.
    db->execute("UPDATE todo SET detail = 'the why', priority_abc = 'B', project_id = NULL WHERE id = ?", {full});
    clock.advanceMillis(1);
    const std::string bare = todos.create("Bare");
    todos.markDone(bare);
    const Todo expectedFull{.id = full,
                            .title = "Full",
                            .detail = "the why",
                            .estMinutes = 25,
                            .dueDate = "2025-06-20",
                            .quadrant = Quadrant::q3,
                            .priorityAbc = PriorityAbc::b,
                            .status = TodoStatus::open};
    // Fields not named here keep their defaults, so the comparison also checks that null columns
    // come back empty.
    const Todo expectedBare{.id = bare, .title = "Bare", .status = TodoStatus::done};
    EXPECT_EQ(todos.listOpen(), (std::vector<Todo>{expectedFull}));
    EXPECT_EQ(todos.listWithDone(), (std::vector<Todo>{expectedFull, expectedBare}));

    // SQLite keeps text that does not convert to a number as text, even in a numeric column, so
    // the read meets a value an integer cannot hold.
    db->execute("UPDATE todo SET est_minutes = 'soon' WHERE id = ?", {full});
    try {
        (void)todos.listOpen();
        ADD_FAILURE() << "read a text estimate";
    } catch (const ZenPlotException& e) {
        // The error must name both the table and the column; the rest of its wording is left open.
        EXPECT_NE(std::string(e.what()).find("cannot read a row of todo"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("est_minutes"), std::string::npos) << e.what();
    }
}
