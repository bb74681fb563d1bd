#pragma once

// Synced writes whose meta columns or payload differ from the standard forms of
// SyncedWrites.h: updates that leave the device or the revision as they are, payloads that
// also carry meta columns, and a soft delete that writes nothing for a missing row.
// Internal to the repositories; screens never include it.

#include "core_data/repositories/SyncedWrites.h"

#include <optional>

namespace zp::synced {

// How an update stamps the row besides updated_at.
struct Stamp {
    bool device = true; // origin_device_id = this device
    bool rev = true;    // rev = stored rev + 1
};

// Columns that only record who changed a row and when; a change of nothing else is no change.
inline bool isStampColumn(std::string_view column) {
    return column == "created_at" || column == "updated_at" || column == "origin_device_id" || column == "rev";
}

// Like insertRow, but `leading` may name meta columns too (the row's stamps as written).
template <class T>
void insertRowWithStamps(OplogWriter& writer, T& table, typename T::Companion record, std::int64_t now,
                         const std::vector<std::string>& leading) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    const auto slots = record.slots();
    const auto& columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!isMetaColumn(columns[i].sqlName) && (i >= slots.size() || !slots[i]))
            throw std::logic_error("insert into " + name + " leaves " + columns[i].sqlName + " out of its image");
    const std::string id = record.id.value();

    writer.database().transaction([&] {
        record.createdAt = now;
        record.updatedAt = now;
        record.originDeviceId = writer.resolveDeviceId();
        ColumnValues image;
        for (auto& [column, value] : record.toColumns()) {
            bool listed = std::find(leading.begin(), leading.end(), column) != leading.end();
            if (column != "id" && (listed || !isMetaColumn(column))) image.emplace_back(column, value);
        }
        writer.writeWithOplog(id, name, [&] { table.insert(record); },
                              {.changedFields = payloadOf(image, leading)});
    });
}

// Changes one row (deleted rows included) when any column besides the stamps would change.
// updated_at becomes `now`; device and rev as `stamp` says. The payload carries the `logged`
// keys first (stamps included, with the values written), then every other changed column.
// A missing row fails with `missingMessage`, or without one writes nothing.
// Returns whether anything was written.
template <class T>
bool updateRow(OplogWriter& writer, T& table, const std::string& id, typename T::Companion change,
               std::int64_t now, const std::vector<std::string>& logged, Stamp stamp,
               const std::optional<std::string>& missingMessage) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    return writer.database().transaction([&] {
        auto row = table.findById(id);
        if (!row) {
            if (missingMessage) throw StateError(*missingMessage);
            return false;
        }
        const ColumnValues stored = T::Companion::fromData(*row).toColumns();
        ColumnValues changed;
        for (const auto& [column, value] : change.toColumns()) {
            if (isStampColumn(column)) continue;
            const SqlValue* held = valueOf(stored, column);
            if (!held || *held != value) changed.emplace_back(column, value);
        }
        if (changed.empty()) return false;

        change.updatedAt = now;
        if (stamp.device) change.originDeviceId = writer.resolveDeviceId();
        if (stamp.rev) change.rev = row->rev + 1;
        const ColumnValues written = change.toColumns();
        ChangedFields payload = ChangedFields::object();
        for (const auto& key : logged)
            if (const SqlValue* v = valueOf(written, key)) payload[key] = jsonOf(*v);
        for (const auto& [column, value] : changed)
            if (!payload.contains(column)) payload[column] = jsonOf(value);

        writer.writeWithOplog(id, name, [&] { table.updateById(change, id); }, {.changedFields = payload});
        return true;
    });
}

// Marks a row deleted (with `also`'s columns) and logs the deletion. A missing row is left
// alone and nothing is logged. Returns whether a row existed.
template <class T>
bool deleteRow(OplogWriter& writer, T& table, const std::string& id, std::int64_t now, Stamp stamp,
               typename T::Companion also = {}) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    return writer.database().transaction([&] {
        auto row = table.findById(id);
        if (!row) return false;
        also.deletedAt = now;
        also.updatedAt = now;
        if (stamp.device) also.originDeviceId = writer.resolveDeviceId();
        if (stamp.rev) also.rev = row->rev + 1;
        writer.writeWithOplog(id, name, [&] { table.updateById(also, id); }, {.deletedAt = now, .isDelete = true});
        return true;
    });
}

} // namespace zp::synced
