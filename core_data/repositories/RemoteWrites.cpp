#include "core_data/repositories/RemoteWrites.h"

#include "core_db/sql/TableSchema.h"

#include <algorithm>

namespace zp::synced {

ColumnValues remoteInsertStamp(const std::string& id, const RemoteStamp& write) {
    return {{"id", id},
            {"created_at", write.at},
            {"updated_at", write.at},
            {"origin_device_id", write.device},
            {"rev", std::int64_t(1)}};
}

std::string remoteInsertSql(std::string_view table, const std::vector<std::string_view>& columns) {
    std::string names, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? ", " : "") + quoteIdentifier(columns[i]);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    return "INSERT INTO " + quoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ") ON CONFLICT(id) DO NOTHING";
}

ColumnValues remotePatchStamp(std::int64_t rowUpdatedAt, const RemoteStamp& write) {
    return {{"updated_at", std::max(rowUpdatedAt, write.at)}, {"origin_device_id", write.device}};
}

std::string remotePatchSql(std::string_view table, const std::vector<std::string_view>& columns, bool hasRev) {
    std::string sql = "UPDATE " + quoteIdentifier(table) + " SET ";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + quoteIdentifier(columns[i]) + " = ?" + std::to_string(i + 1);
    if (hasRev) sql += ", \"rev\" = \"rev\" + 1";
    return sql + " WHERE \"id\" = ?" + std::to_string(columns.size() + 1);
}

} // namespace zp::synced
