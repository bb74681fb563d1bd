#pragma once

// How a peer's operation stamps a row of a synced table here, beside SyncedWrites, which
// stamps this device's own writes. The sync engine decides what to write; these decide the
// stamp columns and the statement. No operation-log row is written for either.

#include "core_db/sql/Table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zp::synced {

// A peer's write as it stamps a row: its time and the device that made it.
struct RemoteStamp {
    std::int64_t at = 0;
    std::string device;
};

// A row this device never had: id, created_at = updated_at = the write's time,
// origin_device_id = its device and rev 1. A table leaves out what it has no column for.
ColumnValues remoteInsertStamp(const std::string& id, const RemoteStamp& write);
// The insert of the named columns, one placeholder each in order; a row that has the id by
// now is left as it is (the statement then changes nothing).
std::string remoteInsertSql(std::string_view table, const std::vector<std::string_view>& columns);

// A change of some columns of a row here: updated_at = the later of the row's and the
// write's time, origin_device_id = the write's device; rev + 1 is part of the statement.
ColumnValues remotePatchStamp(std::int64_t rowUpdatedAt, const RemoteStamp& write);
// The update of the named columns (placeholders ?1 … in order, the id after them), rev + 1
// where the table has it.
std::string remotePatchSql(std::string_view table, const std::vector<std::string_view>& columns, bool hasRev);

} // namespace zp::synced
