#pragma once

#include <optional>
#include <string>

namespace zp {

class Database;

// One value of this device's sync bookkeeping in sync_state, keyed by id; never logged.
std::optional<std::string> readSyncState(Database& db, const std::string& key);
void writeSyncState(Database& db, const std::string& key, const std::string& value, const std::string& device);

} // namespace zp
