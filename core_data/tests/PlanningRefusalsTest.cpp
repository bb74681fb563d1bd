#include "core_data/tests/RepositoryFixture.h"

#include <functional>

using namespace zp;

namespace {

class PlanningRefusals : public test::RepositoryTest {};

} // namespace

// Each refused call names its argument (or row) exactly and leaves every table as it was.
TEST_F(PlanningRefusals, CarryTheirMessageAndChangeNothing) {
    const std::string day = "2025-06-16";
    auto& todos = repos.todo;
    auto& recurring = repos.recurring;
    auto& contacts = repos.contactEvent;
    // Stays open and undeleted, so the cases on this id are refused for their argument and not for
    // the row.
    std::string live = todos.create("live");
    // Deleted without ever being done, which gives markUndone two grounds to refuse it; the
    // expected text shows that the deletion is reported and not the status.
    std::string gone = todos.create("gone");
    todos.softDelete(gone);
    std::string cancelled = todos.create("cancelled");
    std::string archived = todos.create("archived");
    std::string done = todos.create("done");
    todos.markDone(done);
    // Plain SQL sets the status without going through the repository and leaves the row undeleted,
    // so the refusals below must name the status.
    db->execute("UPDATE todo SET status = 'cancelled' WHERE id = ?", {cancelled});
    db->execute("UPDATE todo SET status = 'archived' WHERE id = ?", {archived});
    // A valid baseline: mask 1, start at minute 600 (10:00), 30 minutes long. startDate is unset,
    // so create falls back to the fixture's today, 2025-06-15; that is why an end date of
    // 2025-06-14 alone is refused as earlier than the start.
    RecurringTaskFields task{.title = "Gym", .note = "", .weekdayMask = 1, .startMinute = 600, .durationMinutes = 30};
    std::string pastTask = recurring.create(task);
    recurring.archive(pastTask);
    // Stays live, so the unpadded date is the only reason to refuse its update; pastTask would be
    // refused as deleted.
    std::string liveTask = recurring.create(task);
    // Without a fixed device id the writer would create one on first use.
    ZenPlotRepositories unnamed(*db);

    // Makes a refused create call out of the baseline. The change is applied to a copy while the
    // table is built, but create waits until the case runs. One broken field per case ties the
    // message to that field.
    auto taskWith = [&](auto change) {
        RecurringTaskFields f = task;
        change(f);
        // f is captured by value because it is a local that is gone by the time the case runs; the
        // repository belongs to the fixture and outlives the table.
        return [&recurring, f] { recurring.create(f); };
    };

    using Case = Refusal;
    // Limits are probed just outside their range: durations of 1..1440 with 0 and 1441, masks of
    // 0..127 with -1 and 128. Mask 0 is within range but has its own refusal, as a task needs a
    // weekday. Two cases pair the unknown id "nope" with a bad argument and expect the argument to
    // be named, so arguments are checked before the row is looked up.
    const std::vector<Case> cases = {
        {"todo blank title", [&] { todos.create("  "); }, R"(Invalid argument (title): 待办标题不能为空: "  ")"},
        {"todo bad due date", [&] { todos.create("x", "2025-02-30"); },
         R"(Invalid argument (dueDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-02-30")"},
        {"todo retitled blank", [&] { todos.setTitle(live, "\t"); }, "Invalid argument (title): 待办标题不能为空: \"\t\""},
        {"todo due date before the row is read", [&] { todos.setDueDate("nope", "2025-13-01"); },
         R"(Invalid argument (dueDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-13-01")"},
        {"todo unknown", [&] { unnamed.todo.setTitle("nope", "x"); }, "Bad state: todo nope 不存在"},
        {"todo patch of deleted", [&] { todos.setQuadrant(gone, Quadrant::q1); },
         "Bad state: todo " + gone + " 已删除，不能就地修改"},
        {"todo done of deleted", [&] { todos.markDone(gone); }, "Bad state: todo " + gone + " 已删除，不能标记完成"},
        {"todo done of cancelled", [&] { todos.markDone(cancelled); },
         "Bad state: todo " + cancelled + " 状态是 cancelled，只有 open 才能标记完成"},
        {"todo undone of deleted", [&] { todos.markUndone(gone); }, "Bad state: todo " + gone + " 已删除，不能取消完成"},
        {"todo undone of archived", [&] { todos.markUndone(archived); },
         "Bad state: todo " + archived + " 状态是 archived，只有 done 才能取消完成"},
        {"todo delete unknown", [&] { todos.softDelete("nope"); }, "Bad state: todo nope 不存在"},
        {"todo delete twice", [&] { todos.softDelete(gone); }, "Bad state: todo " + gone + " 已删除"},
        {"pull bad date", [&] { todos.pullToPlan(live, "2025-6-31"); },
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "2025-6-31")"},
        {"pull start above", [&] { todos.pullToPlan(live, day, 1440); },
         "Invalid argument (plannedStart): 计划时刻必须在 0..1439（一天中的第几分钟）: 1440"},
        {"pull start below", [&] { todos.pullToPlan(live, day, -1); },
         "Invalid argument (plannedStart): 计划时刻必须在 0..1439（一天中的第几分钟）: -1"},
        {"pull unknown", [&] { unnamed.todo.pullToPlan("nope", day); }, "Bad state: todo nope 不存在"},
        {"pull deleted", [&] { todos.pullToPlan(gone, day, 600, true); },
         "Bad state: todo " + gone + " 已删除，不能再捞进计划"},
        {"pull done", [&] { todos.pullToPlan(done, day, 600, true); },
         "Bad state: todo " + done + " 状态是 done，只有 open 才能捞进计划"},
        {"pull cancelled", [&] { todos.pullToPlan(cancelled, day); },
         "Bad state: todo " + cancelled + " 状态是 cancelled，只有 open 才能捞进计划"},
        {"pull archived", [&] { todos.pullToPlan(archived, day); },
         "Bad state: todo " + archived + " 状态是 archived，只有 open 才能捞进计划"},

        {"fired mark of unknown", [&] { unnamed.reminder.markFired("nope", 5); }, "Bad state: 提醒不存在：nope"},

        {"task blank title", taskWith([](auto& f) { f.title = " "; }), R"(Invalid argument (title): 标题不能为空: " ")"},
        {"task mask above", taskWith([](auto& f) { f.weekdayMask = 128; }),
         "Invalid argument (weekdayMask): 星期掩码必须在 0..127: 128"},
        {"task mask below", taskWith([](auto& f) { f.weekdayMask = -1; }),
         "Invalid argument (weekdayMask): 星期掩码必须在 0..127: -1"},
        {"task no weekday", taskWith([](auto& f) { f.weekdayMask = 0; }),
         "Invalid argument (weekdayMask): 至少要选一个星期: 0"},
        {"task start above", taskWith([](auto& f) { f.startMinute = 1440; }),
         "Invalid argument (startMinute): 起始时刻必须在 0..1439（一天中的第几分钟）: 1440"},
        {"task no duration", taskWith([](auto& f) { f.durationMinutes = 0; }),
         "Invalid argument (durationMinutes): 时长必须在 1..1440 分钟: 0"},
        {"task duration above", taskWith([](auto& f) { f.durationMinutes = 1441; }),
         "Invalid argument (durationMinutes): 时长必须在 1..1440 分钟: 1441"},
        {"task bad start date", taskWith([](auto& f) { f.startDate = "2025-02-29"; }),
         R"(Invalid argument (startDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-02-29")"},
        // An unpadded day would be stored as given and never match a materialised date.
        {"task unpadded start date", taskWith([](auto& f) { f.startDate = "2025-6-16"; }),
         R"(Invalid argument (startDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-6-16")"},
        {"task unpadded end date", taskWith([](auto& f) { f.endDate = "2025-12-1"; }),
         R"(Invalid argument (endDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-12-1")"},
        {"task update unpadded start date",
         [&] {
             // taskWith wraps only create, so this case copies the baseline itself to show that
             // update checks the date too.
             RecurringTaskFields f = task;
             f.startDate = "2025-6-16";
             recurring.update(liveTask, f, true);
         },
         R"(Invalid argument (startDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-6-16")"},
        {"materialise unpadded date", [&] { recurring.materializeDate("2025-6-16"); },
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "2025-6-16")"},
        {"task bad end date", taskWith([](auto& f) { f.endDate = "tomorrow"; }),
         R"(Invalid argument (endDate): 必须是合法的 YYYY-MM-DD 日历日: "tomorrow")"},
        {"task ends before today's start", taskWith([](auto& f) { f.endDate = "2025-06-14"; }),
         R"(Invalid argument (endDate): 截止日不能早于起始日: "2025-06-14")"},
        {"task update unknown", [&] { unnamed.recurring.update("nope", task, true); },
         "Bad state: recurring_task nope 不存在"},
        {"task update archived", [&] { recurring.update(pastTask, task, true); },
         "Bad state: recurring_task " + pastTask + " 已删除，不能就地修改"},
        {"materialise bad date", [&] { recurring.materializeDate("2025-02-30"); },
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "2025-02-30")"},

        {"contact empty key", [&] { contacts.upsertFromContact({.contactKey = "", .eventType = "birthday"}); },
         R"(Invalid argument (contactKey): 不能为空: "")"},
        {"contact unknown type", [&] { contacts.upsertFromContact({.contactKey = "c", .eventType = "wedding"}); },
         R"(Invalid argument (eventType): 只接受 birthday / anniversary: "wedding")"},
        {"contact month", [&] { contacts.upsertFromContact({.contactKey = "c", .eventType = "birthday", .month = 13}); },
         "Invalid argument (month): 必须在 1..12: 13"},
        {"contact day", [&] { contacts.upsertFromContact({.contactKey = "c", .eventType = "birthday", .day = 0}); },
         "Invalid argument (day): 必须在 1..31: 0"},
        {"contact list month", [&] { contacts.listForMonth(0); }, "Invalid argument (month): 必须在 1..12: 0"},
        {"contact list day", [&] { contacts.listForMonthDay(2, 32); }, "Invalid argument (day): 必须在 1..31: 32"},
        {"contact remind minute", [&] { contacts.setReminder("nope", true, false, 1440); },
         "Invalid argument (remindMinute): 必须在 0..1439（当天第几分钟）: 1440"},
        {"contact unknown", [&] { unnamed.contactEvent.setReminder("nope", true, false, std::nullopt); },
         "Bad state: 纪念日不存在：nope"},

        {"festival blank key", [&] { unnamed.festivalPref.setEnabled("   ", false); },
         R"(Invalid argument (key): 节日 key 不能为空: "   ")"},
    };

    expectRefusals(cases);
}
