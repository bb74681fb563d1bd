#pragma once

#include "core_domain/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class Database;

// This device's own values in sync_state (pairing key, device name, WebDAV settings, sync
// bookkeeping): local rows keyed by id = key, never logged, stamped here and nowhere else.
// A first write inserts the row (created_at = updated_at = now, origin_device_id = the
// device, rev 1); a later one sets the value, updated_at = now, rev + 1 and brings a
// deleted row back.
class SyncStateStore {
public:
    explicit SyncStateStore(Database& db) : db_(db) {}

    // The value of the live row; a value that is not text reads as "".
    std::optional<std::string> read(const std::string& key);
    void write(const std::string& key, const std::string& value, const std::string& deviceId,
               std::int64_t now = nowMillis());
    // The rows go for good.
    void remove(const std::vector<std::string>& keys);

    // The conflict clause of the write, for statements that write many rows at once: their
    // rows' rev is the number of writes they stand for.
    static const char* upsertClause();

private:
    Database& db_;
};

} // namespace zp
