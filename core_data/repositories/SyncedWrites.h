#pragma once

// The only code that decides how a write of a synced row is stamped (updated_at,
// origin_device_id, rev) and what its operation-log payload holds, so that each row change
// reaches the log in the same form whichever repository or store made it.
//
// Payloads: an insert logs its listed keys plus every other non-meta column whose value
// differs from the column's declared default (a receiving device fills absent columns from
// those defaults, and where an insert merges into an existing row by natural key the defaults
// must not overwrite that row's values); an update logs its listed keys plus every column it
// changes; a revive also logs "deleted_at": null.
//
// Internal to core_data; screens never include it.

#include "core_db/OplogWriter.h"
#include "core_domain/Errors.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zp::synced {

// Columns the sync engine keeps for itself; a payload leaves them out unless listed.
bool isMetaColumn(std::string_view column);
// Columns that only record who changed a row and when; a change of nothing else is no change.
bool isStampColumn(std::string_view column);

nlohmann::ordered_json jsonOf(const SqlValue& v);
// Equal as stored values; an integer and a real of the same number count as equal.
bool sameValue(const SqlValue& a, const SqlValue& b);
// What the column holds when an insert leaves it out: its declared default, NULL for a
// nullable column without one, none for a column that must be given.
std::optional<SqlValue> declaredDefault(const ColumnSchema& column);
// The column's DEFAULT clause as declared, in SQL.
std::optional<std::string> declaredDefaultSql(const ColumnSchema& column);

const SqlValue* valueOf(const ColumnValues& columns, std::string_view name);

// How a change stamps the row besides updated_at = now.
enum class Stamp {
    full,            // origin_device_id = this device, rev + 1
    keepDevice,      // rev + 1, the origin device stays
    keepDeviceAndRev // only updated_at moves
};

// What happens when the row to delete is missing.
enum class MissingRow {
    logDelete, // the deletion is logged all the same
    ignore     // nothing is written or logged
};

struct InsertLog {
    // Payload keys that come first, in this order, whatever their value; may name meta columns
    // (then the value written is logged).
    std::vector<std::string> leading;
    bool withId = false; // whether the payload carries the row's id
};

// The payload of an insert: see the file comment.
ChangedFields insertPayload(const TableSchema& schema, const ColumnValues& written, const InsertLog& log);

// The payload of a change: the `logged` keys with the values written, then every other
// column in `changed`.
ChangedFields changePayload(const ColumnValues& written, const ColumnValues& changed,
                            const std::vector<std::string>& logged);

// Inserts a new row: created_at = updated_at = now, origin_device_id = this device, rev as
// the column default unless the record sets it. Columns the record leaves out take the
// table's declared defaults.
template <class T>
void insert(OplogWriter& writer, T& table, typename T::Companion record, std::int64_t now, const InsertLog& log = {}) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    const std::string id = record.id.value();
    writer.database().transaction([&] {
        // Resolved inside the transaction, so a refused write leaves no new device row behind.
        record.createdAt = now;
        record.updatedAt = now;
        record.originDeviceId = writer.resolveDeviceId();
        writer.writeWithOplog(id, name, [&] { table.insert(record); },
                              {.changedFields = insertPayload(table.schema(), record.toColumns(), log)});
    });
}

namespace detail {

template <class T>
bool change(OplogWriter& writer, T& table, const std::string& id, typename T::Companion change, std::int64_t now,
            const std::vector<std::string>& logged, Stamp stamp, const std::optional<std::string>& missingMessage,
            bool reviving, bool writeUnchanged = false) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    return writer.database().transaction([&] {
        auto row = table.findById(id);
        if (!row) {
            if (missingMessage) throw StateError(*missingMessage);
            return false;
        }
        if (reviving) change.deletedAt = std::nullopt;
        const ColumnValues stored = T::Companion::fromData(*row).toColumns();
        ColumnValues changed;
        for (const auto& [column, value] : change.toColumns()) {
            if (isStampColumn(column)) continue;
            const SqlValue* held = valueOf(stored, column);
            if (!held || !sameValue(*held, value)) changed.emplace_back(column, value);
        }
        if (changed.empty() && !writeUnchanged) return false;

        change.updatedAt = now;
        if (stamp == Stamp::full) change.originDeviceId = writer.resolveDeviceId();
        if (stamp != Stamp::keepDeviceAndRev) change.rev = row->rev + 1;
        std::vector<std::string> keys = logged;
        if (reviving && row->deletedAt && std::find(keys.begin(), keys.end(), "deleted_at") == keys.end())
            keys.push_back("deleted_at");
        ChangedFields payload = changePayload(change.toColumns(), changed, keys);
        writer.writeWithOplog(id, name, [&] { table.updateById(change, id); }, {.changedFields = payload});
        return true;
    });
}

} // namespace detail

// Changes some columns of one row (deleted rows included, which stay deleted). Only a change
// that alters a stored value besides the stamps is written. A missing row fails with
// `missingMessage`, or without one writes nothing. Returns whether anything was written.
template <class T>
bool patch(OplogWriter& writer, T& table, const std::string& id, typename T::Companion change, std::int64_t now,
           const std::vector<std::string>& logged, const std::optional<std::string>& missingMessage,
           Stamp stamp = Stamp::full) {
    return detail::change(writer, table, id, std::move(change), now, logged, stamp, missingMessage, false);
}

// A status switch (completing, reopening, pausing) that leaves the device and the revision
// as they are.
template <class T>
bool changeStatus(OplogWriter& writer, T& table, const std::string& id, typename T::Companion change,
                  std::int64_t now, const std::vector<std::string>& logged,
                  const std::optional<std::string>& missingMessage) {
    return detail::change(writer, table, id, std::move(change), now, logged, Stamp::keepDeviceAndRev,
                          missingMessage, false);
}

enum class Unchanged {
    skip, // a change that would store what is held writes nothing
    write // it is written and logged all the same
};

// Brings a soft-deleted row back (deleted_at cleared) with the change's columns; the payload
// carries "deleted_at": null. A live row is patched the same way, without that key. Returns
// whether anything was written.
template <class T>
bool revive(OplogWriter& writer, T& table, const std::string& id, typename T::Companion change, std::int64_t now,
            const std::vector<std::string>& logged, const std::optional<std::string>& missingMessage,
            Stamp stamp = Stamp::full, Unchanged unchanged = Unchanged::skip) {
    return detail::change(writer, table, id, std::move(change), now, logged, stamp, missingMessage, true,
                          unchanged == Unchanged::write);
}

// Marks a row deleted (with `also`'s columns) and logs the deletion; rows are never removed
// from synced tables. `alsoInside(row, deviceId)` runs in the same transaction after the row
// changed. Returns whether a row existed.
template <class T, class Also>
bool softDelete(OplogWriter& writer, T& table, const std::string& id, std::int64_t now, MissingRow missing,
                Stamp stamp, typename T::Companion also, Also&& alsoInside) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    return writer.database().transaction([&] {
        auto row = table.findById(id);
        if (!row && missing == MissingRow::ignore) return false;
        const std::string device = writer.resolveDeviceId();
        writer.writeWithOplog(id, name, [&] {
            if (!row) return;
            also.deletedAt = now;
            also.updatedAt = now;
            if (stamp == Stamp::full) also.originDeviceId = device;
            if (stamp != Stamp::keepDeviceAndRev) also.rev = row->rev + 1;
            table.updateById(also, id);
            alsoInside(*row, device);
        }, {.deletedAt = now, .isDelete = true});
        return row.has_value();
    });
}

template <class T>
bool softDelete(OplogWriter& writer, T& table, const std::string& id, std::int64_t now,
                MissingRow missing = MissingRow::logDelete, Stamp stamp = Stamp::full,
                typename T::Companion also = {}) {
    return softDelete(writer, table, id, now, missing, stamp, std::move(also),
                      [](const auto&, const std::string&) {});
}

} // namespace zp::synced
