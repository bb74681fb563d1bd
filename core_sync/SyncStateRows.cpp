/*
 * Holds a batch's changes to sync_state in memory and sends them to the table in one go. A read
 * tries the held entries, the preloaded rows, the caller's word on absent keys and last the table,
 * so later reads see a change at once. Changes go through set(), which notes the previous entry in
 * undo_ while a savepoint is open; marks_ holds where each savepoint began in that list. flush()
 * empties held_, undo_ and marks_, so it belongs after the last savepoint has closed.
 */
#include "core_sync/SyncStateRows.h"

#include "core_sync/FieldStampsText.h"

#include "core_data/repositories/SyncStateStore.h"

#include "core_db/sql/Database.h"
#include "core_domain/Clock.h"


#include <algorithm>
#include <string_view>

namespace zp {

namespace {

// The exclusive end of a prefix range: "a:" covers "a:1" and "a:z", whose next byte is below 0x7f,
// but no key whose next byte is 0x7f or higher.
std::string prefixEnd(const std::string& prefix) { return prefix + "\x7f"; }

} // namespace

std::optional<std::string> readSyncState(Database& db, const std::string& key) { return SyncStateStore(db).read(key); }

void writeSyncState(Database& db, const std::string& key, const std::string& value, const std::string& device) {
    SyncStateStore(db).write(key, value, device);
}

SyncStateBuffer::SyncStateBuffer(Database& db, std::string device) : db_(db), device_(std::move(device)) {}

std::optional<std::string> SyncStateBuffer::read(const std::string& key) {
    // A dropped key is held without a value, so this returns nothing for it and hides the row that
    // stays in the table until flush().
    if (auto it = held_.find(key); it != held_.end()) return it->second.value;
    if (auto it = stored_.find(key); it != stored_.end()) return it->second;
    if (knownAbsent_ && knownAbsent_(key)) return std::nullopt;
    return readSyncState(db_, key);
}

void SyncStateBuffer::preload(const std::vector<std::string>& keys) {
    std::vector<const std::string*> list;
    list.reserve(keys.size());
    for (const auto& key : keys) list.push_back(&key);
    // In key order the lookups walk the index from page to page: a batch's keys come in the
    // order of its operations, spread over the whole index, and took twice as long.
    std::sort(list.begin(), list.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    const std::string text = jsonTextList(list);
    if (text.empty()) return; // a key that is not UTF-8: each read looks for itself
    for (const auto& key : keys) stored_.emplace(key, std::nullopt);
    for (const auto& row : db_.select("SELECT id, value FROM sync_state WHERE id IN (SELECT value FROM json_each(?1)) "
                                      "AND deleted_at IS NULL",
                                      {text})) {
        auto id = std::get_if<std::string>(&row.at(0));
        if (!id) continue;
        auto value = std::get_if<std::string>(&row.at(1));
        stored_[*id] = value ? *value : std::string();
    }
}

std::optional<std::string> SyncStateBuffer::readHeld(const std::string& key) const {
    if (auto it = held_.find(key); it != held_.end()) return it->second.value;
    return std::nullopt;
}

// When added is true, taking the change back means erasing the entry, noted as no previous state.
// Otherwise the old entry is moved into undo_, so next has to be complete before this runs.
void SyncStateBuffer::set(Held::iterator it, bool added, Entry next) {
    // Outside every savepoint nothing needs taking back: only the whole batch can fail then.
    if (!marks_.empty()) undo_.emplace_back(&*it, added ? std::nullopt : std::optional<Entry>(std::move(it->second)));
    it->second = std::move(next);
}

void SyncStateBuffer::write(std::string key, std::string value) {
    const std::int64_t now = nowMillis();
    auto [it, added] = held_.try_emplace(std::move(key));
    // The new entry is built from e before set() moves the old one out. Writes at 100 and 250 give
    // writes 2, firstAt 100 and lastAt 250; after a drop() the count and firstAt start again while
    // dropStored stays true.
    const Entry& e = it->second;
    set(it, added, Entry{std::move(value), e.dropStored, e.writes + 1, e.writes == 0 ? now : e.firstAt, now});
}

// The entry is kept without a value rather than erased, since flush() needs it to remove the
// stored row.
void SyncStateBuffer::drop(const std::string& key) {
    auto [it, added] = held_.try_emplace(key);
    set(it, added, Entry{std::nullopt, true, 0, 0, 0});
}

std::vector<std::string> SyncStateBuffer::keysWithPrefix(const std::string& prefix) {
    const std::string end = prefixEnd(prefix);
    std::vector<std::string> out;
    // Stored keys that are held are left out here, written or dropped; the loop below adds the
    // written ones, so no key comes out twice.
    for (const auto& row : db_.select("SELECT id FROM sync_state WHERE id >= ?1 AND id < ?2 AND deleted_at IS NULL "
                                      "ORDER BY id",
                                      {prefix, end}))
        if (auto id = std::get_if<std::string>(&row.at(0)); id && !held_.count(*id)) out.push_back(*id);
    for (const auto& [key, e] : held_)
        if (e.value && key >= prefix && key < end) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

bool SyncStateBuffer::anyKeyWithPrefix(const std::string& prefix) {
    const std::string end = prefixEnd(prefix);
    // At most this many stored rows can be ones held as dropped, so one row more is enough to
    // decide: with 2 dropped keys, a third row must be live.
    std::int64_t dropped = 0;
    for (const auto& [key, e] : held_) {
        if (key < prefix || key >= end) continue;
        if (e.value) return true;
        ++dropped;
    }
    // Stored keys that are held as dropped do not count.
    for (const auto& row : db_.select("SELECT id FROM sync_state WHERE id >= ?1 AND id < ?2 AND deleted_at IS NULL "
                                      "ORDER BY id LIMIT ?3",
                                      {prefix, end, dropped + 1}))
        if (auto id = std::get_if<std::string>(&row.at(0)); id && !held_.count(*id)) return true;
    return false;
}

// The undo records of an inner savepoint stay for the outer one, which may still roll back; they
// go once no savepoint is open.
void SyncStateBuffer::commit() {
    marks_.pop_back();
    if (marks_.empty()) undo_.clear();
}

void SyncStateBuffer::rollBack() {
    // Newest first, so an entry changed twice ends at its oldest state, and an entry the savepoint
    // added is erased only after the later records pointing at it are used up.
    for (const std::size_t mark = marks_.back(); undo_.size() > mark; undo_.pop_back()) {
        auto& [entry, before] = undo_.back();
        if (before) entry->second = std::move(*before);
        else held_.erase(held_.find(entry->first));
    }
    commit();
}

void SyncStateBuffer::flush() {
    // In key order: neighbouring rows share pages. The held rows go into the statements'
    // values as they are, not copied.
    std::vector<std::pair<std::string, Entry>> held;
    held.reserve(held_.size());
    while (!held_.empty()) {
        auto node = held_.extract(held_.begin());
        held.emplace_back(std::move(node.key()), std::move(node.mapped()));
    }
    undo_.clear();
    marks_.clear();
    // Sorted by views of the keys: one step less to each key's text.
    std::vector<std::pair<std::string_view, std::pair<std::string, Entry>*>> order;
    order.reserve(held.size());
    for (auto& entry : held) order.emplace_back(entry.first, &entry);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, Entry>*> rows;
    rows.reserve(order.size());
    for (const auto& [_, entry] : order) rows.push_back(entry);
    // Removals come before the inserts, also for a key written again after its drop, so its new
    // row does not build on the old one.
    for (const auto* entry : rows)
        if (entry->second.dropStored) SyncStateStore(db_).remove({entry->first});
    // Keys that were only dropped are finished now, and add() needs a value to move out.
    std::erase_if(rows, [](auto* entry) { return !entry->second.value; });
    // A fixed number of rows per statement keeps the statement cache at two texts.
    constexpr std::size_t perStatement = 64;
    static const std::string many = [] {
        std::string sql = "INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id, rev) VALUES ";
        for (std::size_t i = 0; i < perStatement; ++i) {
            // Six parameters a row, the first serving both id and key: row 0 takes ?1 to ?6, row 1
            // takes ?7 to ?12.
            auto n = [&](int k) { return "?" + std::to_string(i * 6 + k); };
            sql += (i ? ", (" : "(") + n(1) + ", " + n(1) + ", " + n(2) + ", " + n(3) + ", " + n(4) + ", " + n(5) +
                   ", " + n(6) + ")";
        }
        return sql + SyncStateStore::upsertClause();
    }();
    static const std::string one = std::string("INSERT INTO sync_state (id, key, value, created_at, updated_at, "
                                               "origin_device_id, rev) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6)") +
                                   SyncStateStore::upsertClause();
    Params params;
    params.reserve(perStatement * 6);
    auto add = [&](std::pair<std::string, Entry>& entry) {
        Entry& e = entry.second;
        params.emplace_back(std::move(entry.first));
        params.emplace_back(std::move(*e.value));
        params.insert(params.end(), {e.firstAt, e.lastAt, device_, e.writes});
    };
    std::size_t i = 0;
    // 150 rows go out as two statements of 64 and then 22 single ones.
    for (; i + perStatement <= rows.size(); i += perStatement) {
        params.clear();
        for (std::size_t k = 0; k < perStatement; ++k) add(*rows[i + k]);
        db_.execute(many, params);
    }
    for (; i < rows.size(); ++i) {
        params.clear();
        add(*rows[i]);
        db_.execute(one, params);
    }
}

} // namespace zp
