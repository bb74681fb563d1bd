/*
 * Checks that the list of tables and indices the program declares agrees with what a new database
 * file really contains, and that watchers are woken through foreign keys. Position matters
 * throughout: tables come before indices, and the file is compared with the list entry by entry.
 */
#include "core_db/ZenPlotDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace zp;

TEST(Registry, HoldsEveryTableThenEveryIndexInOrder) {
    test::TempDir dir;
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    auto tables = db->allTables();
    ASSERT_EQ(tables.size(), 27u);
    EXPECT_EQ(tables.front()->actualTableName(), "settings");
    EXPECT_EQ(tables.back()->actualTableName(), "contact_event");
    // A second call has to return the same pointers in the same order, not new table objects.
    EXPECT_EQ(db->allTables(), tables);
    auto entities = db->allSchemaEntities();
    ASSERT_EQ(entities.size(), 78u + 7u); // and our own pool-order, due-order, open-rows, live done, open-goal, live check-in and open-goal-order indices after the registry's
    // Entries 0 to 26 are the tables and the remaining 58 of the 85 are indices.
    for (std::size_t i = 0; i < entities.size(); ++i)
        EXPECT_EQ(std::holds_alternative<TableBase*>(entities[i]), i < 27) << i;
    EXPECT_EQ(&db->planItem(), db->tableNamed("plan_item"));
    EXPECT_EQ(db->tableNamed("nope"), nullptr);
}

TEST(Registry, NewFileCarriesExactlyTheRegistryWithItsIndexStatements) {
    test::TempDir dir;
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    // Rowid order follows creation in a new file. The filter drops SQLite's internal entries, such
    // as the automatic indices behind unique constraints.
    auto rows = db->select("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    auto entities = db->allSchemaEntities();
    ASSERT_EQ(rows.size(), entities.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text("name"), schemaEntityName(entities[i]));
        if (auto index = std::get_if<const IndexSchema*>(&entities[i])) {
            EXPECT_EQ(rows[i].text("sql"), (*index)->sql);
        }
    }
    EXPECT_EQ(toInteger(db->select("PRAGMA user_version").front().at(0), "user_version"), 14);
}

TEST(Registry, DeletingAProjectWakesWatchersOfTheTablesItsKeysReach) {
    test::TempDir dir;
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    db->execute("INSERT INTO project (id, name, created_at, updated_at, origin_device_id) VALUES ('p', 'x', 1, 1, 'd')");
    std::map<std::string, int> runs;
    std::vector<WatchHandle> watches;
    // Each watch runs once at the start. No child rows exist, so the second run comes from the
    // table's link to project, not from changed rows.
    for (const char* table : {"todo", "project_milestone", "project_increment", "habit_checkin"}) {
        watches.push_back(db->watch(std::string("SELECT * FROM ") + table, {}, {table},
                                    [&runs, table](const std::vector<Row>&) { ++runs[table]; }));
    }
    db->execute("DELETE FROM project WHERE id = 'p'");
    EXPECT_EQ(runs["todo"], 2);
    EXPECT_EQ(runs["project_milestone"], 2);
    EXPECT_EQ(runs["project_increment"], 2);
    EXPECT_EQ(runs["habit_checkin"], 1);
}
