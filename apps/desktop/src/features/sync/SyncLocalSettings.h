#pragma once

#include <optional>
#include <string>

namespace zp {

class ZenPlotDatabase;

// This device's own rows of the sync-state table: its display name for sync and its pairing
// credential. These rows are never synced.
class SyncLocalSettings {
public:
    explicit SyncLocalSettings(ZenPlotDatabase& database) : database_(database) {}

    // None when there is no name or it is empty.
    std::optional<std::string> readDisplayName();
    void writeDisplayName(const std::string& deviceId, const std::string& name);
    // Removes the pairing salt and key for good, so that the pairing service makes a new credential.
    void clearCredential();

private:
    ZenPlotDatabase& database_;
};

} // namespace zp
