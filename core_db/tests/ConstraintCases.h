#pragma once

#include "core_db/sql/SqliteException.h"
#include "core_db/sql/Table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zp::test {

// One insert attempt: a valid row changed by `change`; refused when `refusedBy` is set,
// with that text (a constraint name or SQLite's kind of failure) in SQLite's message.
template <class C> struct ConstraintCase {
    std::string what;
    std::function<void(C&)> change;
    std::string refusedBy;
};

// Runs the cases in order, so a later case may collide with a row an earlier one stored.
// A refused insert must leave every stored row as it was.
template <class T>
void runConstraintCases(T& table, const std::function<typename T::Companion(int)>& validRow,
                        const std::vector<ConstraintCase<typename T::Companion>>& cases) {
    Query byId;
    byId.orderBy = "id";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto record = validRow(static_cast<int>(i));
        c.change(record);
        auto before = table.select(byId);
        if (c.refusedBy.empty()) {
            EXPECT_NO_THROW(table.insert(record));
            EXPECT_EQ(table.count(), static_cast<std::int64_t>(before.size()) + 1);
            continue;
        }
        try {
            table.insert(record);
            ADD_FAILURE() << "insert was accepted";
        } catch (const SqliteException& e) {
            EXPECT_THAT(e.sqliteMessage(), ::testing::HasSubstr(c.refusedBy));
        }
        EXPECT_EQ(table.select(byId), before);
    }
}

// A column must be given on insert exactly when it is NOT NULL with no default of any kind.
inline void expectRequiredFlagsFollowDefaults(const TableSchema& schema) {
    for (const auto& col : schema.columns) {
        EXPECT_EQ(col.requiredOnInsert, !col.nullable && !col.hasAnyDefault()) << schema.name << "." << col.sqlName;
    }
    ASSERT_FALSE(schema.columns.empty());
    EXPECT_EQ(schema.columns.front().sqlName, "id") << schema.name;
    EXPECT_TRUE(schema.columns.front().requiredOnInsert) << schema.name;
}

// Each index exists on its table with exactly its stated statement.
inline void expectIndicesOn(Database& db, const std::vector<std::pair<const IndexSchema*, std::string>>& expected) {
    for (const auto& [index, table] : expected) {
        auto row = db.selectFirst("SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index' AND name = ?",
                                  {index->name});
        ASSERT_TRUE(row.has_value()) << index->name;
        EXPECT_EQ(row->text("tbl_name"), table) << index->name;
        EXPECT_EQ(row->text("sql"), index->sql);
    }
}

// Lines of a refusal that report a missing column, as field names.
inline std::vector<std::string> missingFields(const std::string& message) {
    const std::string tail = ": 缺少必填列";
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find('\n', start);
        std::string line = message.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            out.push_back(line.substr(0, line.size() - tail.size()));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

} // namespace zp::test
