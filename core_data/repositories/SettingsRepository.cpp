#include "core_data/repositories/SettingsRepository.h"

#include "core_data/repositories/SyncedWrites.h"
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
    if (!row) {
        auto record = SettingsCompanion::insert(
            {.id = uuidV7(), .key = key, .value = value, .createdAt = now, .updatedAt = now, .originDeviceId = ""});
        synced::insert(writer_, db_.settings(), record, now, {.leading = {"key", "value"}});
        return;
    }
    // Setting a deleted key brings its row back; the same value is written again all the same.
    SettingsCompanion change;
    change.key = key;
    change.value = value;
    synced::revive(writer_, db_.settings(), row->id, change, now, {"key", "value"}, "settings " + row->id + " 不存在",
                   synced::Stamp::full, synced::Unchanged::write);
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
