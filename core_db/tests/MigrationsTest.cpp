/*
 * Checks that database files of older schema versions reach version 14 when ZenPlotDatabase opens
 * them, with their rows kept or converted. Most tests let makeOldFile write a file at a chosen
 * version, and some then put special rows into it through a plain Database, which leaves the old
 * schema as it is. That connection sits in its own scope, so it is closed before the upgrade
 * begins. The outcome is compared with a fresh file or with values worked out by hand.
 */
#include "OldSchemaFile.h"
#include "core_db/ZenPlotDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace zp;
using zp::test::makeOldFile;
using zp::test::shapeAt;

namespace {

using TableInfo = std::vector<std::string>;

std::map<std::string, TableInfo> shapeOf(ZenPlotDatabase& db) {
    std::map<std::string, TableInfo> out;
    for (auto* t : db.allTables()) {
        for (const auto& row : db.select("PRAGMA table_info(" + quoteIdentifier(t->actualTableName()) + ")")) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) line += describe(row.at(i)) + "|";
            out[t->actualTableName()].push_back(line);
        }
    }
    return out;
}

// Leaves out the indexes SQLite makes by itself, whose names begin with sqlite_. It gathers names
// only, not what the indexes cover.
std::set<std::string> indexNames(Database& db) {
    std::set<std::string> out;
    for (const auto& r : db.select("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"))
        out.insert(r.text("name"));
    return out;
}

} // namespace

TEST(Migrations, EveryOlderVersionUpgradesToTheShapeOfAFreshFileKeepingItsRows) {
    test::TempDir dir;
    ZenPlotDatabase fresh(dir.file("fresh.db"));
    auto want = shapeOf(fresh);
    auto wantIndices = indexNames(fresh);

    for (int version = 1; version <= 13; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        auto file = dir.file("v" + std::to_string(version) + ".db");
        makeOldFile(file, version);
        ZenPlotDatabase db(file);
        EXPECT_EQ(toInteger(db.select("PRAGMA user_version").front().at(0), "v"), 14);
        EXPECT_EQ(shapeOf(db), want);
        EXPECT_EQ(indexNames(db), wantIndices);
        auto absent = shapeAt(version).absentTables;
        for (auto* t : db.allTables()) {
            const auto& name = t->actualTableName();
            // Tables the old version lacked got no row from makeOldFile, and an INTEGER id is 7
            // there instead of "row-<table>", which the pattern below would not match. The prefix
            // match does still find a section whose id gained a piece number.
            if (absent.count(name) || name == "oplog") continue;
            EXPECT_EQ(t->count("id LIKE 'row-%'"), 1) << name;
        }
        // Versions 10 and 11 have sync_peer, but without the columns that 12 added. Since
        // table_info shows no CHECK, the stored CREATE text is searched to see that the upgraded
        // table got its constraint too.
        if (version >= 10 && version < 12) {
            auto sql = db.select("SELECT sql FROM sqlite_master WHERE name = 'sync_peer'");
            EXPECT_NE(sql.at(0).text("sql").find("sync_peer_transport_check"), std::string::npos);
        }
    }
}

TEST(Migrations, SplitsOldSectionsAndRenumbersTheirSessions) {
    test::TempDir dir;
    auto file = dir.file("v6.db");
    makeOldFile(file, 6);
    {
        Database raw(file);
        raw.executeScript(
            "DELETE FROM learning_session; DELETE FROM learning_section;"
            "INSERT INTO learning_section (id, material_id, title, minutes, sort_order, created_at, updated_at) VALUES"
            " ('A', 'M', 'Alpha', 30, 5, 1, 2), ('B#1', 'M', 'Beta', 15, 9, 1, 2);"
            "INSERT INTO learning_session (id, plan_id, day, section_id, minutes, sort_order, status, completed_at,"
            " created_at, updated_at) VALUES"
            " ('X', 'P', '2025-01-06', 'A', 30, 0, 'done', 99, 1, 2),"
            " ('Y', 'P', '2025-01-06', 'B#1', 15, 1, 'planned', NULL, 1, 2);");
    }
    ZenPlotDatabase db(file);
    // A has 30 minutes and becomes A#1 and A#2, while B#1 already carries a piece number and stays
    // whole. The old sort orders 5 and 9 close up to 1, 2, 3.
    auto sections = db.select("SELECT id, title, minutes, sort_order FROM learning_section WHERE material_id = 'M' ORDER BY sort_order");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].text("id"), "A#1");
    EXPECT_EQ(sections[0].text("title"), "Alpha（1/2）");
    EXPECT_EQ(sections[0].integer("sort_order"), 1);
    EXPECT_EQ(sections[1].text("id"), "A#2");
    EXPECT_EQ(sections[1].integer("minutes"), 15);
    EXPECT_EQ(sections[2].text("id"), "B#1");
    EXPECT_EQ(sections[2].integer("sort_order"), 3);

    // Sessions follow their sections: X on A becomes X#1 and X#2, one per piece, and Y keeps its
    // id but moves from 1 to 2 to make room. Sessions are numbered from 0, sections from 1.
    auto sessions = db.select("SELECT id, section_id, minutes, sort_order, status, completed_at FROM learning_session "
                              "WHERE plan_id = 'P' ORDER BY sort_order");
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0].text("id"), "X#1");
    EXPECT_EQ(sessions[0].integer("sort_order"), 0);
    EXPECT_EQ(sessions[0].text("status"), "done");
    EXPECT_EQ(sessions[0].integer("completed_at"), 99);
    EXPECT_EQ(sessions[1].text("id"), "X#2");
    EXPECT_EQ(sessions[1].text("section_id"), "A#2");
    EXPECT_EQ(sessions[1].integer("minutes"), 15);
    EXPECT_EQ(sessions[2].text("id"), "Y");
    EXPECT_EQ(sessions[2].integer("sort_order"), 2);
}

TEST(Migrations, HalfDoneUpgradeRunsAgainFromTheStoredVersion) {
    test::TempDir dir;
    auto file = dir.file("v3.db");
    // A version-3 file whose earlier upgrade already added the milestone start date.
    makeOldFile(file, 3, {"start_date"});
    // The step to version 4 brings start_date, so it has to cope with a column that is there
    // already and still carry on to 14.
    ZenPlotDatabase db(file);
    EXPECT_EQ(toInteger(db.select("PRAGMA user_version").front().at(0), "v"), 14);
    EXPECT_EQ(db.projectMilestone().count(), 1);
}

TEST(Migrations, SectionsWithHugeMinutesAreCutAsOneWeekAndNamedSoTheFileStillUpgrades) {
    test::TempDir dir;
    auto file = dir.file("v6.db");
    makeOldFile(file, 6);
    {
        Database raw(file);
        raw.executeScript(
            "DELETE FROM learning_session; DELETE FROM learning_section;"
            "INSERT INTO learning_section (id, material_id, title, minutes, sort_order, created_at, updated_at) VALUES"
            " ('huge', 'M', 'H', 9223372036854775807, 1, 1, 1), ('big', 'M', 'B', 1000000000000, 2, 1, 1),"
            " ('fine', 'M', 'F', 30, 3, 1, 1);");
    }
    std::vector<std::string> notes;
    ZenPlotDatabase db(file);
    // The sink has to be in place before the first query, so that it gets the lines the upgrade
    // reports.
    db.setDiagnosticSink([&](const std::string& line) { notes.push_back(line); });
    EXPECT_EQ(toInteger(db.select("PRAGMA user_version").front().at(0), "v"), 14);
    EXPECT_EQ(db.learningSection().count("id LIKE 'huge#%'"), 672);
    EXPECT_EQ(db.learningSection().count("id LIKE 'big#%'"), 672);
    EXPECT_EQ(db.learningSection().count("id LIKE 'fine#%'"), 2);
    // Two sections bounded at 672 pieces each and 30 / 15 = 2 pieces of the third make 1346 the
    // last sort order.
    EXPECT_EQ(db.select("SELECT MAX(sort_order) AS m FROM learning_section WHERE material_id = 'M'").front().integer("m"),
              672 * 2 + 2);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "db.upgrade.section_minutes_bounded=huge minutes=9223372036854775807 split_as=10080",
                         "db.upgrade.section_minutes_bounded=big minutes=1000000000000 split_as=10080"}));
}

TEST(Migrations, AFileLeftWithTheWholeSchemaAtVersionZeroOpensAndKeepsItsRows) {
    // What a first start killed between its create and its version left behind before both
    // went into one transaction.
    test::TempDir dir;
    auto file = dir.file("zenplot.db");
    {
        ZenPlotDatabase db(file);
        db.execute("INSERT INTO sync_state (id, key, created_at, updated_at, origin_device_id) VALUES ('k', 'k', 1, 1, 'd')");
        // SQLite also reports 0 for a file that was never given a version, so the next open has to
        // cope with tables that exist already.
        db.executeScript("PRAGMA user_version = 0;");
    }
    ZenPlotDatabase db(file);
    EXPECT_EQ(toInteger(db.select("PRAGMA user_version").front().at(0), "v"), 14);
    EXPECT_EQ(db.syncState().count("id = 'k'"), 1);
    // This count is fixed, so it has to change whenever an idx_ index is added or dropped.
    EXPECT_EQ(db.select("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'").size(), 51u);
}
