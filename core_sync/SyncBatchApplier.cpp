#include "core_sync/SyncBatchApplier.h"

#include "core_sync/FieldStamps.h"
#include "core_sync/FieldStampsText.h"
#include "core_sync/SyncStateRows.h"
#include "core_sync/SyncValues.h"

#include "core_data/repositories/RemoteWrites.h"
#include "core_data/repositories/SyncedWrites.h"
#include "core_db/sql/SqliteException.h"
#include "core_domain/Clock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

namespace zp {

namespace {

std::optional<FieldStamp> parseStamp(const std::string& text) { return FieldStamp::parse(text); }

// A retried operation that is refused again: it stays where it is kept.
struct StillRefused {};

SqlValue bindValue(const SyncJson& v) {
    if (v.is_null()) return SqlValue();
    if (v.is_boolean()) return std::int64_t(v.get<bool>() ? 1 : 0);
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    return encodeSyncJson(v);
}

SyncJson jsonOfSql(const SqlValue& v) {
    if (auto b = std::get_if<Bytes>(&v)) return std::string(b->begin(), b->end());
    return synced::jsonOf(v);
}

std::string encodeValue(const SyncJson& v) { return v.is_null() ? "null" : encodeSyncJson(v); }

bool compareOpOrder(const SyncOp& a, const SyncOp& b) {
    return std::tie(a.lamport, a.deviceId, a.createdAt) < std::tie(b.lamport, b.deviceId, b.createdAt);
}

const std::string missingColumnsField = "__missing_columns__";
const std::string applyFailedField = "__apply_failed__";
const std::string refusedField = "__refused__";

std::string conflictStampKey(const std::string& peer, const std::string& field) { return "~" + peer + "|" + field; }

// A row's refused operations: a list, or one operation alone.
SyncJson readDeadLetters(SyncStateBuffer& state, const std::string& key) {
    SyncJson letters = SyncJson::array();
    if (auto value = state.read(key)) {
        try {
            SyncJson parsed = parseSyncJson(*value);
            if (parsed.is_array()) letters = std::move(parsed);
            else if (parsed.is_object()) letters.push_back(std::move(parsed));
        } catch (const SyncJsonFormatError&) {
        }
    }
    return letters;
}

// "<root><table>|<id>", built in one allocation: a few of these are made for every operation.
std::string stateKey(std::string_view root, std::string_view table, std::string_view id) {
    std::string key;
    key.reserve(root.size() + table.size() + 1 + id.size());
    key.append(root).append(table).append(1, '|').append(id);
    return key;
}
std::string appliedKey(const std::string& table, const std::string& id) { return stateKey("sync_applied|", table, id); }
std::string fieldsKey(const std::string& table, const std::string& id) { return stateKey("sync_fields|", table, id); }
std::string aliasKey(const std::string& table, const std::string& id) { return stateKey("sync_alias|", table, id); }
const std::string refusedRoot = "sync_refused|";
std::string refusedPrefix(const std::string& peer) { return refusedRoot + peer + "|"; }

// logged: whether this device's op-log may name the row; stored: whether its stamps may be
// stored rather than only held.
FieldStamps loadFieldStamps(Database& db, SyncStateBuffer& state, const std::string& table, const std::string& localId,
                            const std::string& otherId, const Row& row, const std::string& device,
                            const SyncCursor& pendingAfter, bool logged = true, bool stored = true) {
    FieldStamps fields;
    fields.inserted = {asInt(row.at("created_at")), device, FieldStamp::unknownLamport};
    Params ids{table, localId};
    std::string idSql = "entity_id = ?2";
    if (!otherId.empty() && otherId != localId) {
        ids.push_back(otherId);
        idSql = "entity_id IN (?2, ?3)";
    }
    const std::vector<Row> logs =
        logged ? db.select("SELECT payload, lamport, device_id, created_at FROM oplog WHERE entity_table = ?1 AND " + idSql,
                           ids)
               : std::vector<Row>{};
    for (const auto& log : logs) {
        const FieldStamp at{asInt(log.at("created_at")), asText(log.at("device_id")), asInt(log.at("lamport"))};
        const bool pending = isBefore(pendingAfter, {at.lamport, at.device});
        SyncJson payload;
        try {
            payload = parseSyncJson(asText(log.at("payload")));
        } catch (const SyncJsonFormatError&) {
            continue;
        }
        if (!payload.is_object()) continue;
        for (const auto& [name, _] : payload.items()) {
            auto& s = fields.logged[name];
            if (s < at) s = at;
            if (pending) fields.pending.insert(name);
        }
    }
    fields.key = fieldsKey(table, localId);
    if (auto kept = stored ? state.read(fields.key) : state.readHeld(fields.key)) {
        try {
            fields.remote = parseFieldStamps(*kept);
        } catch (const SyncJsonFormatError&) {
        }
    }
    return fields;
}


} // namespace

std::string RemoteApplyResult::toString() const {
    return "RemoteApplyResult(applied: " + std::to_string(applied) + ", conflicts: " + std::to_string(conflicts) +
           ", skipped: " + std::to_string(skipped) + ")";
}

SyncBatchApplier::SyncBatchApplier(ZenPlotDatabase& db, std::shared_ptr<OplogWriter> writer)
    : db_(db), writer_(std::move(writer)), shapes_(db) {}

// ---- applying a batch ----

namespace {

// The held bookkeeping of one step, taken back when it throws.
template <class F> void heldStep(SyncStateBuffer& state, F&& action) {
    state.begin();
    try {
        action();
    } catch (...) {
        state.rollBack();
        throw;
    }
    state.commit();
}

// A savepoint whose held bookkeeping is taken back with it.
template <class F> void savepoint(Database& db, SyncStateBuffer& state, F&& action) {
    heldStep(state, [&] { db.transaction(std::forward<F>(action)); });
}

} // namespace

// What one table holds at the start of a batch, looked up once: a first sync writes into tables
// with nothing in them, where no operation needs to look for its row or its bookkeeping.
struct SyncBatchApplier::BatchTable {
    bool aliases = false;      // any alias stored or written
    bool rows = false;         // any row before the batch
    bool applied = false;      // any applied version stored
    bool fields = false;       // any field stamps stored
    bool logged = false;       // any op-log row of this device
    std::unordered_set<std::string> inserted; // rows the batch inserted into a table that had none
    // The batch's ids that have a row, looked up for the whole batch at once: most operations
    // of a first sync in batches bring rows this device does not have.
    bool prefetched = false;
    std::unordered_set<std::string> present;

    bool mayHold(const std::string& id) const {
        if (prefetched) return present.count(id) > 0 || inserted.count(id) > 0;
        return rows || inserted.count(id) > 0;
    }
};

struct SyncBatchApplier::Batch {
    std::string peerId;
    SyncCursor pendingAfter;
    std::string device;
    SyncStateBuffer* state;
    std::set<std::string> undecided;
    std::map<std::string, BatchTable> tables;
    RemoteApplyResult result;
    std::int64_t inserted = 0;
    bool deadLetters = false; // any refused operation stored or refused in this batch
    std::int64_t lamportCeiling = 0;
};

namespace {

struct ConflictEntry {
    std::string peerId, table, entityId, field;
    std::string localValue, remoteValue;
    std::int64_t localUpdatedAt = 0, remoteUpdatedAt = 0;
    std::string localDevice, remoteDevice;
    std::string id() const { return peerId + "|" + table + "|" + entityId + "|" + field; }
};

void writeConflict(Database& db, const ConflictEntry& e, const std::string& device) {
    const std::string id = e.id();
    auto old = db.selectFirst("SELECT * FROM sync_conflict WHERE id = ?1", {id});
    if (old && asInt(old->at("resolved")) == 0 && asText(old->at("peer_id")) == e.peerId &&
        asText(old->at("entity_table")) == e.table && asText(old->at("entity_id")) == e.entityId &&
        asText(old->at("field_name")) == e.field && asText(old->at("local_value")) == e.localValue &&
        asText(old->at("remote_value")) == e.remoteValue && asInt(old->at("local_updated_at")) == e.localUpdatedAt &&
        asInt(old->at("remote_updated_at")) == e.remoteUpdatedAt &&
        asText(old->at("local_device_id")) == e.localDevice && asText(old->at("remote_device_id")) == e.remoteDevice)
        return;
    const std::int64_t now = nowMillis();
    const std::int64_t createdAt = old ? asInt(old->at("created_at")) : now;
    const std::int64_t rev = old ? asInt(old->at("rev")) + 1 : 1;
    db.execute("INSERT OR REPLACE INTO sync_conflict (id, peer_id, entity_table, entity_id, field_name, local_value, "
               "remote_value, local_updated_at, remote_updated_at, local_device_id, remote_device_id, resolved, "
               "created_at, updated_at, deleted_at, origin_device_id, rev) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, ?12, ?13, NULL, ?14, ?15)",
               {id, e.peerId, e.table, e.entityId, e.field, e.localValue, e.remoteValue, e.localUpdatedAt,
                e.remoteUpdatedAt, e.localDevice, e.remoteDevice, createdAt, now, device, rev});
}

std::optional<Row> selectRow(Database& db, const SyncTableShape& shape, const std::string& id) {
    return db.selectFirst(shape.selectById, {id});
}

// Only the columns an operation reads of its row: the row's stamp and those its payload
// names. A wide row costs for each of its columns.
std::optional<Row> selectForOp(Database& db, const SyncTableShape& shape, const SyncOp& op,
                               const std::string& id) {
    std::vector<std::size_t> columns = shape.stampColumns;
    for (const auto& [name, _] : op.payload.items())
        if (auto c = shape.columnIndex.find(name); c != shape.columnIndex.end() && !shape.columns[c->second].meta) {
            columns.push_back(c->second);
            // The rules a change of it is weighed by read the row's other columns.
            if (c->second < shape.rulesOf.size())
                for (std::size_t r : shape.rulesOf[c->second])
                    columns.insert(columns.end(), shape.rules[r].columns.begin(), shape.rules[r].columns.end());
        }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    auto [text, fresh] = shape.selectSql.try_emplace(std::move(columns));
    if (fresh) {
        std::string names;
        for (std::size_t c : text->first) names += (names.empty() ? "" : ", ") + quoteIdentifier(shape.columns[c].name);
        text->second = "SELECT " + names + " FROM " + quoteIdentifier(shape.table) + " WHERE id = ?1";
    }
    return db.selectFirst(text->second, {id});
}

std::int64_t deletionTime(const SyncOp& op) {
    auto it = op.payload.find("deleted_at");
    if (it != op.payload.end()) {
        if (it->is_number_integer()) return it->get<std::int64_t>();
        if (it->is_string())
            if (auto n = parseInt(it->get<std::string>())) return *n;
    }
    return op.createdAt;
}

// Sets the columns and moves the row's stamp; rev + 1 where the table has it.
void updateRow(Database& db, const SyncTableShape& shape, const std::string& id,
               std::vector<std::pair<std::string, SqlValue>> patch) {
    auto build = [&] {
        std::vector<std::string_view> names;
        for (const auto& [name, _] : patch) names.push_back(name);
        return synced::remotePatchSql(shape.table, names, shape.hasColumn("rev"));
    };
    std::vector<std::size_t> named;
    named.reserve(patch.size());
    bool known = true;
    for (const auto& [name, _] : patch) {
        auto c = shape.columnIndex.find(name);
        known = known && c != shape.columnIndex.end();
        named.push_back(known ? c->second : 0);
    }
    std::string uncached; // an unknown name fails in SQLite, as named
    const std::string* sql = &uncached;
    if (!known) uncached = build();
    else if (auto [text, fresh] = shape.updateSql.try_emplace(std::move(named)); fresh) sql = &(text->second = build());
    else sql = &text->second;
    Params params;
    params.reserve(patch.size() + 1);
    for (auto& [_, value] : patch) params.push_back(std::move(value));
    params.push_back(id);
    db.execute(*sql, params);
}

} // namespace

namespace {

// A large batch dirties more pages than SQLite's 2 MB cache holds, which would write them out
// to the log and read them back inside the transaction; the cache is wider while a peer sends
// full batches, since more follow that read the same pages, and back to its size after the
// batch that is not full, which ends the run. Each batch of a first sync inserts bookkeeping
// all over sync_state's two key indexes: a cache that holds them keeps the next batch from
// reading back the pages the last one wrote.
// Each batch of a run also writes every page it touched to the log again, some 570 pages for
// a batch of a first sync, and each copy of the log back into the file syncs the disk twice:
// with SQLite's 1,000-page log that is nearly every batch, with 8,192 pages every 14th. So the
// log may grow to 128 MB while full batches come (a copy then finds most pages written many
// times over, and takes each once); the run's last batch copies it back at once and gives the
// disk its room back.
// Each operation's savepoint keeps the pages it changes in a statement journal, a temporary
// file once it passes a few pages: over a first sync that is hundreds of MB written and read
// back. While full batches come it stays in memory (a few MB a batch); no crash needs it.
// The log copied back into the file and emptied, waiting for no one: while another connection
// reads, as much as it can and the log stays as long as it is.
void copyLogBack(Database& db) {
    const SqlValue wait = db.selectFirst("PRAGMA busy_timeout")->at(0);
    db.executeScript("PRAGMA busy_timeout = 0;");
    try {
        db.select("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqliteException&) {
    }
    db.executeScript("PRAGMA busy_timeout = " + std::to_string(asInt(wait)) + ";");
}

class BatchStorage {
public:
    static constexpr std::int64_t wideCache = -65536, longLog = 32768;

    BatchStorage(Database& db, bool lastOfRun, std::optional<SyncBatchApplier::HeldStorage>& held,
                 bool& checkpointDue)
        : db_(db), lastOfRun_(lastOfRun), held_(held), checkpointDue_(checkpointDue) {
        if (!held_)
            held_.emplace(SyncBatchApplier::HeldStorage{db_.selectFirst("PRAGMA cache_size")->at(0),
                                                        db_.selectFirst("PRAGMA wal_autocheckpoint")->at(0),
                                                        db_.selectFirst("PRAGMA temp_store")->at(0)});
        db_.executeScript("PRAGMA cache_size = " + std::to_string(wideCache) +
                          "; PRAGMA wal_autocheckpoint = " + std::to_string(longLog) + ";");
        setTempStore("MEMORY");
    }
    ~BatchStorage() {
        if (!lastOfRun_) return;
        try {
            db_.executeScript("PRAGMA cache_size = " + std::to_string(asInt(held_->cacheSize)) +
                              "; PRAGMA wal_autocheckpoint = " + std::to_string(asInt(held_->checkpointInterval)) + ";");
            setTempStore(std::to_string(asInt(held_->tempStore)));
            held_.reset();
            // Inside a run's transaction the log is copied back once that commits.
            if (db_.inTransaction()) checkpointDue_ = true;
            else copyLogBack(db_);
        } catch (...) {
        }
    }
    BatchStorage(const BatchStorage&) = delete;
    BatchStorage& operator=(const BatchStorage&) = delete;

private:
    // Refused while the connection's temporary database is inside a transaction; it then
    // holds as it was, which only costs the journal's writes.
    void setTempStore(const std::string& value) {
        try {
            db_.executeScript("PRAGMA temp_store = " + value + ";");
        } catch (const SqliteException&) {
        }
    }

    Database& db_;
    bool lastOfRun_;
    std::optional<SyncBatchApplier::HeldStorage>& held_;
    bool& checkpointDue_;
};

} // namespace

SyncBatchApplier::BatchTable& SyncBatchApplier::batchTable(Batch& batch, const std::string& name) {
    auto [it, fresh] = batch.tables.try_emplace(name);
    BatchTable& table = it->second;
    if (!fresh) return table;
    // What an earlier batch found is not looked for again: a flag that no longer holds costs
    // only the lookups it allows, which find nothing.
    SeenTable& seen = seen_[name];
    auto stored = [&](bool& known, const std::string& prefix) {
        return known || (known = batch.state->anyKeyWithPrefix(prefix));
    };
    table.aliases = stored(seen.aliases, aliasKey(name, ""));
    table.applied = stored(seen.applied, appliedKey(name, ""));
    table.fields = stored(seen.fields, fieldsKey(name, ""));
    table.rows = seen.rows ||
                 (seen.rows = db_.selectFirst("SELECT 1 FROM " + quoteIdentifier(name) + " LIMIT 1").has_value());
    table.logged = seen.logged ||
                   (seen.logged = db_.selectFirst("SELECT 1 FROM oplog WHERE entity_table = ?1 LIMIT 1", {name})
                                      .has_value());
    if (runGoesOn_) startRunTable(name, table);
    return table;
}

// ---- what a run of full batches wrote ----

namespace {

// Never 0, which marks an empty slot.
std::uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text) | 1; }

// The table a bookkeeping key of applied versions or field stamps is of; empty for others.
std::string_view bookTable(std::string_view key) {
    for (std::string_view root : {std::string_view("sync_applied|"), std::string_view("sync_fields|")})
        if (key.substr(0, root.size()) == root) {
            const std::string_view rest = key.substr(root.size());
            const std::size_t bar = rest.find('|');
            return bar == std::string_view::npos ? std::string_view() : rest.substr(0, bar);
        }
    return {};
}

// More rows than this added by others between two batches: the table is looked up again.
constexpr std::int64_t addedLimit = 1000;

// The rows of the table added since its newest row the last batch left, each passed to
// added; false when that row no longer stands where it was, or too many came.
template <class Newest, class F> bool readAdded(Database& db, const std::string& table, Newest& newest, F&& added) {
    const std::vector<Row> rows = db.select("SELECT rowid, id FROM " + quoteIdentifier(table) +
                                                " WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2",
                                            {newest.rowid, addedLimit + 1});
    std::size_t from = 0;
    if (newest.rowid > 0) {
        const std::string* id = rows.empty() ? nullptr : std::get_if<std::string>(&rows[0].at(1));
        if (!id || asInt(rows[0].at(0)) != newest.rowid || *id != newest.id) return false;
        from = 1;
    }
    if (rows.size() > std::size_t(addedLimit)) return false;
    for (std::size_t i = from; i < rows.size(); ++i) {
        const std::string* id = std::get_if<std::string>(&rows[i].at(1));
        if (!id) return false;
        added(*id);
        newest = {asInt(rows[i].at(0)), *id};
    }
    return true;
}

template <class Newest> void readNewest(Database& db, const std::string& table, Newest& newest) {
    newest = {};
    if (auto row = db.selectFirst("SELECT rowid, id FROM " + quoteIdentifier(table) + " ORDER BY rowid DESC LIMIT 1"))
        if (auto id = std::get_if<std::string>(&row->at(1))) newest = {asInt(row->at(0)), *id};
}

} // namespace

void SyncBatchApplier::HashSet::insert(std::uint64_t hash) {
    if ((size_ + 1) * 10 > slots_.size() * 7) { // filled to 70 %: probes stay short
        std::vector<std::uint64_t> old(std::max<std::size_t>(64, slots_.size() * 2), 0);
        old.swap(slots_);
        size_ = 0;
        for (std::uint64_t h : old)
            if (h) insert(h);
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (hash * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
        if (slots_[i] == hash) return;
        if (!slots_[i]) {
            slots_[i] = hash;
            ++size_;
            return;
        }
    }
}

bool SyncBatchApplier::HashSet::contains(std::uint64_t hash) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (hash * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask) {
        if (slots_[i] == hash) return true;
        if (!slots_[i]) return false;
    }
}

void SyncBatchApplier::startRunTable(const std::string& name, const BatchTable& table) {
    auto [it, fresh] = run_.try_emplace(name);
    if (!fresh) return;
    RunTable& run = it->second;
    run.rowsKnown = !table.rows;
    run.booksKnown = !table.applied && !table.fields;
    if (run.booksKnown && stateNewest_.rowid == 0) readNewest(db_, "sync_state", stateNewest_);
}

void SyncBatchApplier::checkRunTables() {
    bool books = false;
    for (auto& [name, run] : run_) {
        books = books || run.booksKnown;
        if (!run.rowsKnown) continue;
        if (!readAdded(db_, name, run.newest, [&](const std::string& id) { run.rows.insert(hashOf(id)); })) {
            run.rowsKnown = false;
            run.rows.clear();
        }
    }
    if (!books) return;
    const bool held = readAdded(db_, "sync_state", stateNewest_, [&](const std::string& key) {
        const std::string_view table = bookTable(key);
        if (table.empty()) return;
        if (auto it = run_.find(std::string(table)); it != run_.end() && it->second.booksKnown)
            it->second.books.insert(hashOf(key));
    });
    if (held) return;
    for (auto& [_, run] : run_) {
        run.booksKnown = false;
        run.books.clear();
    }
    stateNewest_ = {};
}

void SyncBatchApplier::noteRunBooks(SyncStateBuffer& state) {
    if (run_.empty()) return;
    // Keys come in no order, of a few tables.
    std::string_view last;
    RunTable* run = nullptr;
    state.forEachWritten([&](const std::string& key) {
        const std::string_view table = bookTable(key);
        if (table.empty()) return;
        if (table != last) {
            auto it = run_.find(std::string(table));
            run = it != run_.end() && it->second.booksKnown ? &it->second : nullptr;
            last = table;
        }
        if (run) run->books.insert(hashOf(key));
    });
}

void SyncBatchApplier::markRunTables(const Batch& batch) {
    bool books = false;
    for (auto& [name, run] : run_) {
        books = books || run.booksKnown;
        if (run.rowsKnown && batch.tables.count(name)) readNewest(db_, name, run.newest);
    }
    if (books) readNewest(db_, "sync_state", stateNewest_);
}

void SyncBatchApplier::prefetch(Batch& batch, const std::vector<const SyncOp*>& ops) {
    std::map<std::string, std::vector<const std::string*>> idsOf;
    for (const SyncOp* op : ops) {
        if (!OplogWriter::isSyncedTable(op->entityTable) || op->entityId.empty()) continue;
        idsOf[op->entityTable].push_back(&op->entityId);
    }
    for (auto& [name, ids] : idsOf) {
        BatchTable& table = batchTable(batch, name);
        if (!table.rows) continue;
        if (auto run = run_.find(name); run != run_.end() && run->second.rowsKnown) {
            for (const std::string* id : ids)
                if (run->second.rows.contains(hashOf(*id))) table.present.insert(*id);
            table.prefetched = true;
            continue;
        }
        std::sort(ids.begin(), ids.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        const std::string list = jsonTextList(ids); // in key order, as the bookkeeping below
        if (list.empty()) continue;
        for (const auto& row : db_.select("SELECT id FROM " + quoteIdentifier(name) + " WHERE id IN (SELECT value FROM json_each(?1))",
                                          {list}))
            if (auto id = std::get_if<std::string>(&row.at(0))) table.present.insert(*id);
        table.prefetched = true;
    }
    // Only where the table has bookkeeping stored at all. Every operation reads its applied
    // version; field stamps are read only for a row that is here, and an alias's row reads its
    // own when it comes to it.
    // A key of a table whose bookkeeping the run knows, and not among it, has no stored row:
    // it is neither looked up now nor read later (a first sync has some 100,000 of them).
    auto knownAbsent = [this](std::string_view key) {
        const std::string_view table = bookTable(key);
        if (table.empty()) return false;
        const auto run = run_.find(table);
        return run != run_.end() && run->second.booksKnown && !run->second.books.contains(hashOf(key));
    };
    batch.state->setKnownAbsent(knownAbsent);
    std::vector<std::string> keys;
    for (const SyncOp* op : ops) {
        if (!OplogWriter::isSyncedTable(op->entityTable) || op->entityId.empty()) continue;
        const BatchTable& table = batchTable(batch, op->entityTable);
        auto want = [&](std::string key) {
            if (!knownAbsent(key)) keys.push_back(std::move(key));
        };
        if (table.applied) want(appliedKey(op->entityTable, op->entityId));
        if (table.fields && (!table.prefetched || table.present.count(op->entityId)))
            want(fieldsKey(op->entityTable, op->entityId));
    }
    if (!keys.empty()) batch.state->preload(keys);
}

RemoteApplyResult SyncBatchApplier::apply(const std::vector<SyncOp>& input, const std::string& peerId,
                                          const SyncCursor& pendingAfter, std::int64_t lamportCeiling) {
    if (input.empty()) {
        // A run after full batches that brings nothing ends them all the same.
        if (heldStorage_) BatchStorage(db_, true, heldStorage_, checkpointDue_);
        run_.clear();
        stateNewest_ = {};
        return {};
    }
    std::vector<const SyncOp*> ops;
    ops.reserve(input.size());
    for (const auto& op : input) ops.push_back(&op);
    std::stable_sort(ops.begin(), ops.end(), [](const SyncOp* a, const SyncOp* b) { return compareOpOrder(*a, *b); });
    BatchStorage storage(db_, input.size() < fullBatch, heldStorage_, checkpointDue_);
    runGoesOn_ = input.size() >= fullBatch;
    RemoteApplyResult result = writer_->writeLocal([&] {
        SyncStateBuffer state(db_, localDeviceId());
        Batch batch{peerId, pendingAfter, localDeviceId(), &state, {}, {}, {}, 0};
        batch.lamportCeiling = lamportCeiling;
        batch.deadLetters = state.anyKeyWithPrefix(refusedRoot);
        if (!peerId.empty())
            for (const auto& row : db_.select("SELECT entity_table, entity_id FROM sync_conflict WHERE peer_id = ?1 "
                                              "AND resolved = 0",
                                              {peerId}))
                batch.undecided.insert(asText(row.at(0)) + "|" + asText(row.at(1)));
        checkRunTables();
        prefetch(batch, ops);
        std::int64_t highest = 0;
        for (const SyncOp* op : ops) {
            if (op->lamport <= lamportCeiling) highest = std::max(highest, op->lamport);
            applyOne(batch, *op, false);
        }
        if (batch.inserted > 0 && batch.deadLetters) retryDeadLetters(batch);
        noteRunBooks(state);
        state.flush();
        markRunTables(batch);
        if (highest > 0) writer_->observeLamport(highest);
        return batch.result;
    });
    if (!runGoesOn_) {
        run_.clear();
        stateNewest_ = {};
    }
    return result;
}

// The local row an operation reaches: by the alias its id was matched to, by its id, or by a
// natural key of its payload (which then becomes the id's alias).
SyncBatchApplier::LocalRow SyncBatchApplier::findLocalRow(Batch& batch, BatchTable& table, const SyncTableShape& shape,
                                              const SyncOp& op) {
    std::string localId = op.entityId;
    std::optional<Row> row;
    if (!table.aliases) {
    } else if (auto alias = batch.state->read(aliasKey(op.entityTable, op.entityId))) {
        row = selectRow(db_, shape, *alias);
        if (row) localId = *alias;
    }
    if (!row && table.mayHold(op.entityId)) row = selectForOp(db_, shape, op, op.entityId);
    if (!row && (table.rows || !table.inserted.empty())) {
        for (std::size_t k = 0; k < shape.naturalKeys.size(); ++k) {
            const auto& key = shape.naturalKeys[k];
            Params params;
            bool complete = true;
            for (std::size_t i = 0; i < key.size() && complete; ++i) {
                auto it = op.payload.find(key[i]);
                if (it == op.payload.end() || it->is_null()) complete = false;
                else params.push_back(bindValue(*it));
            }
            if (!complete) continue;
            auto rows = db_.select(shape.selectByKey[k], params);
            if (rows.size() == 2) break;
            if (rows.size() == 1) {
                const std::string id = asText(rows[0].at("id"));
                if (!id.empty()) {
                    row = std::move(rows[0]);
                    localId = id;
                    batch.state->write(aliasKey(op.entityTable, op.entityId), id);
                    table.aliases = true;
                }
                break;
            }
        }
    }
    return {std::move(row), std::move(localId)};
}

// A row this device never had, inserted with the operation's stamp. Returns the required
// columns the operation leaves without a value; nothing is inserted then.
std::vector<std::string> SyncBatchApplier::insertRemoteRow(Batch& batch, BatchTable& table, const SyncTableShape& shape,
                                                     const SyncOp& op, Outcome& out) {
    const FieldStamp remote{op.createdAt, op.deviceId, op.lamport};
    // A row this device never had. Values go by column, in the order named.
    std::vector<SqlValue> values;
    std::vector<std::size_t> at(shape.columns.size(), SIZE_MAX); // column -> values
    std::vector<std::size_t> named;                                // values -> column
    values.reserve(shape.columns.size());
    named.reserve(shape.columns.size());
    auto setAt = [&](std::size_t column, SqlValue v) {
        if (std::size_t& i = at[column]; i != SIZE_MAX) values[i] = std::move(v);
        else {
            i = values.size();
            values.push_back(std::move(v));
            named.push_back(column);
        }
    };
    auto set = [&](const std::string& name, SqlValue v) {
        if (auto c = shape.columnIndex.find(name); c != shape.columnIndex.end()) setAt(c->second, std::move(v));
    };
    for (auto& [name, value] : synced::remoteInsertStamp(op.entityId, {op.createdAt, op.deviceId}))
        set(name, std::move(value));
    if (op.op == "delete") set("deleted_at", deletionTime(op));
    for (const auto& [name, value] : op.payload.items())
        if (auto c = shape.columnIndex.find(name); c != shape.columnIndex.end() && !shape.columns[c->second].meta)
            setAt(c->second, bindValue(value));
    // Only the columns the operation named carry its stamp; the defaults it left
    // out must not beat another device's write of them.
    std::vector<std::size_t> stamped;
    for (std::size_t column : named)
        if (!shape.columns[column].meta) stamped.push_back(column);
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < shape.columns.size(); ++i) {
        const SyncTableColumn& c = shape.columns[i];
        if (at[i] != SIZE_MAX) continue;
        if (c.clientDefault) {
            values.push_back(*c.clientDefault);
            named.push_back(i);
            if (c.name == "deleted_at") stamped.push_back(i);
        }
        else if (c.notNull && !c.defaultValue) missing.push_back(c.name);
    }
    if (!missing.empty()) {
        return missing;
    }
    if (!shape.rules.empty()) {
        std::vector<std::size_t> given;
        for (const auto& [name, _] : op.payload.items())
            if (auto c = shape.columnIndex.find(name); c != shape.columnIndex.end()) given.push_back(c->second);
        checkRules(db_, shape, given, [&](std::size_t column) -> SqlValue {
            if (at[column] != SIZE_MAX) return values[at[column]];
            return shape.columns[column].ruleDefault.value_or(SqlValue());
        });
    }
    auto [text, fresh] = shape.insertSql.try_emplace(std::move(named));
    if (fresh) {
        std::vector<std::string_view> names;
        for (std::size_t column : text->first) names.push_back(shape.columns[column].name);
        text->second = synced::remoteInsertSql(op.entityTable, names);
    }
    if (db_.execute(text->second, values) == 1) {
        const std::string stamp = remote.encode();
        std::string stamps;
        if (isPlainJsonText(stamp) && std::all_of(stamped.begin(), stamped.end(), [&](std::size_t c) {
                return shape.columns[c].plainName;
            })) {
            stamps.reserve(2 + stamped.size() * (stamp.size() + 24));
            stamps += '{';
            for (std::size_t column : stamped) appendPlainMember(stamps, shape.columns[column].name, stamp);
            stamps += '}';
        } else {
            FieldStampList list;
            for (std::size_t column : stamped) list.emplace_back(shape.columns[column].name, stamp);
            stamps = encodeFieldStamps(list);
        }
        batch.state->write(fieldsKey(op.entityTable, op.entityId), std::move(stamps));
        if (!table.rows || table.prefetched) table.inserted.insert(op.entityId);
        if (auto run = run_.find(op.entityTable); run != run_.end() && run->second.rowsKnown)
            run->second.rows.insert(hashOf(op.entityId));
        ++batch.inserted;
        out.applied = 1;
    } else {
        out.skipped = 1;
    }
    return {};
}

// The operation merged into a local row field by field. Returns false when it is refused.
bool SyncBatchApplier::mergeIntoRow(Batch& batch, const BatchTable& table, const SyncTableShape& shape, const SyncOp& op,
                              const LocalRow& local, Outcome& out) {
    const FieldStamp remote{op.createdAt, op.deviceId, op.lamport};
    const std::optional<Row>& row = local.row;
    const std::string& localId = local.id;
    const std::string keyRemote = stateKey("", op.entityTable, op.entityId);
    const std::string keyLocal = stateKey("", op.entityTable, localId);
    FieldStamps fields = loadFieldStamps(db_, *batch.state, op.entityTable, localId, op.entityId, *row,
                                         batch.device, batch.pendingAfter, table.logged, table.fields);
    bool stampsChanged = false;
    auto raiseStamp = [&](const std::string& field) {
        fields.set(field, remote);
        stampsChanged = true;
    };
    std::vector<ConflictEntry> conflicts;
    auto conflict = [&](const std::string& field, const SqlValue& local, const std::string& remoteValue) {
        ++out.conflicts;
        out.conflicted = true;
        // A refused operation retried late must not replace the conflict of the
        // peer's later write of the field, which is what the conflict is weighed by.
        if (const std::string* kept = fields.kept(conflictStampKey(batch.peerId, field)))
            if (auto s = parseStamp(*kept); s && remote < *s) return;
        conflicts.push_back({batch.peerId, op.entityTable, localId, field, encodeValue(jsonOfSql(local)),
                             remoteValue, asInt(row->at("updated_at")), op.createdAt,
                             asText(row->at("origin_device_id")), op.deviceId});
        // The conflict row has no room for the Lamport number that orders two
        // writes of one device in one millisecond.
        fields.set(conflictStampKey(batch.peerId, field), remote);
        stampsChanged = true;
    };
    std::vector<std::pair<std::string, SqlValue>> patch;
    std::int64_t stampTime = op.createdAt;
    if (op.op == "delete") {
        if (!shape.hasColumn("deleted_at")) {
            out.skipped = 1;
            return false;
        }
        const std::int64_t at = deletionTime(op);
        const SqlValue& local = row->at("deleted_at");
        stampTime = at;
        // Only a stored integer is the same deletion.
        const bool same = std::holds_alternative<std::int64_t>(local) && std::get<std::int64_t>(local) == at;
        const FieldMerge merge =
            mergeField(same, fields.of("deleted_at"), remote, fields.pending.count("deleted_at") > 0);
        if (merge.decision == FieldDecision::conflict) conflict("deleted_at", local, std::to_string(at));
        if (merge.decision == FieldDecision::write) patch.emplace_back("deleted_at", at);
        if (merge.stampMoves) raiseStamp("deleted_at");
    } else {
        for (const auto& [name, value] : op.payload.items()) {
            auto c = shape.columnIndex.find(name);
            if (c == shape.columnIndex.end() || shape.columns[c->second].meta) continue;
            const SqlValue& local = c->second < row->size() && row->name(c->second) == name
                                        ? row->at(c->second)
                                        : row->at(name);
            SqlValue incoming = bindValue(value);
            const FieldMerge merge =
                mergeField(local, incoming, fields.of(name), remote, fields.pending.count(name) > 0);
            if (merge.decision == FieldDecision::conflict) conflict(name, local, encodeValue(value));
            if (merge.decision == FieldDecision::write) patch.emplace_back(name, std::move(incoming));
            if (merge.stampMoves) raiseStamp(name);
        }
    }
    if (!patch.empty() && !shape.rules.empty()) {
        std::vector<std::size_t> changed;
        for (const auto& [name, _] : patch) changed.push_back(shape.columnIndex.at(name));
        checkRules(db_, shape, changed, [&](std::size_t column) -> SqlValue {
            const std::string& name = shape.columns[column].name;
            for (const auto& [patched, value] : patch)
                if (patched == name) return value;
            return row->at(name);
        });
    }
    if (!patch.empty()) {
        out.applied = static_cast<std::int64_t>(patch.size());
        for (auto& stamp : synced::remotePatchStamp(asInt(row->at("updated_at")), {stampTime, op.deviceId}))
            patch.push_back(std::move(stamp));
    }
    auto writeAll = [&] {
        for (const auto& c : conflicts) writeConflict(db_, c, batch.device);
        if (!patch.empty()) updateRow(db_, shape, localId, std::move(patch));
    };
    if (conflicts.size() + (patch.empty() ? 0 : 1) > 1) db_.transaction(writeAll);
    else writeAll();
    if (stampsChanged) batch.state->write(fields.key, encodeFieldStamps(fields.remote));
    if (out.conflicted) {
        batch.undecided.insert(keyRemote);
        batch.undecided.insert(keyLocal);
    }
    return true;
}

void SyncBatchApplier::applyOne(Batch& batch, const SyncOp& op, bool retry) {
    Outcome out;
    const bool knownTable = OplogWriter::isSyncedTable(op.entityTable);
    if (!knownTable || op.entityId.empty() || (op.op != "upsert" && op.op != "delete")) {
        ++batch.result.skipped;
        return;
    }
    // Nothing to retry: the operation can never be applied here.
    auto setAside = [&](const std::string& reason) {
        writeConflict(db_,
                      {batch.peerId, op.entityTable, op.entityId, refusedField, reason, encodeSyncJson(op.payload), 0,
                       op.createdAt, "", op.deviceId},
                      batch.device);
    };
    if (op.lamport > batch.lamportCeiling) {
        setAside("Lamport number " + std::to_string(op.lamport) + " is implausible");
        if (!retry) {
            ++batch.result.conflicts;
            ++batch.result.skipped;
        }
        return;
    }
    auto deadLetter = [&](const std::string& field, const std::string& localValue, std::int64_t localTime,
                          const std::string& localDevice, const std::string& remoteValue) {
        writeConflict(db_,
                      {batch.peerId, op.entityTable, op.entityId, field, localValue, remoteValue, localTime,
                       op.createdAt, localDevice, op.deviceId},
                      batch.device);
        // Every refused operation of the row is kept, in order: a change may be refused
        // before its row's insert, and a deletion right after it.
        const std::string key = refusedPrefix(batch.peerId) + op.entityTable + "|" + op.entityId;
        SyncJson letters = readDeadLetters(*batch.state, key);
        const SyncJson mine = op.toJson();
        if (std::find(letters.begin(), letters.end(), mine) == letters.end()) letters.push_back(mine);
        batch.state->write(key, encodeSyncJson(letters));
        batch.deadLetters = true;
    };
    try {
        // A database error takes back this operation only: SQLite takes back a failed
        // statement by itself, so only an operation that writes more than one needs a
        // savepoint (which would copy every page it touches once more).
        heldStep(*batch.state, [&] {
            const SyncTableShape& shape = shapes_.of(op.entityTable);
            checkFits(shape, op);
            BatchTable& table = batchTable(batch, op.entityTable);
            const LocalRow local = findLocalRow(batch, table, shape, op);
            std::string applied = appliedKey(op.entityTable, op.entityId);
            const std::string keyRemote = stateKey("", op.entityTable, op.entityId);
            const std::string keyLocal = stateKey("", op.entityTable, local.id);
            if (!retry && !batch.undecided.count(keyRemote) && !batch.undecided.count(keyLocal)) {
                if (auto seen = table.applied ? batch.state->read(applied) : batch.state->readHeld(applied))
                    if (auto v = parseStamp(*seen); v && v->device == op.deviceId && !(v->time < op.lamport))
                        return;
            }

            if (!local.row) {
                const std::vector<std::string> missing = insertRemoteRow(batch, table, shape, op, out);
                if (!missing.empty()) {
                    deadLetter(missingColumnsField, encodeSyncJson(SyncJson(missing)), 0, "", "null");
                    out = {0, 1, 1, true};
                    return;
                }
            } else if (!mergeIntoRow(batch, table, shape, op, local, out)) {
                return;
            }
            batch.state->write(std::move(applied), std::to_string(op.lamport) + "|" + op.deviceId);
        });
    } catch (const SqliteException& e) {
        if (db_.transactionAborted()) throw;
        if (retry) throw;
        deadLetter(applyFailedField, e.sqliteMessage(), 0, "", encodeSyncJson(op.payload));
        out = {0, 1, 1, true};
    } catch (const SyncRefusal& refusal) {
        setAside(refusal.reason);
        out = {0, 1, 1, false};
    }
    if (out.conflicted) {
        SyncCursor before = op.deviceId.empty() ? SyncCursor{std::max<std::int64_t>(op.lamport - 1, 0), ""}
                                                : SyncCursor{op.lamport, ""};
        if (!batch.result.heldCursor || isBefore(before, *batch.result.heldCursor)) batch.result.heldCursor = before;
    }
    if (retry) {
        if (out.deadLetter) throw StillRefused{};
        batch.result.applied += out.applied;
        return;
    }
    batch.result.applied += out.applied;
    batch.result.conflicts += out.conflicts;
    batch.result.skipped += out.skipped;
}

void SyncBatchApplier::retryDeadLetters(Batch& batch) {
    // Dead letters of any peer, most refused for a row that was not here yet; each pass may
    // insert what the next needs.
    const std::string& prefix = refusedRoot;
    for (int pass = 0; pass < 8; ++pass) {
        const std::int64_t before = batch.inserted;
        for (const std::string& key : batch.state->keysWithPrefix(prefix)) {
            const std::string peer = key.substr(prefix.size(), key.find('|', prefix.size()) - prefix.size());
            SyncJson left = SyncJson::array();
            SyncOp op;
            for (const auto& letter : readDeadLetters(*batch.state, key)) {
                try {
                    op = SyncOp::fromJson(letter);
                } catch (const std::exception&) {
                    continue;
                }
                Batch own{peer, batch.pendingAfter, batch.device, batch.state, {}, {}, {}, 0};
                own.lamportCeiling = batch.lamportCeiling;
                try {
                    savepoint(db_, *batch.state, [&] { applyOne(own, op, true); });
                } catch (const SqliteException&) {
                    if (db_.transactionAborted()) throw;
                    left.push_back(letter);
                    continue;
                } catch (const StillRefused&) {
                    left.push_back(letter);
                    continue;
                }
                batch.inserted += own.inserted;
                batch.result.applied += own.result.applied;
            }
            if (!left.empty()) {
                batch.state->write(key, encodeSyncJson(left));
                continue;
            }
            batch.state->drop(key);
            const std::string conflictBase = peer + "|" + op.entityTable + "|" + op.entityId + "|";
            db_.execute("DELETE FROM sync_conflict WHERE id IN (?1, ?2)",
                        {conflictBase + missingColumnsField, conflictBase + applyFailedField});
        }
        if (batch.inserted == before) break;
    }
}

void SyncBatchApplier::reweighConflicts(const std::string& peerId, const SyncCursor& pendingAfter) {
    if (peerId.empty()) return;
    writer_->writeLocal([&] {
        const std::string device = localDeviceId();
        SyncStateBuffer state(db_, device);
        for (const auto& c : db_.select("SELECT entity_table, entity_id, field_name, remote_value, remote_updated_at, "
                                        "remote_device_id FROM sync_conflict WHERE peer_id = ?1 AND resolved = 0 "
                                        "ORDER BY created_at ASC, id ASC",
                                        {peerId})) {
            const std::string table = asText(c.at(0)), id = asText(c.at(1)), field = asText(c.at(2));
            if (!OplogWriter::isSyncedTable(table) || field.rfind("__", 0) == 0) continue;
            const SyncTableShape& shape = shapes_.of(table);
            if (isSyncMetaColumn(field) || !shape.hasColumn(field)) continue;
            auto row = selectRow(db_, shape, id);
            if (!row) continue;
            SyncJson value;
            try {
                value = parseSyncJson(asText(c.at(3)));
            } catch (const SyncJsonFormatError&) {
                continue;
            }
            FieldStamp remote{asInt(c.at(4)), asText(c.at(5))};
            FieldStamps fields = loadFieldStamps(db_, state, table, id, "", *row, device, pendingAfter);
            if (fields.pending.count(field)) continue;
            if (const std::string* kept = fields.kept(conflictStampKey(peerId, field)))
                if (auto s = parseStamp(*kept); s && s->time == remote.time && s->device == remote.device)
                    remote = *s;
            if (!(fields.of(field) < remote)) continue;
            const SqlValue incoming = bindValue(value);
            if (!synced::sameValue(row->at(field), incoming)) {
                ColumnValues patch{{field, incoming}};
                for (auto& stamp : synced::remotePatchStamp(asInt(row->at("updated_at")), {remote.time, remote.device}))
                    patch.push_back(std::move(stamp));
                updateRow(db_, shape, id, std::move(patch));
            }
            fields.set(field, remote);
            state.write(fields.key, encodeFieldStamps(fields.remote));
        }
        state.flush();
    });
}

void SyncBatchApplier::checkpointIfDue() {
    if (!checkpointDue_ || db_.inTransaction()) return;
    checkpointDue_ = false;
    try {
        copyLogBack(db_);
    } catch (const SqliteException&) {
    }
}

} // namespace zp
