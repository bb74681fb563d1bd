#pragma once

#include "core_db/sql/Database.h"
#include "core_db/tables/OplogTable.h"
#include "core_db/tables/SettingsTable.h"
#include "core_db/tables/SyncStateTable.h"

#include <memory>
#include <variant>

namespace zp {

// The registry: every table in creation order (accessor, table class).
#define ZP_REGISTRY_TABLES(X) \
    X(settings, Settings)     \
    X(oplog, Oplog)           \
    X(syncState, SyncState)

// Every index in creation order; each names its IndexSpec constant.
#define ZP_REGISTRY_INDICES(X) \
    X(idxSettingsUpdatedAt)    \
    X(idxOplogEntity)          \
    X(idxOplogSynced)          \
    X(idxOplogLamport)         \
    X(idxOplogDevice)

using SchemaEntity = std::variant<TableBase*, const IndexSpec*>;
std::string schemaEntityName(const SchemaEntity& e);

// The planner's one database: table accessors, the registry and the schema step.
class ZenPlotDatabase : public Database {
public:
    static constexpr int schemaVersion = 14;

    explicit ZenPlotDatabase(std::filesystem::path path, DatabaseOptions options = {});
    ~ZenPlotDatabase() override;

#define ZP_ACCESSOR(accessor, Def) Def##Table& accessor();
    ZP_REGISTRY_TABLES(ZP_ACCESSOR)
#undef ZP_ACCESSOR
#define ZP_INDEX_ACCESSOR(name) const IndexSpec& name() const { return ::zp::name; }
    ZP_REGISTRY_INDICES(ZP_INDEX_ACCESSOR)
#undef ZP_INDEX_ACCESSOR

    std::vector<TableBase*> allTables();
    std::vector<SchemaEntity> allSchemaEntities();
    // The registry's table of that SQL name, or nullptr.
    TableBase* tableNamed(std::string_view sqlName);

    // Creates every table, then every index, in registry order.
    void createAllEntities();

protected:
    void runSchemaStep() override;
    virtual void onUpgrade(int from, int to);
    virtual void beforeOpen() {}

private:
#define ZP_MEMBER(accessor, Def) std::unique_ptr<Def##Table> accessor##_;
    ZP_REGISTRY_TABLES(ZP_MEMBER)
#undef ZP_MEMBER
};

// Made at once; the file is opened, created or upgraded by the first statement.
std::unique_ptr<ZenPlotDatabase> openZenPlotDatabase(const std::filesystem::path& file);

} // namespace zp
