#include "core_data/repositories/SyncedWrites.h"
#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

// The engine takes the synced tables' shapes from their declarations, not from the file: the
// file must hold exactly what is declared (an upgraded file holds what a fresh one does).
TEST(SyncTableShape, EverySyncedTableIsInTheFileAsDeclared) {
    test::TempDir dir;
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    for (const auto& table : OplogWriter::syncedTables()) {
        SCOPED_TRACE(table);
        const TableBase* declared = db->tableNamed(table);
        ASSERT_NE(declared, nullptr);
        std::vector<std::string> inFile, asDeclared;
        for (const auto& row : db->select("PRAGMA table_info(" + quoteIdentifier(table) + ")")) {
            const SqlValue& d = row.at("dflt_value");
            inFile.push_back(row.text("name") + (row.integer("notnull") ? " not null" : "") +
                             (std::holds_alternative<std::string>(d) ? " default " + std::get<std::string>(d) : ""));
        }
        for (const ColumnSchema& c : declared->schema().columns) {
            const auto d = synced::declaredDefaultSql(c);
            asDeclared.push_back(c.sqlName + (c.nullable ? "" : " not null") + (d ? " default " + *d : ""));
        }
        EXPECT_EQ(inFile, asDeclared);
    }
}

} // namespace
} // namespace zp
