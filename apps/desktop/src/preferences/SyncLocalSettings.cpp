/*
 * Keeps this device's sync settings as rows of the sync state table: the display name can be read
 * and written, the pairing credential only removed.
 */
#include "apps/desktop/src/preferences/SyncLocalSettings.h"

#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Clock.h"

namespace zp {

namespace {
const std::string displayNameKey = "sync_device_name";
}

// An empty stored name counts as no name.
std::optional<std::string> SyncLocalSettings::readDisplayName() {
    auto row = database_.syncState().selectSingle({"key = ?", {displayNameKey}});
    if (!row || row->value.empty()) return std::nullopt;
    return row->value;
}

void SyncLocalSettings::writeDisplayName(const std::string& deviceId, const std::string& name) {
    const std::int64_t now = nowMillis();
    // Id and key are the same constant, so repeated writes address one row.
    database_.syncState().insertOnConflictUpdate(SyncStateCompanion::insert({
        .id = displayNameKey,
        .key = displayNameKey,
        .value = name,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = deviceId,
    }));
}

// Salt and key go in one statement; the display name stays.
void SyncLocalSettings::clearCredential() {
    database_.syncState().deleteWhere("key IN (?, ?)", {std::string("sync_pair_salt"), std::string("sync_pair_key")});
}

} // namespace zp
