#pragma once

// The three synced writes every repository makes (insert, patch, soft delete), so that each
// row change reaches the operation log in the same form whichever repository made it.
// Internal to the repositories; screens never include it.

#include "core_db/OplogWriter.h"
#include "core_domain/Errors.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zp::synced {

// Columns the sync engine keeps for itself; an insert's payload leaves them out.
inline bool isMetaColumn(std::string_view column) {
    return column == "created_at" || column == "updated_at" || column == "deleted_at" ||
           column == "origin_device_id" || column == "rev";
}

inline nlohmann::ordered_json jsonOf(const SqlValue& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::ordered_json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) return nullptr;
            else return nlohmann::ordered_json(x);
        },
        v);
}

inline const SqlValue* valueOf(const ColumnValues& columns, std::string_view name) {
    auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.first == name; });
    return it == columns.end() ? nullptr : &it->second;
}

// The payload: the keys the caller names first, in that order, then the other columns in
// the order given.
inline ChangedFields payloadOf(const ColumnValues& columns, const std::vector<std::string>& leading) {
    ChangedFields out = ChangedFields::object();
    for (const auto& key : leading)
        if (const SqlValue* v = valueOf(columns, key)) out[key] = jsonOf(*v);
    for (const auto& [name, value] : columns)
        if (!out.contains(name)) out[name] = jsonOf(value);
    return out;
}

struct InsertLog {
    std::vector<std::string> leading; // payload keys that come first, in this order
    bool withId = false;              // whether the payload carries the row's id
};

// Inserts a new row and logs its full image (every non-meta column), so that another device
// can build the whole row from the log. The record must name every non-meta column, defaults
// included; the meta columns are filled in here.
template <class T>
void insertRow(OplogWriter& writer, T& table, typename T::Companion record, std::int64_t now,
               const InsertLog& log = {}) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    const auto slots = record.slots();
    const auto& columns = table.columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!isMetaColumn(columns[i].sqlName) && (i >= slots.size() || !slots[i]))
            throw std::logic_error("insert into " + name + " leaves " + columns[i].sqlName + " out of its image");

    ColumnValues image;
    for (auto& [column, value] : record.toColumns())
        if (!isMetaColumn(column) && (column != "id" || log.withId)) image.emplace_back(column, value);
    const std::string id = record.id.value();

    writer.database().transaction([&] {
        // Resolved inside the transaction, so a refused write leaves no new device row behind.
        record.createdAt = now;
        record.updatedAt = now;
        record.originDeviceId = writer.resolveDeviceId();
        writer.writeWithOplog(id, name, [&] { table.insert(record); },
                              {.changedFields = payloadOf(image, log.leading)});
    });
}

// Changes some columns of one row (deleted rows included). Only a change that alters a stored
// value is written: the payload carries the `logged` keys and every column whose value
// changes; a patch that would store what is already held writes and logs nothing.
// Returns whether anything was written.
template <class T>
bool patchRow(OplogWriter& writer, T& table, const std::string& id, typename T::Companion change,
              std::int64_t now, const std::vector<std::string>& logged, const std::string& missingMessage) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    return writer.database().transaction([&] {
        auto row = table.findById(id);
        if (!row) throw StateError(missingMessage);

        const ColumnValues stored = T::Companion::fromData(*row).toColumns();
        const ColumnValues wanted = change.toColumns();
        ColumnValues changed;
        for (const auto& [column, value] : wanted) {
            const SqlValue* held = valueOf(stored, column);
            if (!held || *held != value) changed.emplace_back(column, value);
        }
        if (changed.empty()) return false;

        ChangedFields payload = ChangedFields::object();
        for (const auto& key : logged)
            if (const SqlValue* v = valueOf(wanted, key)) payload[key] = jsonOf(*v);
        for (const auto& [column, value] : changed)
            if (!payload.contains(column)) payload[column] = jsonOf(value);

        change.updatedAt = now;
        change.originDeviceId = writer.resolveDeviceId();
        change.rev = row->rev + 1;
        writer.writeWithOplog(id, name, [&] { table.updateById(change, id); }, {.changedFields = payload});
        return true;
    });
}

// Marks a row deleted and logs the deletion; rows are never removed from synced tables.
// `alsoInside(row, deviceId)` runs in the same transaction after the row changed. A missing
// row changes nothing, but the deletion is logged all the same. Returns whether a row existed.
template <class T, class Also>
bool softDeleteRow(OplogWriter& writer, T& table, const std::string& id, std::int64_t now, Also&& alsoInside) {
    const std::string& name = table.actualTableName();
    OplogWriter::assertSyncedTable(name);
    return writer.database().transaction([&] {
        const std::string device = writer.resolveDeviceId();
        bool found = false;
        writer.writeWithOplog(id, name, [&] {
            auto row = table.findById(id);
            if (!row) return;
            found = true;
            typename T::Companion change;
            change.deletedAt = now;
            change.updatedAt = now;
            change.originDeviceId = device;
            change.rev = row->rev + 1;
            table.updateById(change, id);
            alsoInside(*row, device);
        }, {.deletedAt = now, .isDelete = true});
        return found;
    });
}

template <class T>
bool softDeleteRow(OplogWriter& writer, T& table, const std::string& id, std::int64_t now) {
    return softDeleteRow(writer, table, id, now, [](const auto&, const std::string&) {});
}

} // namespace zp::synced
