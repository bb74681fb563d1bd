#include "core_sync/SyncStateRows.h"

#include "core_db/sql/Database.h"
#include "core_domain/Clock.h"

#include <algorithm>

namespace zp {

namespace {

const char* const upsertTail = " ON CONFLICT(id) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at, "
                               "deleted_at = NULL, rev = sync_state.rev + excluded.rev";

std::string prefixEnd(const std::string& prefix) { return prefix + "\x7f"; }

} // namespace

std::optional<std::string> readSyncState(Database& db, const std::string& key) {
    auto row = db.selectFirst("SELECT value FROM sync_state WHERE id = ?1 AND deleted_at IS NULL", {key});
    if (!row) return std::nullopt;
    if (auto s = std::get_if<std::string>(&row->at(0))) return *s;
    return std::string();
}

void writeSyncState(Database& db, const std::string& key, const std::string& value, const std::string& device) {
    const std::int64_t now = nowMillis();
    db.execute(std::string("INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id, rev) "
                           "VALUES (?1, ?1, ?2, ?3, ?3, ?4, 1)") +
                   upsertTail,
               {key, value, now, device});
}

SyncStateBuffer::SyncStateBuffer(Database& db, std::string device) : db_(db), device_(std::move(device)) {}

std::optional<std::string> SyncStateBuffer::read(const std::string& key) {
    if (auto it = held_.find(key); it != held_.end()) return it->second.value;
    return readSyncState(db_, key);
}

void SyncStateBuffer::remember(const std::string& key) {
    auto it = held_.find(key);
    undo_.emplace_back(key, it == held_.end() ? std::nullopt : std::optional<Entry>(it->second));
}

void SyncStateBuffer::write(const std::string& key, const std::string& value) {
    remember(key);
    Entry& e = held_[key];
    const std::int64_t now = nowMillis();
    if (e.writes == 0) e.firstAt = now;
    e.lastAt = now;
    e.value = value;
    ++e.writes;
}

void SyncStateBuffer::drop(const std::string& key) {
    remember(key);
    Entry& e = held_[key];
    e = Entry{std::nullopt, true, 0, 0, 0};
}

std::vector<std::string> SyncStateBuffer::keysWithPrefix(const std::string& prefix) {
    const std::string end = prefixEnd(prefix);
    std::vector<std::string> out;
    for (const auto& row : db_.select("SELECT id FROM sync_state WHERE id >= ?1 AND id < ?2 AND deleted_at IS NULL "
                                      "ORDER BY id",
                                      {prefix, end}))
        if (auto id = std::get_if<std::string>(&row.at(0)); id && !held_.count(*id)) out.push_back(*id);
    for (auto it = held_.lower_bound(prefix); it != held_.end() && it->first < end; ++it)
        if (it->second.value) out.push_back(it->first);
    std::sort(out.begin(), out.end());
    return out;
}

bool SyncStateBuffer::anyKeyWithPrefix(const std::string& prefix) {
    const std::string end = prefixEnd(prefix);
    std::int64_t dropped = 0;
    for (auto it = held_.lower_bound(prefix); it != held_.end() && it->first < end; ++it) {
        if (it->second.value) return true;
        ++dropped;
    }
    // Stored keys that are held as dropped do not count.
    for (const auto& row : db_.select("SELECT id FROM sync_state WHERE id >= ?1 AND id < ?2 AND deleted_at IS NULL "
                                      "ORDER BY id LIMIT ?3",
                                      {prefix, end, dropped + 1}))
        if (auto id = std::get_if<std::string>(&row.at(0)); id && !held_.count(*id)) return true;
    return false;
}

void SyncStateBuffer::rollBackTo(std::size_t mark) {
    while (undo_.size() > mark) {
        auto& [key, before] = undo_.back();
        if (before) held_[key] = std::move(*before);
        else held_.erase(key);
        undo_.pop_back();
    }
}

void SyncStateBuffer::flush() {
    for (const auto& [key, e] : held_)
        if (e.dropStored) db_.execute("DELETE FROM sync_state WHERE id = ?1", {key});
    // A fixed number of rows per statement keeps the statement cache at two texts.
    constexpr std::size_t perStatement = 64;
    static const std::string many = [] {
        std::string sql = "INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id, rev) VALUES ";
        for (std::size_t i = 0; i < perStatement; ++i) {
            auto n = [&](int k) { return "?" + std::to_string(i * 6 + k); };
            sql += (i ? ", (" : "(") + n(1) + ", " + n(1) + ", " + n(2) + ", " + n(3) + ", " + n(4) + ", " + n(5) +
                   ", " + n(6) + ")";
        }
        return sql + upsertTail;
    }();
    static const std::string one = std::string("INSERT INTO sync_state (id, key, value, created_at, updated_at, "
                                               "origin_device_id, rev) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6)") +
                                   upsertTail;
    std::vector<const std::pair<const std::string, Entry>*> rows;
    for (const auto& entry : held_)
        if (entry.second.value) rows.push_back(&entry);
    std::size_t i = 0;
    auto add = [&](Params& params, const std::pair<const std::string, Entry>& entry) {
        const Entry& e = entry.second;
        params.insert(params.end(), {entry.first, *e.value, e.firstAt, e.lastAt, device_, e.writes});
    };
    for (; i + perStatement <= rows.size(); i += perStatement) {
        Params params;
        params.reserve(perStatement * 6);
        for (std::size_t k = 0; k < perStatement; ++k) add(params, *rows[i + k]);
        db_.execute(many, params);
    }
    for (; i < rows.size(); ++i) {
        Params params;
        add(params, *rows[i]);
        db_.execute(one, params);
    }
    held_.clear();
    undo_.clear();
}

} // namespace zp
