/*
 * Records which festivals are switched on or off, one row per key. Setting a flag inserts, updates
 * or revives the row of that key, and writes nothing when a live row already holds the value. The
 * bulk form repeats the single-key path inside one transaction.
 */
#include "core_data/repositories/FestivalPrefRepository.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_domain/Clock.h"
#include "core_domain/Ids.h"
#include "core_domain/Text.h"

namespace zp {

std::set<std::string> FestivalPrefRepository::disabledKeys() {
    std::set<std::string> out;
    for (const auto& row : db_.festivalPref().select({.where = "enabled = 0 AND deleted_at IS NULL"}))
        out.insert(row.key);
    return out;
}

void FestivalPrefRepository::setEnabled(const std::string& key, bool enabled) {
    // Trimming only serves the blank test; a key with outer spaces is stored with them.
    if (trimText(key).empty()) throw InvalidArgumentError("key", "节日 key 不能为空", key);
    const std::int64_t value = enabled ? 1 : 0;
    // Deleted rows are included, so a key that was removed earlier is revived and not inserted
    // again.
    auto row = db_.festivalPref().selectSingle({.where = "key = ?", .params = {key}});
    std::int64_t now = nowMillis();

    if (!row) {
        auto record = FestivalPrefCompanion::insert({
            .id = uuidV7(),
            .key = key,
            .createdAt = now,
            .updatedAt = now,
            .originDeviceId = std::string(),
        });
        record.enabled = value;
        synced::insert(writer_, db_.festivalPref(), record, now, {.leading = {"key", "enabled"}});
        return;
    }
    // An equal value is not enough to stop here: a deleted row still has to be brought back.
    if (row->enabled == value && !row->deletedAt) return;

    // A deleted row with enabled 0 that is set to 0 again logs deleted_at, updated_at and rev, but
    // not enabled.
    std::vector<std::string> logged;
    if (row->enabled != value) logged.emplace_back("enabled");
    if (row->deletedAt) logged.emplace_back("deleted_at");
    logged.insert(logged.end(), {"updated_at", "rev"});
    FestivalPrefCompanion change;
    change.enabled = value;
    // The device that made the row stays its origin.
    synced::revive(writer_, db_.festivalPref(), row->id, change, now, logged, std::nullopt,
                   synced::Stamp::keepDevice);
}

void FestivalPrefRepository::setAll(const std::vector<std::pair<std::string, bool>>& entries) {
    // One transaction: a failing key leaves every flag as it was, never half the list.
    writer_.writeLocal([&] {
        // When a key occurs twice, the later entry wins.
        for (const auto& [key, enabled] : entries) setEnabled(key, enabled);
    });
}

} // namespace zp
