#include "core_data/repositories/SettingsRepository.h"

#include "core_domain/Clock.h"
#include "core_domain/Ids.h"

namespace zp {

std::optional<Setting> SettingsRepository::rowOf(const std::string& key) {
    return db_.settings().selectSingle({"key = ?", {key}});
}

std::optional<std::string> SettingsRepository::get(const std::string& key) {
    auto row = rowOf(key);
    if (!row || row->deletedAt) return std::nullopt;
    return row->value;
}

void SettingsRepository::set(const std::string& key, const std::string& value) {
    auto row = rowOf(key);
    std::int64_t now = nowMillis();
    std::string device = writer_.resolveDeviceId();
    ChangedFields fields;
    fields["key"] = key;
    fields["value"] = value;

    if (!row) {
        std::string id = uuidV7();
        writer_.writeWithOplog(id, "settings", [&] {
            db_.settings().insert(SettingsCompanion::insert(
                {.id = id, .key = key, .value = value, .createdAt = now, .updatedAt = now, .originDeviceId = device}));
        }, {.changedFields = fields});
        return;
    }
    SettingsCompanion change;
    change.value = value;
    change.updatedAt = now;
    change.deletedAt = std::nullopt;
    change.originDeviceId = device;
    change.rev = row->rev + 1;
    writer_.writeWithOplog(row->id, "settings", [&] { db_.settings().updateById(change, row->id); },
                           {.changedFields = fields});
}

PriorityDisplayMode SettingsRepository::priorityDisplayMode() {
    auto stored = get("priority_display_mode");
    return fromCode<PriorityDisplayMode>(std::string_view(stored ? *stored : std::string()))
        .value_or(PriorityDisplayMode::quadrant);
}

void SettingsRepository::setPriorityDisplayMode(PriorityDisplayMode mode) {
    set("priority_display_mode", std::string(code(mode)));
}

} // namespace zp
