#include "core_data/repositories/TodoRepository.h"

#include "core_data/repositories/PlanItemRepository.h"
#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Ids.h"
#include "core_domain/Text.h"

#include <algorithm>

namespace zp {

namespace {

constexpr std::int64_t endOfDay = 1440;

std::string requireTitle(const std::string& title) {
    std::string trimmed(trimText(title));
    if (trimmed.empty()) throw InvalidArgumentError("title", "待办标题不能为空", title);
    return trimmed;
}

std::string missing(const std::string& id) { return "todo " + id + " 不存在"; }

// An end taken from an estimate never runs past the end of the day.
std::int64_t endFrom(std::int64_t start, const std::optional<std::int64_t>& estimate) {
    return std::min(start + estimate.value_or(0), endOfDay);
}

} // namespace

Todo TodoRepository::toEntity(const TodoData& row) {
    return {.id = row.id,
            .title = row.title,
            .detail = row.detail,
            .estMinutes = row.estMinutes,
            .dueDate = row.dueDate,
            .quadrant = fromCode<Quadrant>(row.quadrant ? std::optional<std::string_view>(*row.quadrant) : std::nullopt),
            .priorityAbc =
                fromCode<PriorityAbc>(row.priorityAbc ? std::optional<std::string_view>(*row.priorityAbc) : std::nullopt),
            .status = fromCode<TodoStatus>(row.status).value_or(TodoStatus::open)};
}

std::vector<Todo> TodoRepository::listWhere(const std::string& where, const Params& params) {
    // The pool re-reads these lists after every write to a to-do, and they hold thousands of
    // rows: only the entity's columns are read, with no Row made per result.
    static constexpr const char* columns[] = {"id",       "title",    "detail",       "est_minutes",
                                              "due_date", "quadrant", "priority_abc", "status"};
    const std::string sql =
        "SELECT id, title, detail, est_minutes, due_date, quadrant, priority_abc, status FROM todo WHERE " + where +
        " ORDER BY created_at ASC, id ASC";
    auto text = [](SqlValue& v, const char* column) -> std::string {
        if (isNull(v))
            throw ZenPlotException(std::string("null read from the non-null column ") + column + " (" + column + ")");
        if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
        return toText(v, column);
    };
    auto optionalText = [&text](SqlValue& v, const char* column) -> std::optional<std::string> {
        if (isNull(v)) return std::nullopt;
        return text(v, column);
    };
    std::vector<Todo> out;
    db_.forEachRow(sql, params, [&](std::vector<SqlValue>& v) {
        // As a row record would: a value the entity cannot hold fails the read.
        TodoData row;
        try {
            row.id = text(v[0], columns[0]);
            row.title = text(v[1], columns[1]);
            row.detail = text(v[2], columns[2]);
            if (!isNull(v[3])) row.estMinutes = toInteger(v[3], columns[3]);
            row.dueDate = optionalText(v[4], columns[4]);
            row.quadrant = optionalText(v[5], columns[5]);
            row.priorityAbc = optionalText(v[6], columns[6]);
            row.status = text(v[7], columns[7]);
        } catch (const ZenPlotException& e) {
            throw ZenPlotException("cannot read a row of todo: " + std::string(e.what()));
        }
        out.push_back(toEntity(row));
    });
    return out;
}

std::vector<Todo> TodoRepository::listOpen() {
    // The status as a literal: only then can the planner read the open rows' own index.
    return listWhere("deleted_at IS NULL AND status = 'open'", {});
}

std::vector<Todo> TodoRepository::listWithDone() {
    return listWhere("deleted_at IS NULL AND status IN (?, ?)", {std::string("open"), std::string("done")});
}

std::optional<TodoData> TodoRepository::rowOf(const std::string& id) { return db_.todo().findById(id); }

std::string TodoRepository::create(const std::string& title, const std::optional<std::string>& dueDate,
                                   std::optional<std::int64_t> estMinutes, const std::optional<std::string>& quadrant) {
    std::string trimmed = requireTitle(title);
    if (dueDate) requireCalendarDate(*dueDate, "dueDate");

    std::string id = uuidV7();
    std::int64_t now = nowMillis();
    auto record = TodoCompanion::insert({
        .id = id,
        .title = trimmed,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = std::string(),
    });
    record.estMinutes = estMinutes;
    record.dueDate = dueDate;
    record.quadrant = quadrant;
    record.status = std::string("open");
    synced::insert(writer_, db_.todo(), record, now, {.leading = {"title", "status"}});
    return id;
}

void TodoRepository::patch(const std::string& id, const TodoCompanion& change,
                           const std::vector<std::string>& logged) {
    auto row = rowOf(id);
    if (!row) throw StateError(missing(id));
    if (row->deletedAt) throw StateError("todo " + id + " 已删除，不能就地修改");
    synced::patch(writer_, db_.todo(), id, change, nowMillis(), logged, missing(id));
}

void TodoRepository::setTitle(const std::string& id, const std::string& title) {
    TodoCompanion change;
    change.title = requireTitle(title);
    patch(id, change, {"title"});
}

void TodoRepository::setDueDate(const std::string& id, const std::string& dueDate) {
    requireCalendarDate(dueDate, "dueDate");
    TodoCompanion change;
    change.dueDate = dueDate;
    patch(id, change, {"due_date"});
}

void TodoRepository::clearDueDate(const std::string& id) {
    TodoCompanion change;
    change.dueDate = std::nullopt;
    patch(id, change, {"due_date"});
}

void TodoRepository::setQuadrant(const std::string& id, Quadrant quadrant) {
    TodoCompanion change;
    change.quadrant = std::string(code(quadrant));
    patch(id, change, {"quadrant"});
}

void TodoRepository::markDone(const std::string& id) {
    auto row = rowOf(id);
    if (!row) throw StateError(missing(id));
    if (row->deletedAt) throw StateError("todo " + id + " 已删除，不能标记完成");
    if (row->status == "done") return;
    if (row->status != "open")
        throw StateError("todo " + id + " 状态是 " + row->status + "，只有 open 才能标记完成");
    std::int64_t now = nowMillis();
    TodoCompanion change;
    change.status = std::string("done");
    change.completedAt = now;
    // Completing and reopening leave the device and the revision as they are.
    synced::changeStatus(writer_, db_.todo(), id, change, now, {"status", "completed_at"}, missing(id));
}

void TodoRepository::markUndone(const std::string& id) {
    auto row = rowOf(id);
    if (!row) throw StateError(missing(id));
    if (row->deletedAt) throw StateError("todo " + id + " 已删除，不能取消完成");
    if (row->status == "open") return;
    if (row->status != "done")
        throw StateError("todo " + id + " 状态是 " + row->status + "，只有 done 才能取消完成");
    TodoCompanion change;
    change.status = std::string("open");
    change.completedAt = std::nullopt;
    synced::changeStatus(writer_, db_.todo(), id, change, nowMillis(), {"status", "completed_at"}, missing(id));
}

void TodoRepository::softDelete(const std::string& id) {
    auto row = rowOf(id);
    if (!row) throw StateError(missing(id));
    if (row->deletedAt) throw StateError("todo " + id + " 已删除");
    synced::softDelete(writer_, db_.todo(), id, nowMillis());
}

std::vector<PlanItemData> TodoRepository::todoPlanRows(const std::string& todoId) {
    return db_.planItem().select({.where = "source_type = ? AND source_todo_id = ? AND deleted_at IS NULL "
                                           "AND status NOT IN (?, ?)",
                                  .params = {std::string("todo"), todoId, std::string("done"), std::string("cancelled")},
                                  .orderBy = "updated_at DESC, id DESC"});
}

std::string TodoRepository::pullToPlan(const std::string& id, const std::string& date,
                                       std::optional<std::int64_t> plannedStart, std::optional<bool> notifyPc,
                                       std::optional<bool> notifyMobile) {
    requireCalendarDate(date);
    if (plannedStart && (*plannedStart < 0 || *plannedStart > 1439))
        throw InvalidArgumentError("plannedStart", "计划时刻必须在 0..1439（一天中的第几分钟）",
                                   std::to_string(*plannedStart), false);
    auto todo = rowOf(id);
    if (!todo) throw StateError(missing(id));
    if (todo->deletedAt) throw StateError("todo " + id + " 已删除，不能再捞进计划");
    if (todo->status != "open")
        throw StateError("todo " + id + " 状态是 " + todo->status + "，只有 open 才能捞进计划");

    auto planned = todoPlanRows(id);
    if (!planned.empty()) return rescheduleTodoPlan(planned.front(), date, notifyMobile, notifyPc, plannedStart);

    std::string itemId = uuidV7();
    std::int64_t now = nowMillis();
    std::optional<std::int64_t> plannedEnd;
    std::optional<std::int64_t> remindAt;
    if (plannedStart) {
        plannedEnd = endFrom(*plannedStart, todo->estMinutes);
        remindAt = remindAtMillis(date, *plannedStart);
    }

    // The item and its reminder stand or fall together.
    db_.transaction([&] {
        planItem_.insert({.date = date,
                          .detail = todo->detail,
                          .estMinutes = todo->estMinutes,
                          .id = itemId,
                          .quadrant = todo->quadrant,
                          .sourceId = id,
                          .sourceType = "todo",
                          .title = todo->title,
                          .plannedEnd = plannedEnd,
                          .plannedStart = plannedStart,
                          .sourceTodoId = id,
                          .priorityAbc = todo->priorityAbc,
                          .logged = {"date", "title", "source_type", "source_todo_id", "planned_start", "planned_end"},
                          .now = now});
        if (remindAt)
            reminder_.upsertForPlanItem(itemId, *remindAt, notifyPc.value_or(false), notifyMobile.value_or(false));
    });
    return itemId;
}

std::string TodoRepository::rescheduleTodoPlan(const PlanItemData& item, const std::string& date,
                                               std::optional<bool> notifyMobile, std::optional<bool> notifyPc,
                                               std::optional<std::int64_t> plannedStart) {
    std::optional<std::int64_t> start = plannedStart ? plannedStart : item.plannedStart;
    std::optional<std::int64_t> end = plannedStart ? std::optional(endFrom(*plannedStart, item.estMinutes))
                                                   : item.plannedEnd;
    std::optional<std::int64_t> remindAt;
    if (start) remindAt = remindAtMillis(date, *start);
    TodoPlanState channels = reminderChannelsOf(item.id, notifyPc, notifyMobile);

    PlanItemCompanion change;
    change.date = date;
    if (plannedStart) {
        change.plannedStart = *plannedStart;
        change.plannedEnd = end;
    }
    db_.transaction([&] {
        // Only the columns that differ are written and logged.
        synced::patch(writer_, db_.planItem(), item.id, change, nowMillis(), {}, "plan_item " + item.id + " 不存在");
        if (remindAt) reminder_.upsertForPlanItem(item.id, *remindAt, channels.notifyPc, channels.notifyMobile);
    });
    return item.id;
}

TodoPlanState TodoRepository::reminderChannelsOf(const std::string& planItemId, std::optional<bool> fallbackPc,
                                                  std::optional<bool> fallbackMobile) {
    if (fallbackPc && fallbackMobile) return {.notifyPc = *fallbackPc, .notifyMobile = *fallbackMobile};
    auto reminders = reminder_.listForTarget(planItemId);
    const Reminder* first = reminders.empty() ? nullptr : &reminders.front();
    return {.notifyPc = fallbackPc.value_or(first && first->notifyPc),
            .notifyMobile = fallbackMobile.value_or(first && first->notifyMobile)};
}

std::optional<TodoPlanState> TodoRepository::findTodoPlan(const std::string& id) {
    auto planned = todoPlanRows(id);
    if (planned.empty()) return std::nullopt;
    return reminderChannelsOf(planned.front().id, std::nullopt, std::nullopt);
}

} // namespace zp
