/*
 * Reads, writes and removes this device's sync name and pairing credential, with a SyncStateStore
 * made on the database for each call.
 */
#include "apps/desktop/src/features/sync/SyncLocalSettings.h"

#include "core_db/ZenPlotDatabase.h"
#include "core_data/repositories/SyncStateStore.h"

namespace zp {

namespace {
const std::string displayNameKey = "sync_device_name";
}

std::optional<std::string> SyncLocalSettings::readDisplayName() {
    auto value = SyncStateStore(database_).read(displayNameKey);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// An empty name is stored as given and then reads back as none.
void SyncLocalSettings::writeDisplayName(const std::string& deviceId, const std::string& name) {
    SyncStateStore(database_).write(displayNameKey, name, deviceId);
}

void SyncLocalSettings::clearCredential() {
    SyncStateStore(database_).remove({"sync_pair_salt", "sync_pair_key"});
}

} // namespace zp
