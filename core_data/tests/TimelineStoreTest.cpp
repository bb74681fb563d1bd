#include "core_data/stores/PlanItemReminders.h"
#include "core_data/stores/SlotModel.h"
#include "core_data/stores/TimelineStore.h"
#include "core_data/tests/RepositoryFixture.h"
#include "core_domain/Errors.h"

#include <QDateTime>

#include <nlohmann/json.hpp>

using namespace zp;

namespace {

std::int64_t localMillis(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
}

// The keys of a log row's payload, in order.
std::vector<std::string> keysOf(const OplogData& row) {
    std::vector<std::string> out;
    const auto payload = nlohmann::ordered_json::parse(row.payload.value_or("{}"));
    for (const auto& [key, value] : payload.items()) out.push_back(key);
    return out;
}

class TimelineStoreTest : public test::RepositoryTest {
protected:
    static constexpr const char* today = "2025-06-15";
    static constexpr const char* tomorrow = "2025-06-16";

    TimelineStoreTest() {
        setReminderChangedCallback([this] {
            ++notified;
            notifiedInsideTransaction = notifiedInsideTransaction || db->inTransaction();
        });
    }
    ~TimelineStoreTest() override { setReminderChangedCallback({}); }

    Todo makeTodo() {
        const std::string id = repos.todo.create("Write report", std::nullopt, 45, "Q2");
        for (auto& t : repos.todo.listOpen())
            if (t.id == id) {
                t.priorityAbc = PriorityAbc::b;
                return t;
            }
        throw std::logic_error("todo not stored");
    }
    std::vector<OplogData> logSince(std::size_t from) {
        auto rows = log();
        return {rows.begin() + static_cast<std::ptrdiff_t>(std::min(from, rows.size())), rows.end()};
    }
    void failOn(const std::string& when) {
        db->execute("CREATE TRIGGER fault " + when + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }

    TimelineStore store{repos};
    int notified = 0;
    bool notifiedInsideTransaction = false;
};

} // namespace

TEST_F(TimelineStoreTest, TodoDroppedOnTheGridBecomesAPlanItemAndIsDone) {
    const Todo todo = makeTodo();
    const std::size_t before = log().size();
    clock.setMillis(localMillis(2025, 6, 15, 20, 0));
    const std::int64_t ts = clock.millis();

    const std::string id = store.createFromTodo(tomorrow, 540, 600, -1, today, todo, {.pc = true});

    auto item = db->planItem().findById(id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->sourceType, "todo");
    EXPECT_EQ(item->sourceId, todo.id);
    EXPECT_EQ(item->sourceTodoId, todo.id);
    EXPECT_EQ(item->title, "Write report");
    EXPECT_EQ(item->estMinutes, 45);
    EXPECT_EQ(item->quadrant, "Q2");
    EXPECT_EQ(item->priorityAbc, "B");
    EXPECT_EQ(item->status, "pending");
    EXPECT_EQ(item->doneAt, std::nullopt);
    EXPECT_EQ(item->plannedStart, 540);
    EXPECT_EQ(item->plannedEnd, 600);
    EXPECT_EQ(item->createdAt, ts);

    auto stored = db->todo().findById(todo.id);
    EXPECT_EQ(stored->status, "done");
    EXPECT_EQ(stored->completedAt, ts);
    EXPECT_EQ(stored->rev, 2);

    auto reminders = repos.reminder.listForTarget(id);
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].remindAt, localMillis(2025, 6, 16, 9, 0));
    EXPECT_TRUE(reminders[0].notifyPc);
    EXPECT_FALSE(reminders[0].notifyMobile);
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(notifiedInsideTransaction);

    const auto rows = logSince(before);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].entityTable, "plan_item");
    EXPECT_EQ(rows[0].entityId, id);
    const auto itemKeys = keysOf(rows[0]);
    ASSERT_GE(itemKeys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(itemKeys.begin(), itemKeys.begin() + 5),
              (std::vector<std::string>{"date", "title", "planned_start", "planned_end", "source_type"}));
    // Then what differs from the defaults, so the other device can build the row.
    EXPECT_EQ(std::vector<std::string>(itemKeys.begin() + 5, itemKeys.end()),
              (std::vector<std::string>{"source_id", "source_todo_id", "quadrant", "priority_abc", "est_minutes"}));
    EXPECT_EQ(rows[1].entityTable, "todo");
    EXPECT_EQ(keysOf(rows[1]), (std::vector<std::string>{"status", "completed_at"}));
    EXPECT_EQ(rows[2].entityTable, "reminder");
}

TEST_F(TimelineStoreTest, TodoDroppedInThePastIsDoneAndAnEarlierCompletionMoves) {
    const Todo todo = makeTodo();
    repos.todo.markDone(todo.id);
    clock.advanceMillis(60'000);
    const std::string id = store.createFromTodo("2025-06-14", 540, 600, -1, today, todo);
    EXPECT_EQ(db->planItem().findById(id)->status, "done");
    EXPECT_EQ(db->planItem().findById(id)->doneAt, clock.millis());
    EXPECT_EQ(db->todo().findById(todo.id)->completedAt, clock.millis());
    EXPECT_EQ(notified, 0);
}

TEST_F(TimelineStoreTest, AFailedStepLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string trigger; // empty: the todo itself is gone
        std::string message;
    };
    const std::string oplog = db->oplog().actualTableName();
    const std::vector<Case> cases{
        {"plan item insert", "BEFORE INSERT ON plan_item", "disk full"},
        {"todo update", "BEFORE UPDATE ON todo", "disk full"},
        {"reminder insert", "BEFORE INSERT ON reminder", "disk full"},
        {"log row", "BEFORE INSERT ON " + oplog + " WHEN NEW.entity_table = 'todo'", "disk full"},
        {"todo missing", "", "not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Todo todo = makeTodo();
        if (c.trigger.empty()) todo.id = "no-such-todo";
        else failOn(c.trigger);
        const std::string before = dump();
        try {
            store.createFromTodo(tomorrow, 540, 600, -1, today, todo, {.pc = true, .mobile = true});
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(notified, 0);
        db->execute("DROP TRIGGER IF EXISTS fault");
    }
}

TEST_F(TimelineStoreTest, ManualEntries) {
    clock.setMillis(localMillis(2025, 6, 15, 10, 0));
    const std::string past = store.createManual("2025-06-14", 540, 600, -1, "  Read  ", today);
    EXPECT_EQ(db->planItem().findById(past)->title, "Read");
    EXPECT_EQ(db->planItem().findById(past)->status, "done");
    EXPECT_EQ(db->planItem().findById(past)->doneAt, clock.millis());
    EXPECT_EQ(db->planItem().findById(past)->sourceType, "manual");
    EXPECT_EQ(db->planItem().findById(store.createManual(today, 600, 660, 600, "Now", today))->status, "done");
    EXPECT_EQ(db->planItem().findById(store.createManual(today, 601, 660, 600, "Soon", today))->status, "pending");

    const std::string before = dump();
    EXPECT_THROW(store.createManual(today, 600, 660, 600, "   ", today, "", {.pc = true}), InvalidArgumentError);
    EXPECT_EQ(dump(), before);
}

TEST_F(TimelineStoreTest, HabitOnTheGrid) {
    const std::string habitId = repos.habit.create("Water", "2025-06-01");
    const HabitData habit = *db->habit().findById(habitId);

    // A day still to come is planned, not checked in.
    const std::string planned = store.createFromHabit(tomorrow, 480, 495, today, habit);
    auto item = db->planItem().findById(planned);
    EXPECT_EQ(item->status, "pending");
    EXPECT_EQ(item->doneAt, std::nullopt);
    EXPECT_EQ(item->isHabitRef, 1);
    EXPECT_EQ(item->sourceType, "habit");
    EXPECT_EQ(item->sourceId, habitId);
    EXPECT_FALSE(repos.habit.findCheckin(habitId, tomorrow));

    // Today's count stays as the user counted it.
    repos.habit.incrementCheckin(today, habitId);
    repos.habit.incrementCheckin(today, habitId);
    repos.habit.incrementCheckin(today, habitId);
    const std::string done = store.createFromHabit(today, 480, 495, today, habit);
    EXPECT_EQ(db->planItem().findById(done)->status, "done");
    EXPECT_DOUBLE_EQ(repos.habit.checkinCount(today, habitId), 3.0);

    // A deleted check-in comes back as one.
    const std::string yesterday = "2025-06-14";
    repos.habit.incrementCheckin(yesterday, habitId);
    repos.habit.incrementCheckin(yesterday, habitId);
    repos.habit.deleteCheckinsOf(yesterday, habitId);
    store.createFromHabit(yesterday, 480, 495, today, habit);
    auto revived = repos.habit.findCheckin(habitId, yesterday);
    ASSERT_TRUE(revived);
    EXPECT_DOUBLE_EQ(revived->value, 1.0);
    EXPECT_EQ(revived->status, "done");
    EXPECT_EQ(db->habitCheckin().select({.where = "habit_id = ? AND date = ?", .params = {habitId, yesterday}}).size(),
              1u);
}

TEST_F(TimelineStoreTest, MovingKeepsTheStoredLengthAndResizingWritesOneEdge) {
    // 05:00-07:00 shows as 06:00-07:00 in the default window.
    const std::string id = store.createManual(tomorrow, 300, 420, -1, "Early run", today);
    auto shown = gridEntriesOf(repos.planItem.listByDate(tomorrow), tomorrow, -1, today);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].startMinute, 360);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::int64_t start, end;
        std::vector<std::string> logged;
    };
    const std::vector<Step> steps{
        {"move", [&] { store.moveTo(id, 600); }, 600, 720, {"planned_start", "planned_end"}},
        {"drag the end", [&] { store.resize(id, SlotEdge::end, 780); }, 600, 780, {"planned_end"}},
        {"drag the start", [&] { store.resize(id, SlotEdge::start, 630); }, 630, 780, {"planned_start"}},
        {"range dialog", [&] { store.reschedule(id, 630, 800); }, 630, 800, {"planned_end"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = log().size();
        const std::int64_t rev = db->planItem().findById(id)->rev;
        step.act();
        auto row = db->planItem().findById(id);
        EXPECT_EQ(row->plannedStart, step.start);
        EXPECT_EQ(row->plannedEnd, step.end);
        EXPECT_EQ(row->rev, rev + 1);
        const auto rows = logSince(before);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(keysOf(rows[0]), step.logged);
    }

    const std::string before = dump();
    store.reschedule(id, 630, 800);
    EXPECT_THROW(store.resize(id, SlotEdge::start, 800), InvalidArgumentError);
    EXPECT_THROW(store.resize(id, SlotEdge::end, 600), InvalidArgumentError);
    EXPECT_THROW(store.moveTo("missing", 600), StateError);
    try {
        store.reschedule("missing", 600, 660);
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "plan_item missing not found");
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(TimelineStoreTest, RescheduleTakesTheReminderAlong) {
    const std::string id = store.createManual(tomorrow, 540, 600, -1, "Call", today, "", {.mobile = true});
    const std::string reminderId = repos.reminder.listForTarget(id).at(0).id;
    repos.reminder.markFired(reminderId, clock.millis());
    notified = 0;

    store.resize(id, SlotEdge::end, 660);
    EXPECT_EQ(repos.reminder.listForTarget(id).at(0).remindAt, localMillis(2025, 6, 16, 9, 0));
    EXPECT_EQ(notified, 0);

    store.moveTo(id, 600);
    auto moved = db->reminder().findById(reminderId);
    EXPECT_EQ(moved->remindAt, localMillis(2025, 6, 16, 10, 0));
    EXPECT_EQ(moved->lastFiredAt, std::nullopt);
    EXPECT_EQ(moved->notifyMobile, 1);
    EXPECT_EQ(moved->notifyPc, 0);
    EXPECT_EQ(notified, 1);

    // A reminder that cannot follow leaves the item where it was, and says so.
    failOn("BEFORE UPDATE ON reminder");
    const std::string before = dump();
    EXPECT_THROW(store.moveTo(id, 700), std::exception);
    EXPECT_EQ(dump(), before);
}

TEST_F(TimelineStoreTest, SlottedTodos) {
    const Todo todo = makeTodo();
    store.createFromTodo("2025-03-02", 540, 600, -1, today, todo);
    store.createFromTodo("2025-03-01", 840, 900, -1, today, todo);
    EXPECT_EQ(store.slottedTodosAll().at(todo.id).plannedStart, 840);
    EXPECT_EQ(store.slottedTodosOf("2025-03-02").at(todo.id).plannedStart, 540);
    EXPECT_TRUE(store.slottedTodosOf("2025-03-03").empty());
}
