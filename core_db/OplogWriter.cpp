/*
 * Records changes to synced tables as oplog rows for other devices to order and apply. Upserts and
 * deletes both check the table name and then go through one append, which takes the device id and
 * the next Lamport number from the sync state table. No transaction is opened here, so tying a
 * record to the data change it describes is up to the caller.
 */
#include "core_db/OplogWriter.h"

#include "core_domain/Clock.h"
#include "core_domain/Errors.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zp {

namespace {

// Each remainder goes in front of the digits found so far: 71 gives "z" (35), then "1", so "1z".
// The do-while makes 0 come out as "0" and not as empty text.
std::string base36(std::uint64_t v) {
    static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[v % 36]);
        v /= 36;
    } while (v);
    return out;
}

// Accepts a value only if the whole text is a number in range: "+7" gives 7, while "12x", empty
// text and an overflowing number give nothing. The plus is removed by hand because from_chars does
// not take one.
std::optional<std::int64_t> parseDecimal(const std::string& text) {
    std::string_view s = text;
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // "+-4" is no number.
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

OplogWriter::OplogWriter(ZenPlotDatabase& db, std::optional<std::string> deviceId)
    : db_(db), fixedDeviceId_(std::move(deviceId)) {
    // An empty id counts as none given, so the stored or generated one is used.
    if (fixedDeviceId_ && fixedDeviceId_->empty()) fixedDeviceId_.reset();
}

const std::vector<std::string>& OplogWriter::syncedTables() {
    static const std::vector<std::string> tables = {
        "settings", "day_log", "plan_item", "todo", "habit", "habit_checkin", "project", "project_milestone",
        "project_increment", "reminder", "recurring_task", "recurring_occurrence", "goal", "goal_link",
        "festival_pref", "contact_event"};
    return tables;
}

bool OplogWriter::isSyncedTable(std::string_view table) {
    const auto& t = syncedTables();
    return std::find(t.begin(), t.end(), table) != t.end();
}

void OplogWriter::assertSyncedTable(const std::string& table) {
    if (isSyncedTable(table)) return;
    std::string list;
    for (const auto& t : syncedTables()) list += (list.empty() ? "" : ", ") + t;
    throw InvalidArgumentError::withMessage("表 \"" + table + "\" 不参与同步，不得写入 oplog。可同步的表：" + list);
}

std::int64_t OplogWriter::recordUpsert(const std::string& table, const std::string& entityId,
                                       const ChangedFields& fields) {
    assertSyncedTable(table);
    // A null value becomes an empty object, so the stored payload reads {} and not null.
    return append(table, entityId, "upsert", fields.is_null() ? ChangedFields::object() : fields);
}

std::int64_t OplogWriter::recordDelete(const std::string& table, const std::string& entityId,
                                       std::optional<std::int64_t> deletedAt) {
    assertSyncedTable(table);
    ChangedFields payload = ChangedFields::object();
    payload["deleted_at"] = deletedAt ? *deletedAt : nowMillis();
    return append(table, entityId, "delete", payload);
}

std::int64_t OplogWriter::append(const std::string& table, const std::string& entityId, const char* op,
                                 const ChangedFields& payload) {
    std::string deviceId = resolveDeviceId();
    std::int64_t lamport = nextLamport();
    std::int64_t now = nowMillis();
    // The counter has already moved when this throws. Unless the caller's transaction rolls back,
    // one number is skipped, but none is used twice.
    std::string json = payload.dump(); // compact, keys in insertion order; throws on invalid UTF-8
    return db_.oplog().insert(OplogCompanion::insert({
        .entityTable = table,
        .entityId = entityId,
        .op = std::string(op),
        .payload = json,
        .lamport = lamport,
        .deviceId = deviceId,
        .createdAt = now,
    }));
}

// A fixed id wins over the stored one, and the stored one over a new id made from the clock. The
// new id is saved at once so that later calls return the same value; a row with an empty value is
// treated as having none.
std::string OplogWriter::resolveDeviceId() {
    if (fixedDeviceId_) return *fixedDeviceId_;
    auto row = db_.syncState().selectSingle({"key = ?", {std::string("device_id")}});
    if (row && !row->value.empty()) return row->value;

    std::int64_t micros = nowMicros();
    std::string id = "dev-" + base36(static_cast<std::uint64_t>(micros));
    std::int64_t now = nowMillis();
    db_.syncState().insertOnConflictUpdate(SyncStateCompanion::insert({
        .id = std::string("device_id"),
        .key = std::string("device_id"),
        .value = id,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = id,
    }));
    return id;
}

// Also hands back the row it read, which storeLamport needs to choose between insert and update. A
// missing or unreadable value counts as 0.
std::int64_t OplogWriter::storedLamport(std::optional<SyncStateData>& row) {
    row = db_.syncState().selectSingle({"key = ?", {std::string("lamport")}});
    if (!row) return 0;
    return parseDecimal(row->value).value_or(0);
}

// `row` must come from a storedLamport call just before, since the new rev is counted up from the
// one it holds.
void OplogWriter::storeLamport(const std::optional<SyncStateData>& row, std::int64_t value) {
    std::int64_t now = nowMillis();
    if (!row) {
        std::string device = fixedDeviceId_ ? *fixedDeviceId_ : resolveDeviceId();
        db_.syncState().insert(SyncStateCompanion::insert({
            .id = std::string("lamport"),
            .key = std::string("lamport"),
            .value = std::to_string(value),
            .createdAt = now,
            .updatedAt = now,
            .originDeviceId = device,
        }));
        return;
    }
    SyncStateCompanion change;
    change.value = std::to_string(value);
    change.updatedAt = now;
    change.rev = row->rev + 1;
    db_.syncState().updateById(change, row->id);
}

std::int64_t OplogWriter::nextLamport() {
    std::optional<SyncStateData> row;
    const std::int64_t current = storedLamport(row);
    // Wrapping round would order every later change before all earlier ones.
    if (current == std::numeric_limits<std::int64_t>::max())
        throw StateError("Lamport 计数已到上限，无法再记录更改");
    const std::int64_t next = current + 1;
    storeLamport(row, next);
    return next;
}

std::int64_t OplogWriter::currentLamport() {
    std::optional<SyncStateData> row;
    return storedLamport(row);
}

// Only ever raises the counter. With 5 stored, seeing 9 stores 9 and the next record gets 10;
// seeing 3 changes nothing.
void OplogWriter::observeLamport(std::int64_t seen) {
    std::optional<SyncStateData> row;
    if (storedLamport(row) < seen) storeLamport(row, seen);
}

} // namespace zp
