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
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        auto record = validRow(static_cast<int>(i));
        c.change(record);
        auto before = table.select({.orderBy = "id"});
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
        EXPECT_EQ(table.select({.orderBy = "id"}), before);
    }
}

// A column must be given on insert exactly when it is NOT NULL with no default of any kind.
inline void expectRequiredFlagsFollowDefaults(const TableSpec& spec) {
    for (const auto& col : spec.columns) {
        EXPECT_EQ(col.requiredOnInsert, !col.nullable && !col.hasAnyDefault()) << spec.name << "." << col.sqlName;
    }
    ASSERT_FALSE(spec.columns.empty());
    EXPECT_EQ(spec.columns.front().sqlName, "id") << spec.name;
    EXPECT_TRUE(spec.columns.front().requiredOnInsert) << spec.name;
}

} // namespace zp::test
