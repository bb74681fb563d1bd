/*
 * Builds and runs the SQL shared by the typed tables, working from slots that line up by index
 * with the schema's columns. Writes are validated first, then assembled from the present slots
 * only, with values bound through placeholders and identifiers quoted. Where and order texts are
 * spliced in as given, so they must be valid SQL with their values passed as parameters.
 */
#include "core_db/sql/Table.h"

#include "core_db/sql/SqliteException.h"

namespace zp {

void TableBase::validateSlots(const Slots& slots, const std::string& recordText, bool isInserting) const {
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < schema_.columns.size(); ++i) {
        const ColumnSchema& col = schema_.columns[i];
        // A record with fewer slots than the schema has columns counts the missing tail as absent.
        // Absent differs from a present NULL: the first matters only on insert, the second is
        // refused in a non-nullable column either way.
        const std::optional<SqlValue>& slot = i < slots.size() ? slots[i] : std::nullopt;
        if (slot) {
            if (isNull(*slot) && !col.nullable) problems.push_back(col.fieldName + ": 不能为 null（该列不可为空）");
        } else if (isInserting && col.requiredOnInsert) {
            problems.push_back(col.fieldName + ": 缺少必填列");
        }
    }
    // Problems are gathered over all columns before throwing, so one exception lists them
    // together.
    if (problems.empty()) return;
    std::string text = "InvalidDataException: 无法写入 " + recordText + ":";
    for (const auto& p : problems) text += "\n" + p;
    throw InvalidDataException(text);
}

std::int64_t TableBase::insertSlots(Slots slots, const std::string& recordText, InsertMode mode) {
    // Runs before client defaults are filled in, so such a default does not satisfy a required
    // column.
    validateSlots(slots, recordText, true);
    // Gives each column a slot, so the loop can index by column and fill defaults past the
    // record's end.
    slots.resize(schema_.columns.size());
    std::string names, marks, updates;
    Params params;
    for (std::size_t i = 0; i < schema_.columns.size(); ++i) {
        const ColumnSchema& col = schema_.columns[i];
        if (!slots[i] && col.clientDefault) slots[i] = col.clientDefault;
        // Leaving the column out of the statement lets SQLite apply its own DEFAULT; binding NULL
        // would override it.
        if (!slots[i]) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoteIdentifier(col.sqlName);
        marks += "?";
        params.push_back(*slots[i]);
        // The id is the conflict key, so it is not reassigned. With id and key present the upsert
        // ends in: DO UPDATE SET "key" = excluded."key".
        if (col.sqlName != "id") {
            if (!updates.empty()) updates += ", ";
            updates += quoteIdentifier(col.sqlName) + " = excluded." + quoteIdentifier(col.sqlName);
        }
    }
    std::string sql = mode == InsertMode::InsertOrIgnore ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
    sql += quoteIdentifier(schema_.name);
    // SQLite has no empty column list, so an insert without values needs this form, which takes no
    // conflict clause either.
    sql += names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")";
    // Only a clash on id turns into an update; a clash on another unique key still fails.
    if (mode == InsertMode::UpdateOnConflict && !names.empty())
        sql += " ON CONFLICT (" + quoteIdentifier("id") + ") DO " + (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
    db_.execute(sql, params);
    return db_.lastInsertRowId();
}

int TableBase::updateSlots(const Slots& slots, const std::string& recordText, std::string_view where,
                           const Params& params) {
    validateSlots(slots, recordText, false);
    std::string sets;
    Params all;
    for (std::size_t i = 0; i < schema_.columns.size() && i < slots.size(); ++i) {
        if (!slots[i]) continue;
        if (!sets.empty()) sets += ", ";
        sets += quoteIdentifier(schema_.columns[i].sqlName) + " = ?";
        all.push_back(*slots[i]);
    }
    // With nothing to set, an UPDATE would be malformed, so no SQL runs and no rows count as
    // changed.
    if (sets.empty()) return 0;
    std::string sql = "UPDATE " + quoteIdentifier(schema_.name) + " SET " + sets;
    if (!where.empty()) sql += " WHERE " + std::string(where);
    // Placeholders bind by position: SET values first, then those of the condition.
    all.insert(all.end(), params.begin(), params.end());
    return db_.execute(sql, all);
}

// An empty condition deletes all rows of the table.
int TableBase::deleteWhere(std::string_view where, const Params& params) {
    std::string sql = "DELETE FROM " + quoteIdentifier(schema_.name);
    if (!where.empty()) sql += " WHERE " + std::string(where);
    // A delete of every row may skip the update hook, so say it ourselves.
    db_.markChanged(schema_.name);
    return db_.execute(sql, params);
}

std::string TableBase::selectSql(const Query& q) const {
    std::string sql = "SELECT * FROM " + quoteIdentifier(schema_.name);
    if (!alias_.empty()) sql += " AS " + quoteIdentifier(alias_);
    if (!q.where.empty()) sql += " WHERE " + q.where;
    if (!q.orderBy.empty()) sql += " ORDER BY " + q.orderBy;
    // Tests presence, not value, so a limit of 0 yields no rows.
    if (q.limit) sql += " LIMIT " + std::to_string(*q.limit);
    return sql;
}

std::vector<Row> TableBase::selectRows(const Query& q) const { return db_.select(selectSql(q), q.params); }

std::int64_t TableBase::count(std::string_view where, const Params& params) const {
    std::string sql = "SELECT COUNT(*) AS n FROM " + quoteIdentifier(schema_.name);
    if (!where.empty()) sql += " WHERE " + std::string(where);
    // An aggregate without GROUP BY returns one row even for an empty table, so front() has a row
    // to read.
    return db_.select(sql, params).front().integer("n");
}

} // namespace zp
