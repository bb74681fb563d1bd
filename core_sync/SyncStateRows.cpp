#include "core_sync/SyncStateRows.h"

#include "core_db/sql/Database.h"
#include "core_domain/Clock.h"

namespace zp {

std::optional<std::string> readSyncState(Database& db, const std::string& key) {
    auto row = db.selectFirst("SELECT value FROM sync_state WHERE id = ?1 AND deleted_at IS NULL", {key});
    if (!row) return std::nullopt;
    if (auto s = std::get_if<std::string>(&row->at(0))) return *s;
    return std::string();
}

void writeSyncState(Database& db, const std::string& key, const std::string& value, const std::string& device) {
    const std::int64_t now = nowMillis();
    db.execute("INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id, rev) "
               "VALUES (?1, ?1, ?2, ?3, ?3, ?4, 1) ON CONFLICT(id) DO UPDATE SET value = excluded.value, "
               "updated_at = excluded.updated_at, deleted_at = NULL, rev = sync_state.rev + 1",
               {key, value, now, device});
}

} // namespace zp
