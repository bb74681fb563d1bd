/*
 * Takes a database file from one schema version to another. A file below version 1 gets the whole
 * schema at once; others walk through the steps that are due, each committed together with its
 * version number. Most steps only name tables, indexes or columns, whose definitions come from the
 * database's registry and are compared with the live file before anything is changed. Step 7
 * rewrites learning sections and sessions, and step 12 rebuilds one table with foreign keys
 * switched off around its transaction.
 */
#include "core_db/Migrations.h"

#include "core_db/LearningSplit.h"
#include "core_db/ZenPlotDatabase.h"

#include <algorithm>
#include <map>

namespace zp {

// What exists is skipped: an earlier program committed the schema of a first start apart from
// its version, and a start killed in between left every entity at version 0.
void Migrations::onCreate() {
    std::vector<std::string> all;
    for (const auto& e : db_.allSchemaEntities()) all.push_back(schemaEntityName(e));
    createEntities(all);
}

// Reads the live file on each call, so it also sees what was created earlier in the same
// transaction.
std::set<std::string> Migrations::existingEntityNames() {
    std::set<std::string> names;
    for (const auto& row : db_.select("SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger', 'view')"))
        names.insert(row.text("name"));
    return names;
}

// A table that does not exist gives an empty set, not an error, so its columns would all look
// missing and the ALTER TABLE that follows would fail.
std::set<std::string> Migrations::existingColumnNames(const std::string& table) {
    std::set<std::string> names;
    // The name is one of the registry's own tables, never outside input.
    for (const auto& row : db_.select("PRAGMA table_info(" + quoteIdentifier(table) + ")"))
        names.insert(row.text("name"));
    return names;
}

// Throws for a name the registry does not hold, so a mistyped table name in a step ends the
// upgrade instead of passing unnoticed.
TableBase& Migrations::schemaTable(const std::string& name) {
    if (auto* t = db_.tableNamed(name)) return *t;
    throw StateError("schema 里没有表 " + name);
}

// Walks the registry, not `names`, so entities are created in registry order however a step lists
// them; a table has to stand before its indexes there. A name the registry does not know is passed
// over without an error.
void Migrations::createEntities(const std::vector<std::string>& names) {
    auto existing = existingEntityNames();
    for (const auto& e : db_.allSchemaEntities()) {
        std::string name = schemaEntityName(e);
        if (std::find(names.begin(), names.end(), name) == names.end() || existing.count(name)) continue;
        if (auto t = std::get_if<TableBase*>(&e)) db_.executeScript((*t)->createTableStatement());
        else db_.executeScript(std::get<const IndexSchema*>(e)->sql + ";");
    }
}

// Takes the definitions from the registry and skips requested names it does not hold. SQLite
// refuses to add a NOT NULL column without a non-null default, or a PRIMARY KEY or UNIQUE one, so
// new columns have to fit those limits.
void Migrations::addMissingColumns(const std::string& table, const std::vector<std::string>& columns) {
    auto existing = existingColumnNames(table);
    for (const auto& col : schemaTable(table).columns()) {
        if (std::find(columns.begin(), columns.end(), col.sqlName) == columns.end() || existing.count(col.sqlName))
            continue;
        db_.executeScript("ALTER TABLE " + quoteIdentifier(table) + " ADD COLUMN " + col.definitionSql() + ";");
    }
}

// The version lives in the database header and is covered by the transaction, so a rollback takes
// it back along with the step's changes.
void Migrations::setVersion(int version) {
    // An integer of our own making, never outside input.
    db_.executeScript("PRAGMA user_version = " + std::to_string(version) + ";");
}

void Migrations::onUpgrade(int from, int to, const std::function<void()>& beforeLastVersion) {
    // onCreate builds the current schema directly, so the numbered steps are not needed and the
    // version goes straight to `to`.
    if (from < 1 && to >= 1) {
        db_.transaction([&] {
            onCreate();
            if (beforeLastVersion) beforeLastVersion();
            setVersion(to);
        });
        return;
    }
    // From 6 to 9 this collects 7, 8 and 9. A new step needs the upper bound raised as well as a
    // case in runStep.
    std::vector<int> due;
    for (int n = 2; n <= 14; ++n)
        if (from < n && to >= n) due.push_back(n);
    if (due.empty()) throw StateError("未实现的迁移路径：v" + std::to_string(from) + " → v" + std::to_string(to));

    for (int n : due) {
        const bool last = n == due.back();
        std::vector<std::string> rebuild;
        // Looked up before the transaction starts, because the answer decides whether foreign keys
        // must be switched off. If nothing is missing, step 12 only raises the version.
        if (n == 12) rebuild = missingSyncPeerColumns();
        // Foreign-key enforcement can only change outside a transaction; the rebuild drops the
        // table, which with enforcement on would run the ON DELETE actions of its references.
        bool fkOff = false;
        // Remembers whether enforcement was on, so that a connection that ran without it is not
        // switched on afterwards.
        if (!rebuild.empty() && toInteger(db_.select("PRAGMA foreign_keys").front().at(0), "foreign_keys") != 0) {
            db_.executeScript("PRAGMA foreign_keys = OFF;");
            fkOff = true;
        }
        try {
            db_.transaction([&] {
                if (n == 12) {
                    if (!rebuild.empty()) rebuildSyncPeer(rebuild);
                } else {
                    runStep(n);
                }
                // If this callback throws, the last step and its version are undone with it, while
                // the steps before it stay committed.
                if (last && beforeLastVersion) beforeLastVersion();
                setVersion(last ? to : n);
            });
        } catch (...) {
            // Enforcement has to come back on the failure path too, or the connection would go on
            // without it after the exception.
            if (fkOff) db_.executeScript("PRAGMA foreign_keys = ON;");
            throw;
        }
        if (fkOff) db_.executeScript("PRAGMA foreign_keys = ON;");
    }
}

// Definitions come from today's registry, so a table created by an early step already has the
// columns that later steps add. Going from 1 to 14, step 2 creates recurring_task with start_date,
// and step 13 then finds nothing to add there. Step 12 has no case because onUpgrade handles it.
void Migrations::runStep(int n) {
    switch (n) {
    case 2:
        createEntities({"recurring_task", "recurring_occurrence", "idx_recurring_task_active",
                        "idx_recurring_task_updated_at", "idx_recurring_occurrence_date",
                        "idx_recurring_occurrence_updated_at"});
        break;
    case 3:
        createEntities({"goal", "goal_link", "idx_goal_kind_period", "idx_goal_parent", "idx_goal_domain",
                        "idx_goal_link_goal", "idx_goal_link_target"});
        break;
    // Checked like every other column step, so a rerun after a half-done upgrade works.
    case 4: addMissingColumns("project_milestone", {"start_date"}); break;
    case 5:
        createEntities({"learning_category", "learning_material", "learning_section", "learning_plan",
                        "learning_session", "idx_learning_category_sort", "idx_learning_material_category",
                        "idx_learning_section_material", "idx_learning_plan_status", "idx_learning_session_plan_day",
                        "idx_learning_session_day_status"});
        break;
    case 6: addMissingColumns("learning_material", {"favorite", "source_url", "downloaded_path", "downloaded_at"}); break;
    case 7: splitLearningSections(); break;
    case 8: addMissingColumns("habit", {"frequency_unit", "frequency_times"}); break;
    case 9: addMissingColumns("plan_item", {"origin_ref"}); break;
    case 10:
        createEntities({"sync_peer", "sync_conflict", "idx_sync_peer_machine", "idx_sync_conflict_entity",
                        "idx_sync_conflict_peer"});
        break;
    case 11: addMissingColumns("reminder", {"notify_pc", "notify_mobile"}); break;
    case 13:
        addMissingColumns("recurring_task", {"start_date", "end_date", "notify_pc", "notify_mobile"});
        addMissingColumns("learning_plan", {"notify_pc", "notify_mobile", "remind_minute"});
        break;
    case 14:
        createEntities({"festival_pref", "contact_event", "idx_festival_pref_updated_at",
                        "idx_contact_event_updated_at", "idx_contact_event_month_day"});
        break;
    default: break;
    }
}

namespace {

// One learning_session row held in memory so it can be copied for each piece. completedAt stays an
// SqlValue so that NULL is written back as NULL.
struct SessionRow {
    std::string id, planId, day, sectionId;
    std::int64_t minutes = 0, sortOrder = 0;
    std::string status;
    SqlValue completedAt;
    std::int64_t createdAt = 0, updatedAt = 0;
};

const char* kSessionQuery =
    "SELECT id, plan_id, day, section_id, minutes, sort_order, status, completed_at, created_at, updated_at "
    "FROM learning_session ORDER BY plan_id, day, sort_order, id";

std::vector<SessionRow> readSessions(Database& db) {
    std::vector<SessionRow> out;
    for (const auto& r : db.select(kSessionQuery)) {
        out.push_back({r.text("id"), r.text("plan_id"), r.text("day"), r.text("section_id"), r.integer("minutes"),
                       r.integer("sort_order"), r.text("status"), r.at("completed_at"), r.integer("created_at"),
                       r.integer("updated_at")});
    }
    return out;
}

// The NUL byte keeps plan and day apart, so "a1" with "2" and "a" with "12" give different keys.
// It is built with a length because a plain "\0" literal would append nothing.
std::string slotKey(const SessionRow& s) { return s.planId + std::string(1, '\0') + s.day; }

} // namespace

// Replaces each uncut section, and each session on it, by one row per piece, then closes up the
// order of the days concerned. Sessions are loaded before the first change, so the copies do not
// depend on what deleting a section does to the stored rows.
void Migrations::splitLearningSections() {
    db_.transaction([&] {
        auto sections = db_.select("SELECT id, material_id, title, minutes, sort_order, created_at, updated_at "
                                   "FROM learning_section ORDER BY material_id, sort_order, id");
        std::map<std::string, std::vector<SessionRow>> bySection;
        for (auto& s : readSessions(db_)) bySection[s.sectionId].push_back(s);

        std::vector<std::pair<SessionRow, std::int64_t>> made; // new session, its piece index
        std::map<std::string, std::int64_t> pieceIndex;
        std::vector<std::string> replaced;
        std::vector<std::string> touchedSlots;

        // Numbering restarts at 1 for each material, which relies on the query sorting by material
        // first. A 30-minute section followed by a 15-minute one gets 1 and 2, then 3.
        std::int64_t running = 1;
        std::optional<std::string> lastMaterial;
        for (const auto& sec : sections) {
            std::string material = sec.text("material_id");
            if (!lastMaterial || *lastMaterial != material) running = 1;
            lastMaterial = material;
            std::string id = sec.text("id");
            // A section already cut keeps its row and its sessions, and only takes the next number
            // in the new sequence.
            if (id.find('#') != std::string::npos) {
                db_.execute("UPDATE learning_section SET sort_order = ? WHERE id = ?", {running++, id});
                continue;
            }
            std::int64_t minutes = sec.integer("minutes");
            // The split applies the bound itself; this keeps a trace of the stored value before
            // its row is deleted. 20000 minutes are cut as 10080, giving 672 pieces.
            if (minutes > kMaxSplitSectionMinutes)
                db_.diagnostic("db.upgrade.section_minutes_bounded=" + id + " minutes=" + std::to_string(minutes) +
                               " split_as=" + std::to_string(kMaxSplitSectionMinutes));
            auto pieces = splitLearningSection(id, sec.text("title"), minutes);
            for (const auto& p : pieces) {
                db_.execute("INSERT INTO learning_section (id, material_id, title, minutes, sort_order, created_at, "
                            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                            {p.id, material, p.title, p.minutes, running++, sec.at("created_at"), sec.at("updated_at")});
            }
            // Session "s1" on a 30-minute section becomes "s1#1" and "s1#2" with 15 minutes each.
            // Both keep the day, status, completion time and sort order of "s1", so they tie until
            // the renumbering below.
            for (const auto& session : bySection[id]) {
                for (std::size_t k = 1; k <= pieces.size(); ++k) {
                    SessionRow n = session;
                    n.id = session.id + "#" + std::to_string(k);
                    n.sectionId = pieces[k - 1].id;
                    n.minutes = pieces[k - 1].minutes;
                    made.emplace_back(n, static_cast<std::int64_t>(k));
                    pieceIndex[n.id] = static_cast<std::int64_t>(k);
                }
                if (std::find(replaced.begin(), replaced.end(), session.id) == replaced.end())
                    replaced.push_back(session.id);
                std::string key = slotKey(session);
                if (std::find(touchedSlots.begin(), touchedSlots.end(), key) == touchedSlots.end())
                    touchedSlots.push_back(key);
            }
            db_.execute("DELETE FROM learning_section WHERE id = ?", {id});
        }
        for (const auto& [s, k] : made) {
            db_.execute("INSERT INTO learning_session (id, plan_id, day, section_id, minutes, sort_order, status, "
                        "completed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {s.id, s.planId, s.day, s.sectionId, s.minutes, s.sortOrder, s.status, s.completedAt,
                         s.createdAt, s.updatedAt});
        }
        for (const auto& id : replaced) db_.execute("DELETE FROM learning_session WHERE id = ?", {id});
        // Leaves only the lambda; the section changes made so far still stand.
        if (touchedSlots.empty()) return;

        std::map<std::string, std::vector<SessionRow>> bySlot;
        // Read again so that each list holds the new pieces together with the sessions of that day
        // that were not cut.
        for (auto& s : readSessions(db_)) bySlot[slotKey(s)].push_back(s);
        for (const auto& key : touchedSlots) {
            auto& list = bySlot[key];
            // Pieces of one session share its sort order, so the piece number breaks the tie.
            // Comparing ids alone would put "#10" before "#2". Sessions that were not cut count as
            // piece 0.
            std::stable_sort(list.begin(), list.end(), [&](const SessionRow& a, const SessionRow& b) {
                if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
                auto ia = pieceIndex.count(a.id) ? pieceIndex[a.id] : 0;
                auto ib = pieceIndex.count(b.id) ? pieceIndex[b.id] : 0;
                if (ia != ib) return ia < ib;
                return a.id < b.id;
            });
            // With a cut in two at 0 and b at 1, the list is a#1, a#2, b and the positions are 0,
            // 1, 2, so only a#2 and b are written.
            for (std::size_t pos = 0; pos < list.size(); ++pos) {
                if (list[pos].sortOrder != static_cast<std::int64_t>(pos))
                    db_.execute("UPDATE learning_session SET sort_order = ? WHERE id = ?",
                                {static_cast<std::int64_t>(pos), list[pos].id});
            }
        }
    });
}

// Only these four columns call for a rebuild; any other difference between the file and the
// registry is not reported here.
std::vector<std::string> Migrations::missingSyncPeerColumns() {
    auto existing = existingColumnNames("sync_peer");
    std::vector<std::string> missing;
    for (const auto& col : schemaTable("sync_peer").columns()) {
        if ((col.sqlName == "endpoint" || col.sqlName == "remote_user" || col.sqlName == "remote_secret" ||
             col.sqlName == "remote_secret_salt") &&
            !existing.count(col.sqlName))
            missing.push_back(col.sqlName);
    }
    return missing;
}

// SQLite's generalized table change; runs inside the step's transaction with foreign keys off.
void Migrations::rebuildSyncPeer(const std::vector<std::string>& missing) {
    const std::string table = "sync_peer";
    auto existing = existingColumnNames(table);
    auto& def = schemaTable(table);
    std::vector<std::string> saved;
    // Dropping the table also drops its indexes and triggers, so their SQL is saved first. Indexes
    // that SQLite makes for constraints have no SQL and return with the new table.
    for (const auto& r : db_.select("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?;", {table})) {
        if (r.text("type") != "table" && !r.isNull("sql")) saved.push_back(r.text("sql"));
    }
    std::string copy = "tmp_for_copy_" + table;
    std::string create = def.createTableStatement();
    // Replaces the first occurrence only, which is the table's own name after CREATE TABLE. The
    // statement must quote the name as quoteIdentifier does, or `find` yields npos and `replace`
    // throws.
    create.replace(create.find(quoteIdentifier(table)), quoteIdentifier(table).size(), quoteIdentifier(copy));
    db_.executeScript(create);
    std::string cols;
    for (const auto& col : def.columns()) {
        // Columns new to the file are left out of the copy and take their defaults. The same list
        // serves both sides of the INSERT, so the column order of the old file does not matter.
        if (std::find(missing.begin(), missing.end(), col.sqlName) != missing.end()) continue;
        if (!existing.count(col.sqlName)) continue;
        cols += (cols.empty() ? "" : ", ") + quoteIdentifier(col.sqlName);
    }
    db_.executeScript("INSERT INTO " + quoteIdentifier(copy) + " (" + cols + ") SELECT " + cols + " FROM " +
                      quoteIdentifier(table) + ";");
    db_.executeScript("DROP TABLE " + quoteIdentifier(table) + ";");
    // In legacy mode the rename leaves references in other tables, triggers and views untouched,
    // so those that name sync_peer fit again once the copy takes that name. The setting is put
    // back only if it was changed here.
    bool legacyOff = toInteger(db_.select("PRAGMA legacy_alter_table").front().at(0), "legacy_alter_table") == 0;
    if (legacyOff) db_.executeScript("pragma legacy_alter_table = 1;");
    db_.executeScript("ALTER TABLE " + quoteIdentifier(copy) + " RENAME TO " + quoteIdentifier(table) + ";");
    if (legacyOff) db_.executeScript("pragma legacy_alter_table = 0;");
    // Has to follow the rename, since the saved statements name the final table.
    for (const auto& sql : saved) db_.executeScript(sql + ";");
}

} // namespace zp
