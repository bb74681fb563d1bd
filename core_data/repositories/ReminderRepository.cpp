#include "core_data/repositories/ReminderRepository.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Ids.h"

namespace zp {

namespace {

constexpr const char* planItemTarget = "plan_item";
// Changes made here keep the device that created the reminder as its origin.
constexpr synced::Stamp keepDevice = synced::Stamp::keepDevice;

std::int64_t flag(bool on) { return on ? 1 : 0; }

} // namespace

Reminder ReminderRepository::toEntity(const ReminderData& row) {
    return {.id = row.id,
            .targetId = row.targetId,
            .remindAt = row.remindAt,
            .notifyPc = row.notifyPc != 0,
            .notifyMobile = row.notifyMobile != 0};
}

std::optional<Reminder> ReminderRepository::upsertForPlanItem(const std::string& planItemId, std::int64_t remindAt,
                                                              bool notifyPc, bool notifyMobile) {
    auto current = db_.reminder().select({.where = "target_type = ? AND target_id = ? AND deleted_at IS NULL",
                                          .params = {std::string(planItemTarget), planItemId},
                                          .orderBy = "created_at ASC, id ASC",
                                          .limit = 1});
    std::int64_t now = nowMillis();
    const bool anyOn = notifyPc || notifyMobile;

    std::string id;
    if (!current.empty()) {
        const ReminderData& row = current.front();
        id = row.id;
        if (!anyOn) {
            synced::softDelete(writer_, db_.reminder(), id, now, synced::MissingRow::ignore, keepDevice);
            return std::nullopt;
        }
        ReminderCompanion change;
        change.remindAt = remindAt;
        change.notifyPc = flag(notifyPc);
        change.notifyMobile = flag(notifyMobile);
        // A moved reminder must fire again at its new time.
        if (row.remindAt != remindAt) change.lastFiredAt = std::nullopt;
        synced::patch(writer_, db_.reminder(), id, change, now,
                      {"remind_at", "notify_pc", "notify_mobile", "updated_at", "rev"}, std::nullopt, keepDevice);
    } else {
        if (!anyOn) return std::nullopt;
        id = uuidV7();
        auto record = ReminderCompanion::insert({
            .id = id,
            .targetType = std::string(planItemTarget),
            .targetId = planItemId,
            .remindAt = remindAt,
            .createdAt = now,
            .updatedAt = now,
            .originDeviceId = std::string(),
        });
        record.notifyPc = flag(notifyPc);
        record.notifyMobile = flag(notifyMobile);
        // Made for a minute that is already over (a learning plan laying out the earlier days
        // of its week, a recurring task made up for a past date): nothing to remind of any more,
        // so it is stored as fired. A reminder missed while the program was closed still fires.
        if (remindAt < now - now % 60'000) record.lastFiredAt = now;
        synced::insert(writer_, db_.reminder(), record, now,
                       {.leading = {"target_type", "target_id", "remind_at", "repeat_rule", "repeat_detail",
                                     "enabled", "notify_pc", "notify_mobile", "created_at", "updated_at",
                                     "origin_device_id", "rev"}});
    }
    auto stored = db_.reminder().findById(id);
    if (!stored) return std::nullopt;
    return toEntity(*stored);
}

std::vector<Reminder> ReminderRepository::dueAt(std::int64_t millis) {
    auto rows = db_.reminder().select(
        {.where = "enabled = 1 AND deleted_at IS NULL AND last_fired_at IS NULL AND remind_at <= ? "
                  "AND (notify_pc = 1 OR notify_mobile = 1) "
                  "AND (target_type <> ? OR EXISTS (SELECT 1 FROM plan_item p "
                  "WHERE p.id = reminder.target_id AND p.deleted_at IS NULL))",
         .params = {millis, std::string(planItemTarget)},
         .orderBy = "remind_at ASC, id ASC"});
    std::vector<Reminder> out;
    for (const auto& row : rows) out.push_back(toEntity(row));
    return out;
}

std::vector<Reminder> ReminderRepository::listForTarget(const std::string& planItemId) {
    auto rows = db_.reminder().select({.where = "target_type = ? AND target_id = ? AND deleted_at IS NULL",
                                       .params = {std::string(planItemTarget), planItemId},
                                       .orderBy = "remind_at ASC, id ASC"});
    std::vector<Reminder> out;
    for (const auto& row : rows) out.push_back(toEntity(row));
    return out;
}

void ReminderRepository::markFired(const std::string& id, std::int64_t millis) {
    ReminderCompanion change;
    change.lastFiredAt = millis;
    synced::patch(writer_, db_.reminder(), id, change, millis, {"last_fired_at", "updated_at", "rev"},
                  "提醒不存在：" + id, keepDevice);
}

} // namespace zp
