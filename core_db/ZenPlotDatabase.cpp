/*
 * Builds the planner's database on the general Database class from the registry macros, which
 * produce the table accessors, the creation order and the lookup by name. On opening, the schema
 * step reads the file's stored version, then seeds, creates or upgrades, and finally adds the
 * program's own indices. The trial opening used by a restore takes this same path, so both accept
 * and reject the same files.
 */
#include "core_db/ZenPlotDatabase.h"

#include "core_db/LearningSeed.h"
#include "core_db/Migrations.h"
#include "core_db/StartupOpen.h"

#include <set>
#include <string>
#include <vector>

namespace zp {

std::string schemaEntityName(const SchemaEntity& e) {
    if (auto t = std::get_if<TableBase*>(&e)) return (*t)->actualTableName();
    return std::get<const IndexSchema*>(e)->name;
}

ZenPlotDatabase::ZenPlotDatabase(std::filesystem::path path, DatabaseOptions options)
    : Database(std::move(path), std::move(options)) {
    using K = DeletePropagation::Kind;
    // The tables are given as plain SQL names, so renaming one means changing it here by hand; the
    // compiler will not notice.
    setDeletePropagation({
        {"project", K::Update, "todo"},
        {"todo", K::Update, "plan_item"},
        {"habit", K::Delete, "habit_checkin"},
        {"habit", K::Delete, "habit_score"},
        {"project", K::Delete, "project_milestone"},
        {"project", K::Delete, "project_increment"},
        {"plan_item", K::Update, "project_increment"},
        {"recurring_task", K::Delete, "recurring_occurrence"},
        {"plan_item", K::Update, "recurring_occurrence"},
    });
}

ZenPlotDatabase::~ZenPlotDatabase() = default;

#define ZP_ACCESSOR(accessor, Def)                                          \
    Def##Table& ZenPlotDatabase::accessor() {                               \
        if (!accessor##_) accessor##_ = std::make_unique<Def##Table>(*this); \
        return *accessor##_;                                                \
    }
ZP_REGISTRY_TABLES(ZP_ACCESSOR)
#undef ZP_ACCESSOR

std::vector<TableBase*> ZenPlotDatabase::allTables() {
    // Makes each table object that does not exist yet. The pointers belong to the database and
    // must not outlive it.
    std::vector<TableBase*> out;
#define ZP_LIST(accessor, Def) out.push_back(&accessor());
    ZP_REGISTRY_TABLES(ZP_LIST)
#undef ZP_LIST
    return out;
}

std::vector<SchemaEntity> ZenPlotDatabase::allSchemaEntities() {
    std::vector<SchemaEntity> out;
    // Tables go first, because an index can only be created once its table exists.
    for (auto* t : allTables()) out.emplace_back(t);
#define ZP_LIST(name) out.emplace_back(&name());
    ZP_REGISTRY_INDICES(ZP_LIST)
    ZP_OWN_INDICES(ZP_LIST)
#undef ZP_LIST
    return out;
}

TableBase* ZenPlotDatabase::tableNamed(std::string_view sqlName) {
    for (auto* t : allTables())
        if (t->actualTableName() == sqlName) return t;
    return nullptr;
}

void ZenPlotDatabase::createAllEntities() {
    for (const auto& e : allSchemaEntities()) {
        if (auto t = std::get_if<TableBase*>(&e)) executeScript((*t)->createTableStatement());
        else executeScript(std::get<const IndexSchema*>(e)->sql + ";");
    }
}

// SQLite reports version 0 for a file that never had one set, so 0 means new. A number other than
// 0 and 14, a higher one included, goes to onUpgrade.
void ZenPlotDatabase::runSchemaStep() {
    int stored = static_cast<int>(select("PRAGMA user_version;").front().integer("user_version"));
    Migrations migrations(*this);
    auto seed = [&] { seedLearningModule(*this); };
    if (stored == schemaVersion) {
        // Runs at each open of a current file, not just the first.
        seed();
    } else if (stored == 0) {
        // The version is part of the same transaction: a file killed half-way through its first
        // start is still an empty file, never a full schema at version 0.
        transaction([&] {
            migrations.onCreate();
            seed();
            // The number is written out and must change together with schemaVersion.
            executeScript("PRAGMA user_version = 14;");
        });
    } else {
        // Each step commits with its own version; the last one with the seed and version 14.
        migrations.onUpgrade(stored, schemaVersion, seed);
    }
    // Follows whichever branch ran, since the tables must exist by now.
    createOwnIndices();
}

void ZenPlotDatabase::createOwnIndices() {
    // Each own index must have SQL that starts with exactly this text, as it is cut off by length
    // below. "CREATE INDEX zp_a ON t(x)" becomes "CREATE INDEX IF NOT EXISTS zp_a ON t(x);".
    static const std::string plain = "CREATE INDEX ";
    const IndexSchema* own[] = {
#define ZP_LIST(name) &name(),
        ZP_OWN_INDICES(ZP_LIST)
#undef ZP_LIST
    };
    // Only speed is at stake: a file that cannot take them (read-only, full) still opens.
    try {
        std::set<std::string> present;
        // The underscore is escaped because LIKE would otherwise let it match any character.
        for (const Row& row : select("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'zp\\_%' ESCAPE '\\'"))
            present.insert(row.text("name"));
        std::vector<const IndexSchema*> missing;
        for (const IndexSchema* index : own)
            if (!present.count(index->name)) missing.push_back(index);
        // With nothing missing, no write transaction is opened.
        if (missing.empty()) return;
        // All in one transaction: a start that stops half-way leaves the file with all or none.
        transaction([&] {
            for (const IndexSchema* index : missing)
                executeScript("CREATE INDEX IF NOT EXISTS " + index->sql.substr(plain.size()) + ";");
        });
    } catch (const std::exception& e) {
        diagnostic(std::string("[db] own indices not made: ") + e.what());
    }
}

std::unique_ptr<ZenPlotDatabase> openZenPlotDatabase(const std::filesystem::path& file) {
    return std::make_unique<ZenPlotDatabase>(file);
}

} // namespace zp

namespace zp {

void openAsAtStart(const std::filesystem::path& file) {
    ZenPlotDatabase db(file);
    // Constructing the object does not open the file; the first statement does. Without this query
    // the trial would accept anything.
    db.select("SELECT 1");
    db.close();
}

} // namespace zp
