#include "core_data/repositories/SyncStateStore.h"

#include "core_db/sql/Database.h"

namespace zp {

const char* SyncStateStore::upsertClause() {
    return " ON CONFLICT(id) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at, "
           "deleted_at = NULL, rev = sync_state.rev + excluded.rev";
}

std::optional<std::string> SyncStateStore::read(const std::string& key) {
    auto row = db_.selectFirst("SELECT value FROM sync_state WHERE id = ?1 AND deleted_at IS NULL", {key});
    if (!row) return std::nullopt;
    if (auto s = std::get_if<std::string>(&row->at(0))) return *s;
    return std::string();
}

void SyncStateStore::write(const std::string& key, const std::string& value, const std::string& deviceId,
                           std::int64_t now) {
    static const std::string sql = std::string("INSERT INTO sync_state (id, key, value, created_at, updated_at, "
                                               "origin_device_id, rev) VALUES (?1, ?1, ?2, ?3, ?3, ?4, 1)") +
                                   upsertClause();
    db_.execute(sql, {key, value, now, deviceId});
}

void SyncStateStore::remove(const std::vector<std::string>& keys) {
    for (const auto& key : keys) db_.execute("DELETE FROM sync_state WHERE id = ?1", {key});
}

} // namespace zp
