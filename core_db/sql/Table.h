#pragma once

#include "core_db/sql/Database.h"
#include "core_db/sql/TableSchema.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

// The present values of an insert/update record in column order; nullopt = absent.
using Slots = std::vector<std::optional<SqlValue>>;
using ColumnValues = std::vector<std::pair<std::string, SqlValue>>;

struct Query {
    std::string where;   // SQL condition with ? placeholders; empty: every row
    Params params;
    std::string orderBy; // SQL ordering terms; empty: none
    std::optional<std::int64_t> limit;
};

enum class InsertMode { Insert, InsertOrIgnore, UpdateOnConflict };

// What every table class knows, whatever its row type.
class TableBase {
public:
    TableBase(Database& db, const TableSchema& schema, std::string alias)
        : db_(db), schema_(schema), alias_(std::move(alias)) {}
    virtual ~TableBase() = default;

    const std::string& actualTableName() const { return schema_.name; }
    const std::string& aliasedName() const { return alias_.empty() ? schema_.name : alias_; }
    const std::vector<ColumnSchema>& columns() const { return schema_.columns; }
    std::vector<const ColumnSchema*> primaryKey() const { return {schema_.column("id")}; }
    const std::vector<std::string>& customConstraints() const { return schema_.constraints; }
    const TableSchema& schema() const { return schema_; }
    std::string createTableStatement() const { return schema_.createSql(); }

    // Throws InvalidDataException naming each refused field; nothing has run yet.
    void validateSlots(const Slots& slots, const std::string& recordText, bool isInserting) const;

    int deleteWhere(std::string_view where, const Params& params = {});
    std::int64_t count(std::string_view where = {}, const Params& params = {}) const;

protected:
    std::int64_t insertSlots(Slots slots, const std::string& recordText, InsertMode mode);
    int updateSlots(const Slots& slots, const std::string& recordText, std::string_view where, const Params& params);
    std::vector<Row> selectRows(const Query& q) const;
    std::string selectSql(const Query& q) const;

    Database& db_;
    const TableSchema& schema_;
    std::string alias_;
};

// Typed operations over one table: D is the row record, C the insert/update record.
template <class D, class C> class Table : public TableBase {
public:
    using Data = D;
    using Companion = C;
    using TableBase::TableBase;

    // A value the row record cannot hold fails the read, naming the table and the column.
    D map(const Row& row, std::string_view tablePrefix = {}) const {
        try {
            return D::fromRow(row, tablePrefix);
        } catch (const ZenPlotException& e) {
            throw ZenPlotException("cannot read a row of " + actualTableName() + ": " + e.what());
        }
    }
    void validateIntegrity(const C& record, bool isInserting) const {
        validateSlots(record.slots(), record.toString(), isInserting);
    }

    std::int64_t insert(const C& record, InsertMode mode = InsertMode::Insert) {
        return insertSlots(record.slots(), record.toString(), mode);
    }
    std::int64_t insertOnConflictUpdate(const C& record) { return insert(record, InsertMode::UpdateOnConflict); }
    int update(const C& record, std::string_view where, const Params& params) {
        return updateSlots(record.slots(), record.toString(), where, params);
    }
    int updateById(const C& record, const SqlValue& id) { return update(record, "id = ?", {id}); }

    std::vector<D> select(const Query& q = {}) const {
        std::vector<D> out;
        for (const auto& row : selectRows(q)) out.push_back(map(row));
        return out;
    }
    // Fails when more than one row matches.
    std::optional<D> selectSingle(const Query& q) const {
        auto rows = selectRows(q);
        if (rows.size() > 1) throw StateError("expected at most one row in " + actualTableName());
        if (rows.empty()) return std::nullopt;
        return map(rows.front());
    }
    std::optional<D> findById(const SqlValue& id) const { return selectSingle({"id = ?", {id}}); }

    [[nodiscard]] WatchHandle watch(Query q, std::function<void(const std::vector<D>&)> onRows) const {
        return db_.watch(selectSql(q), q.params, {actualTableName()},
                         [this, onRows = std::move(onRows)](const std::vector<Row>& rows) {
                             std::vector<D> out;
                             for (const auto& row : rows) out.push_back(map(row));
                             onRows(out);
                         });
    }
};

} // namespace zp
