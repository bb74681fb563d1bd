#pragma once

#include "core_db/ZenPlotDatabase.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zp {

using ChangedFields = nlohmann::ordered_json;

struct OplogOptions {
    // Column name -> value, in the order the log should carry them.
    ChangedFields changedFields = ChangedFields::object();
    std::optional<std::int64_t> deletedAt;
    bool isDelete = false;
};

// The only writer of the operation log; owns this device's id and the Lamport counter.
class OplogWriter {
public:
    explicit OplogWriter(ZenPlotDatabase& db, std::optional<std::string> deviceId = std::nullopt);

    static const std::vector<std::string>& syncedTables();
    static bool isSyncedTable(std::string_view table);
    // Throws InvalidArgumentError for a table that is not synced.
    static void assertSyncedTable(const std::string& table);

    // Runs the action and appends one log row, both in one transaction (nested inside an open one).
    template <class F> decltype(auto) writeWithOplog(const std::string& entityId, const std::string& table,
                                                     F&& action, const OplogOptions& options = {});
    // One transaction around the action; appends nothing itself.
    template <class F> decltype(auto) writeLocal(F&& action) { return db_.transaction(std::forward<F>(action)); }

    std::int64_t recordUpsert(const std::string& table, const std::string& entityId, const ChangedFields& fields);
    std::int64_t recordDelete(const std::string& table, const std::string& entityId,
                              std::optional<std::int64_t> deletedAt = std::nullopt);

    std::string resolveDeviceId();
    std::int64_t nextLamport();
    // The last Lamport number used or seen; 0 before any.
    std::int64_t currentLamport();
    // Raises the stored counter to a number seen from another device, when that is higher.
    void observeLamport(std::int64_t seen);

    ZenPlotDatabase& database() { return db_; }

private:
    std::int64_t append(const std::string& table, const std::string& entityId, const char* op,
                        const ChangedFields& payload);
    std::int64_t storedLamport(std::optional<SyncStateData>& row);
    void storeLamport(const std::optional<SyncStateData>& row, std::int64_t value);

    ZenPlotDatabase& db_;
    std::optional<std::string> fixedDeviceId_;
};

template <class F>
decltype(auto) OplogWriter::writeWithOplog(const std::string& entityId, const std::string& table, F&& action,
                                           const OplogOptions& options) {
    assertSyncedTable(table);
    return db_.transaction([&]() -> decltype(auto) {
        auto record = [&] {
            if (options.isDelete) recordDelete(table, entityId, options.deletedAt);
            else recordUpsert(table, entityId, options.changedFields);
        };
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            action();
            record();
        } else {
            auto result = action();
            record();
            return result;
        }
    });
}

} // namespace zp
