#pragma once

// What the sync apply knows of one synced table: its columns as declared, its natural keys,
// its CHECK rules and the statement texts built for it; and the checks an operation's values
// pass before anything is written.

#include "core_db/ZenPlotDatabase.h"
#include "core_sync/SyncRecords.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zp {

struct SyncTableColumn {
    std::string name;
    bool notNull = false;
    std::optional<std::string> defaultValue;
    std::optional<SqlValue> clientDefault;
    bool meta = false; // never taken from a payload
    bool plainName = true; // written into JSON text as it is
    std::optional<SqlType> type; // as the table is declared; none: not declared
    bool nullable = true;
    std::optional<SqlValue> ruleDefault; // what an insert that leaves it out holds, for the rules
};

// A CHECK rule of the declared table, with the columns it names.
struct SyncTableRule {
    std::string name;
    std::string expression;
    std::vector<std::size_t> columns;
};

struct SyncTableShape {
    std::string table;
    std::vector<SyncTableColumn> columns;
    std::vector<std::vector<std::string>> naturalKeys;
    std::unordered_map<std::string, std::size_t> columnIndex; // into columns
    std::string selectById;
    std::vector<std::string> selectByKey; // per natural key
    std::vector<std::size_t> stampColumns; // created_at, updated_at, origin_device_id, deleted_at
    std::vector<SyncTableRule> rules;
    std::vector<std::vector<std::size_t>> rulesOf; // column -> rules naming it
    // Statement texts by the columns they name, in order, each built once.
    mutable std::map<std::vector<std::size_t>, std::string> insertSql, updateSql, selectSql, ruleSql;
    bool hasColumn(const std::string& name) const { return columnIndex.count(name) > 0; }
};

// An operation that can never be applied here, with the reason; it is counted and set aside.
struct SyncRefusal {
    std::string reason;
};

// Never taken from a payload, never part of a natural key; deleted_at is a field like others.
bool isSyncMetaColumn(const std::string& column);

// The shapes of the tables an engine has met, each read once: only the file's tables change
// them, and those only in a migration.
class SyncTableShapes {
public:
    explicit SyncTableShapes(ZenPlotDatabase& db) : db_(db) {}
    const SyncTableShape& of(const std::string& table);

private:
    ZenPlotDatabase& db_;
    std::map<std::string, SyncTableShape> shapes_;
};

// Throws SyncRefusal when a payload value is one the typed reads of the table could not read
// back (a text in an integer column, a null in a required one).
void checkFits(const SyncTableShape& shape, const SyncOp& op);
// Weighs the rules that name a touched column against the row as it would be written, the
// way SQLite would; throws SyncRefusal naming the first rule that comes out as 0.
void checkRules(Database& db, const SyncTableShape& shape, const std::vector<std::size_t>& touched,
                const std::function<SqlValue(std::size_t)>& valueOf);

} // namespace zp
