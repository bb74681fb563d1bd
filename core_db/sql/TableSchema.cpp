/*
 * Renders declared table schemas as the SQL that creates them, with each column producing its own
 * definition and the table joining these with its key and constraints.
 */
#include "core_db/sql/TableSchema.h"

namespace zp {

const char* sqlTypeName(SqlType t) {
    switch (t) {
    case SqlType::TEXT: return "TEXT";
    case SqlType::INTEGER: return "INTEGER";
    case SqlType::REAL: return "REAL";
    case SqlType::BLOB: return "BLOB";
    }
    return "TEXT";
}

// Doubles embedded quotes as SQL requires: a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string ColumnSchema::definitionSql() const {
    std::string out = quoteIdentifier(sqlName) + " " + sqlTypeName(type);
    // Custom SQL replaces nullability and default together, so it must state both itself.
    // Otherwise a column may read: "enabled" INTEGER NOT NULL DEFAULT 1.
    if (customSql) {
        out += " " + *customSql;
    } else {
        out += nullable ? " NULL" : " NOT NULL";
        if (sqlDefault) out += " DEFAULT " + *sqlDefault;
    }
    if (!inlineSql.empty()) out += " " + inlineSql;
    return out;
}

// The pointer refers into the columns vector and is null when no name matches exactly.
const ColumnSchema* TableSchema::column(std::string_view sqlName) const {
    for (const auto& c : columns)
        if (c.sqlName == sqlName) return &c;
    return nullptr;
}

std::string TableSchema::createSql() const {
    std::string out = "CREATE TABLE IF NOT EXISTS " + quoteIdentifier(name) + " (";
    bool autoKey = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) out += ", ";
        out += columns[i].definitionSql();
        autoKey = autoKey || columns[i].autoIncrement;
    }
    // An auto-increment column already declares the key inline, and SQLite rejects a second one.
    if (!autoKey) out += ", PRIMARY KEY (" + quoteIdentifier("id") + ")";
    for (const auto& c : constraints) out += ", " + c;
    return out + ");";
}

} // namespace zp
