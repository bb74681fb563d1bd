#include "core_db/ZenPlotDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace zp;

namespace {

// What a file of an older version held: the tables that existed, without the columns that
// later versions added.
struct VersionShape {
    std::set<std::string> absentTables;
    std::map<std::string, std::set<std::string>> absentColumns;
};

VersionShape shapeAt(int v) {
    VersionShape s;
    auto absent = [&](int since, std::initializer_list<const char*> tables) {
        if (v < since)
            for (auto t : tables) s.absentTables.insert(t);
    };
    auto columns = [&](int since, const char* table, std::initializer_list<const char*> cols) {
        if (v < since)
            for (auto c : cols) s.absentColumns[table].insert(c);
    };
    absent(2, {"recurring_task", "recurring_occurrence"});
    absent(3, {"goal", "goal_link"});
    columns(4, "project_milestone", {"start_date"});
    absent(5, {"learning_category", "learning_material", "learning_section", "learning_plan", "learning_session"});
    columns(6, "learning_material", {"favorite", "source_url", "downloaded_path", "downloaded_at"});
    columns(8, "habit", {"frequency_unit", "frequency_times"});
    columns(9, "plan_item", {"origin_ref"});
    absent(10, {"sync_peer", "sync_conflict"});
    columns(11, "reminder", {"notify_pc", "notify_mobile"});
    columns(12, "sync_peer", {"endpoint", "remote_user", "remote_secret", "remote_secret_salt"});
    columns(13, "recurring_task", {"start_date", "end_date", "notify_pc", "notify_mobile"});
    columns(13, "learning_plan", {"notify_pc", "notify_mobile", "remind_minute"});
    absent(14, {"festival_pref", "contact_event"});
    return s;
}

bool mentionsAny(const std::string& sql, const std::set<std::string>& names) {
    for (const auto& n : names)
        if (sql.find(n) != std::string::npos) return true;
    return false;
}

// Builds a file of version v from today's table metadata, one row per table.
class OldFile : public Database {
public:
    OldFile(std::filesystem::path path, int version, std::set<std::string> extraColumnsKept = {})
        : Database(std::move(path)), version_(version), keep_(std::move(extraColumnsKept)) {}

protected:
    void runSchemaStep() override {
        ZenPlotDatabase registry(path().string() + ".registry");
        VersionShape shape = shapeAt(version_);
        for (auto& [t, cols] : shape.absentColumns)
            for (const auto& k : keep_) cols.erase(k);
        for (auto* table : registry.allTables()) {
            const std::string& name = table->actualTableName();
            if (shape.absentTables.count(name)) continue;
            TableSpec spec = table->spec();
            const auto& gone = shape.absentColumns[name];
            std::erase_if(spec.columns, [&](const ColumnSpec& c) { return gone.count(c.sqlName) > 0; });
            std::erase_if(spec.constraints, [&](const std::string& c) { return mentionsAny(c, gone); });
            executeScript(spec.createSql());
            insertRow(spec);
        }
        for (const auto& e : registry.allSchemaEntities()) {
            auto index = std::get_if<const IndexSpec*>(&e);
            if (!index) continue;
            bool skip = false;
            for (const auto& t : shape.absentTables)
                if ((*index)->sql.find(" ON " + t + " ") != std::string::npos) skip = true;
            for (const auto& [t, cols] : shape.absentColumns)
                if ((*index)->sql.find(" ON " + t + " ") != std::string::npos && mentionsAny((*index)->sql, cols)) skip = true;
            if (!skip) executeScript((*index)->sql + ";");
        }
        executeScript("PRAGMA user_version = " + std::to_string(version_) + ";");
    }

private:
    void insertRow(const TableSpec& spec) {
        static const std::map<std::string, SqlValue> overrides = {
            {"habit_checkin.habit_id", std::string("row-habit")},
            {"habit_score.habit_id", std::string("row-habit")},
            {"project_milestone.project_id", std::string("row-project")},
            {"project_increment.project_id", std::string("row-project")},
            {"recurring_occurrence.task_id", std::string("row-recurring_task")},
            {"reminder.target_type", std::string("plan_item")},
            {"snapshot_meta.kind", std::string("manual")},
            {"goal.kind", std::string("weekly")},
            {"goal_link.target_type", std::string("goal")},
            {"goal_link.target_id", std::string("another-goal")},
            {"learning_plan.status", std::string("active")},
            {"learning_session.status", std::string("planned")},
            {"learning_session.section_id", std::string("row-learning_section")},
            {"sync_conflict.entity_table", std::string("settings")},
            {"oplog.op", std::string("upsert")},
        };
        std::string cols, marks;
        Params values;
        for (const auto& c : spec.columns) {
            bool wanted = c.requiredOnInsert || c.sqlName == "id";
            if (!wanted) continue;
            SqlValue v;
            auto o = overrides.find(spec.name + "." + c.sqlName);
            if (o != overrides.end()) v = o->second;
            else if (c.sqlName == "id") v = c.type == SqlType::INTEGER ? SqlValue(std::int64_t{7}) : SqlValue("row-" + spec.name);
            else if (c.type == SqlType::TEXT) v = std::string("v-") + spec.name;
            else if (c.type == SqlType::REAL) v = 1.0;
            else v = std::int64_t{1};
            cols += (cols.empty() ? "" : ", ") + quoteIdentifier(c.sqlName);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(v);
        }
        execute("INSERT INTO " + quoteIdentifier(spec.name) + " (" + cols + ") VALUES (" + marks + ")", values);
    }

    int version_;
    std::set<std::string> keep_;
};

void makeOldFile(const std::filesystem::path& file, int version, std::set<std::string> keep = {}) {
    OldFile f(file, version, std::move(keep));
    f.select("SELECT 1");
}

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
            if (absent.count(name) || name == "oplog") continue;
            EXPECT_EQ(t->count("id LIKE 'row-%'"), 1) << name;
        }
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
    auto sections = db.select("SELECT id, title, minutes, sort_order FROM learning_section WHERE material_id = 'M' ORDER BY sort_order");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].text("id"), "A#1");
    EXPECT_EQ(sections[0].text("title"), "Alpha（1/2）");
    EXPECT_EQ(sections[0].integer("sort_order"), 1);
    EXPECT_EQ(sections[1].text("id"), "A#2");
    EXPECT_EQ(sections[1].integer("minutes"), 15);
    EXPECT_EQ(sections[2].text("id"), "B#1");
    EXPECT_EQ(sections[2].integer("sort_order"), 3);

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
    ZenPlotDatabase db(file);
    EXPECT_EQ(toInteger(db.select("PRAGMA user_version").front().at(0), "v"), 14);
    EXPECT_EQ(db.projectMilestone().count(), 1);
}
