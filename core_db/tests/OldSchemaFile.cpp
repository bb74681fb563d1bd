/*
 * Builds database files as older schema versions would have left them, by taking today's table
 * metadata and removing what came later. shapeAt says what a version lacked; OldFile uses that in
 * its schema step to create the remaining tables with one row each, then the indexes that still
 * fit, and last the version number. makeOldFile is the way in and leaves a closed file for the
 * migration tests to upgrade.
 */
#include "OldSchemaFile.h"

#include "core_db/ZenPlotDatabase.h"

namespace zp::test {

// Each entry names the version that first had the table or column, so it counts as absent in all
// lower ones: at 9 sync_peer is missing, at 10 it exists without endpoint, at 12 it is complete.
// Version 7 has no entry because its shape equals that of 6. A new schema version needs its
// additions listed here, or old files would be built with them already present.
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

namespace {

// A plain substring search, so a name is also found inside a longer one. An empty set matches
// nothing.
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
        // Serves only for its table and index metadata, and has a path of its own so that it does
        // not touch the file being built.
        ZenPlotDatabase registry(path().string() + ".registry");
        VersionShape shape = shapeAt(version_);
        // A kept name is restored in every table that lacks it: "start_date" at version 3 stays in
        // project_milestone and in recurring_task alike.
        for (auto& [t, cols] : shape.absentColumns)
            for (const auto& k : keep_) cols.erase(k);
        for (auto* table : registry.allTables()) {
            const std::string& name = table->actualTableName();
            if (shape.absentTables.count(name)) continue;
            // A copy, because the columns are cut from it and the registry's own metadata has to
            // stay whole.
            TableSchema schema = table->schema();
            const auto& gone = shape.absentColumns[name];
            std::erase_if(schema.columns, [&](const ColumnSchema& c) { return gone.count(c.sqlName) > 0; });
            // A constraint that names a removed column has to go with it, or the CREATE statement
            // would refer to a column that does not exist.
            std::erase_if(schema.constraints, [&](const std::string& c) { return mentionsAny(c, gone); });
            executeScript(schema.createSql());
            insertRow(schema);
        }
        for (const auto& e : registry.allSchemaEntities()) {
            auto index = std::get_if<const IndexSchema*>(&e);
            if (!index) continue;
            bool skip = false;
            // The spaces around the name keep " ON goal " from matching an index on goal_link.
            // This relies on the index SQL having a space after the table name.
            for (const auto& t : shape.absentTables)
                if ((*index)->sql.find(" ON " + t + " ") != std::string::npos) skip = true;
            for (const auto& [t, cols] : shape.absentColumns)
                if ((*index)->sql.find(" ON " + t + " ") != std::string::npos && mentionsAny((*index)->sql, cols)) skip = true;
            if (!skip) executeScript((*index)->sql + ";");
        }
        executeScript("PRAGMA user_version = " + std::to_string(version_) + ";");
    }

private:
    void insertRow(const TableSchema& schema) {
        // Values for columns where the general "v-<table>" or 1 would not do, keyed as
        // table.column. The "row-..." ones point at the row this same method gives the other
        // table, so the rows refer to each other.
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
        for (const auto& c : schema.columns) {
            // Only the id and the columns an insert must supply are filled; the rest are left to
            // their defaults.
            bool wanted = c.requiredOnInsert || c.sqlName == "id";
            if (!wanted) continue;
            SqlValue v;
            auto o = overrides.find(schema.name + "." + c.sqlName);
            if (o != overrides.end()) v = o->second;
            else if (c.sqlName == "id") v = c.type == SqlType::INTEGER ? SqlValue(std::int64_t{7}) : SqlValue("row-" + schema.name);
            else if (c.type == SqlType::TEXT) v = std::string("v-") + schema.name;
            else if (c.type == SqlType::REAL) v = 1.0;
            else v = std::int64_t{1};
            // Names, marks and values grow together, so the nth "?" binds the nth value: two
            // columns give "?, ?".
            cols += (cols.empty() ? "" : ", ") + quoteIdentifier(c.sqlName);
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(v);
        }
        execute("INSERT INTO " + quoteIdentifier(schema.name) + " (" + cols + ") VALUES (" + marks + ")", values);
    }

    int version_;
    std::set<std::string> keep_;
};

} // namespace

// The select is what gets the file written. The base constructor cannot reach the override of
// runSchemaStep, so the step waits for the first statement; the file is closed when f goes out of
// scope.
void makeOldFile(const std::filesystem::path& file, int version, std::set<std::string> keep) {
    OldFile f(file, version, std::move(keep));
    f.select("SELECT 1");
}

} // namespace zp::test
