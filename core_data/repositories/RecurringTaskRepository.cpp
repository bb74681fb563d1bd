#include "core_data/repositories/RecurringTaskRepository.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Ids.h"
#include "core_domain/RecurringRules.h"
#include "core_domain/Text.h"
#include "core_domain/WeekdayMask.h"

#include <algorithm>

namespace zp {

namespace {

constexpr const char* dateMessage = "必须是合法的 YYYY-MM-DD 日历日";

InvalidArgumentError numberError(const char* name, const char* message, std::int64_t value) {
    return InvalidArgumentError(name, message, std::to_string(value), false);
}

std::int64_t flag(bool on) { return on ? 1 : 0; }

std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// Trimmed; empty counts as absent.
std::optional<std::string> trimmedDate(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::string trimmed(trimText(*text));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

} // namespace

RecurringTaskRepository::Checked RecurringTaskRepository::validate(const RecurringTaskFields& f,
                                                                   const std::optional<std::string>& defaultStart) {
    Checked out;
    out.title = std::string(trimText(f.title));
    if (out.title.empty()) throw InvalidArgumentError("title", "标题不能为空", f.title);
    if (f.weekdayMask < 0 || f.weekdayMask > 127) throw numberError("weekdayMask", "星期掩码必须在 0..127", f.weekdayMask);
    if (f.weekdayMask == 0) throw numberError("weekdayMask", "至少要选一个星期", f.weekdayMask);
    if (f.startMinute < 0 || f.startMinute > 1439)
        throw numberError("startMinute", "起始时刻必须在 0..1439（一天中的第几分钟）", f.startMinute);
    if (f.durationMinutes < 1 || f.durationMinutes > 1440)
        throw numberError("durationMinutes", "时长必须在 1..1440 分钟", f.durationMinutes);

    out.startDate = trimmedDate(f.startDate);
    if (out.startDate && !isCalendarDate(*out.startDate))
        throw InvalidArgumentError("startDate", dateMessage, *f.startDate);
    if (!out.startDate) out.startDate = defaultStart;

    out.endDate = trimmedDate(f.endDate);
    if (out.endDate) {
        if (!isCalendarDate(*out.endDate)) throw InvalidArgumentError("endDate", dateMessage, *f.endDate);
        if (!isWithinRecurringRange(*out.endDate, viewOf(out.startDate), std::nullopt))
            throw InvalidArgumentError("endDate", "截止日不能早于起始日", *f.endDate);
    }
    out.note = std::string(trimText(f.note));
    return out;
}

Query RecurringTaskRepository::activeQuery() {
    return {.where = "deleted_at IS NULL AND active = 1", .orderBy = "start_minute ASC, id ASC"};
}

Query RecurringTaskRepository::allQuery() {
    return {.where = "deleted_at IS NULL", .orderBy = "start_minute ASC, id ASC"};
}

std::string RecurringTaskRepository::create(const RecurringTaskFields& fields) {
    Checked checked = validate(fields, today());
    std::string id = uuidV7();
    std::int64_t now = nowMillis();
    auto record = RecurringTaskCompanion::insert({
        .id = id,
        .title = checked.title,
        .weekdayMask = std::int64_t{fields.weekdayMask},
        .startMinute = std::int64_t{fields.startMinute},
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = std::string(),
    });
    record.note = checked.note;
    record.durationMinutes = std::int64_t{fields.durationMinutes};
    record.startDate = checked.startDate;
    record.endDate = checked.endDate;
    record.notifyPc = flag(fields.notifyPc);
    record.notifyMobile = flag(fields.notifyMobile);
    synced::insert(writer_, db_.recurringTask(), record, now,
                   {.leading = {"title", "weekday_mask", "start_minute", "duration_minutes", "start_date",
                                   "end_date", "notify_pc", "notify_mobile"}});
    return id;
}

void RecurringTaskRepository::update(const std::string& id, const RecurringTaskFields& fields, bool active) {
    Checked checked = validate(fields, std::nullopt);
    const std::string missing = "recurring_task " + id + " 不存在";
    auto row = db_.recurringTask().findById(id);
    if (!row) throw StateError(missing);
    if (row->deletedAt) throw StateError("recurring_task " + id + " 已删除，不能就地修改");

    RecurringTaskCompanion change;
    std::vector<std::string> changed;
    auto put = [&](auto& field, const auto& stored, const auto& wanted, const char* column) {
        if (stored == wanted) return;
        field = wanted;
        changed.emplace_back(column);
    };
    put(change.title, row->title, checked.title, "title");
    put(change.note, row->note, checked.note, "note");
    put(change.weekdayMask, row->weekdayMask, std::int64_t{fields.weekdayMask}, "weekday_mask");
    put(change.startMinute, row->startMinute, std::int64_t{fields.startMinute}, "start_minute");
    put(change.durationMinutes, row->durationMinutes, std::int64_t{fields.durationMinutes}, "duration_minutes");
    put(change.startDate, row->startDate, checked.startDate, "start_date");
    put(change.endDate, row->endDate, checked.endDate, "end_date");
    put(change.notifyPc, row->notifyPc, flag(fields.notifyPc), "notify_pc");
    put(change.notifyMobile, row->notifyMobile, flag(fields.notifyMobile), "notify_mobile");
    put(change.active, row->active, flag(active), "active");
    if (changed.empty()) return;

    synced::patch(writer_, db_.recurringTask(), id, change, nowMillis(), changed, missing);
}

bool RecurringTaskRepository::archive(const std::string& id) {
    RecurringTaskCompanion also;
    also.active = std::int64_t{0};
    // Pausing and archiving leave the device and the revision as they are.
    return synced::softDelete(writer_, db_.recurringTask(), id, nowMillis(), synced::MissingRow::ignore,
                              synced::Stamp::keepDeviceAndRev, also);
}

bool RecurringTaskRepository::setActive(const std::string& id, bool active) {
    RecurringTaskCompanion change;
    change.active = flag(active);
    return synced::changeStatus(writer_, db_.recurringTask(), id, change, nowMillis(), {"active"}, std::nullopt);
}

std::vector<RecurringTaskData> RecurringTaskRepository::listActive() { return db_.recurringTask().select(activeQuery()); }

WatchHandle RecurringTaskRepository::watchActive(std::function<void(const std::vector<RecurringTaskData>&)> onRows) {
    return db_.recurringTask().watch(activeQuery(), std::move(onRows));
}

WatchHandle RecurringTaskRepository::watchAll(std::function<void(const std::vector<RecurringTaskData>&)> onRows) {
    return db_.recurringTask().watch(allQuery(), std::move(onRows));
}

int RecurringTaskRepository::materializeDate(const std::string& date) {
    requireCalendarDate(date);
    auto day = parseIsoDate(date);
    const int weekday = isoWeekday(*day);
    return writer_.writeLocal([&] {
        int count = 0;
        for (const auto& task : listActive()) {
            if (!isWithinRecurringRange(date, viewOf(task.startDate), viewOf(task.endDate))) continue;
            if (!WeekdayMask::includes(static_cast<int>(task.weekdayMask), weekday)) continue;
            if (task.startMinute < 0 || task.startMinute >= 1440) continue;
            if (materializeOne(task, date)) ++count;
        }
        return count;
    });
}

bool RecurringTaskRepository::materializeOne(const RecurringTaskData& task, const std::string& date) {
    // Deleted occurrences count too: an item the user removed is not brought back.
    if (db_.recurringOccurrence().count("task_id = ? AND date = ?", {task.id, date}) > 0) return false;

    std::string planItemId = planItem_.createScheduled({.date = date,
                                                        .detail = task.note,
                                                        .estMinutes = task.durationMinutes,
                                                        .originRef = "recurring:" + task.id,
                                                        .plannedEnd = std::min<std::int64_t>(
                                                            task.startMinute + task.durationMinutes, 1440),
                                                        .plannedStart = task.startMinute,
                                                        .sourceId = task.id,
                                                        .title = task.title});
    if (task.notifyPc != 0 || task.notifyMobile != 0) {
        if (auto at = remindAtMillis(date, task.startMinute))
            reminder_.upsertForPlanItem(planItemId, *at, task.notifyPc != 0, task.notifyMobile != 0);
    }

    std::int64_t now = nowMillis();
    auto record = RecurringOccurrenceCompanion::insert({
        .id = uuidV7(),
        .taskId = task.id,
        .date = date,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = std::string(),
    });
    record.planItemId = planItemId;
    synced::insert(writer_, db_.recurringOccurrence(), record, now, {.leading = {"task_id", "date", "plan_item_id"}});
    return true;
}

} // namespace zp
