#pragma once

#include "core_db/ZenPlotDatabase.h"

#include <string>

namespace zp {

// The empty text means that nothing is set.
struct WebDavConfigData {
    std::string endpoint;
    std::string remoteUser;

    bool operator==(const WebDavConfigData&) const = default;
};

struct WebDavConfigSave {
    std::string deviceId;
    std::string endpoint;
    std::string remoteUser;
};

// This device's WebDAV endpoint and remote user, kept in the never-synced sync-state table.
// No password is ever stored: the caller holds it in memory for the session.
class WebDavConfigStore {
public:
    explicit WebDavConfigStore(ZenPlotDatabase& db) : db_(db) {}

    WebDavConfigData read();
    // Writes both rows or neither. The endpoint is trimmed and a password written into its
    // address dropped; an address whose password cannot be told apart from its path is
    // refused with InvalidArgumentError, and nothing is written.
    void save(const WebDavConfigSave& config);

private:
    std::string readValue(const std::string& key);
    void put(const std::string& key, const std::string& value, const std::string& deviceId, std::int64_t now);

    ZenPlotDatabase& db_;
};

} // namespace zp
