#pragma once

#include "core_db/sql/SqlValue.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

enum class SqlType { TEXT, INTEGER, REAL, BLOB };
const char* sqlTypeName(SqlType t);

// One column as declared once per table: it drives CREATE TABLE, reading and validation.
struct ColumnSchema {
    std::string sqlName;
    std::string fieldName;
    SqlType type = SqlType::TEXT;
    bool nullable = false;
    bool requiredOnInsert = false;
    std::optional<std::string> sqlDefault; // SQL literal, e.g. "''" or "1"
    std::optional<std::string> customSql;  // replaces the NULL/NOT NULL and DEFAULT part
    std::string inlineSql;                 // REFERENCES ... or PRIMARY KEY AUTOINCREMENT
    std::optional<SqlValue> clientDefault; // filled in by the table layer on insert
    bool autoIncrement = false;

    static ColumnSchema make(std::string sql, std::string field, SqlType type, bool nullable, bool required) {
        ColumnSchema c;
        c.sqlName = std::move(sql);
        c.fieldName = std::move(field);
        c.type = type;
        c.nullable = nullable;
        c.requiredOnInsert = required;
        return c;
    }
    ColumnSchema withDefault(std::string literal) && {
        sqlDefault = std::move(literal);
        return std::move(*this);
    }
    ColumnSchema withCustomSql(std::string sql) && {
        customSql = std::move(sql);
        return std::move(*this);
    }
    ColumnSchema withInline(std::string sql) && {
        inlineSql = std::move(sql);
        return std::move(*this);
    }
    ColumnSchema withClientDefault(SqlValue v) && {
        clientDefault = std::move(v);
        return std::move(*this);
    }
    ColumnSchema autoIncrementKey() && {
        autoIncrement = true;
        inlineSql = "PRIMARY KEY AUTOINCREMENT";
        return std::move(*this);
    }
    // Whether a value of any kind fills the column when an insert leaves it out.
    bool hasAnyDefault() const { return sqlDefault || clientDefault || autoIncrement || (customSql && customSql->find("DEFAULT") != std::string::npos); }

    std::string definitionSql() const;
};

struct TableSchema {
    std::string name;
    std::vector<ColumnSchema> columns;
    std::vector<std::string> constraints; // complete "CONSTRAINT ..." clauses

    const ColumnSchema* column(std::string_view sqlName) const;
    std::string createSql() const;
};

struct IndexSchema {
    std::string name;
    std::string sql; // the complete "CREATE INDEX ..." statement
};

std::string quoteIdentifier(std::string_view name);

} // namespace zp
