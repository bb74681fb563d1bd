#pragma once

#include <set>
#include <string>
#include <vector>

namespace zp {

class ZenPlotDatabase;
class TableBase;

// Brings a file of an older schema version up to the current one. Every step skips what
// already exists, so an upgrade that stopped half-way can run again from the stored version.
class Migrations {
public:
    explicit Migrations(ZenPlotDatabase& db) : db_(db) {}

    void onCreate();
    void onUpgrade(int from, int to);

    std::set<std::string> existingEntityNames();
    std::set<std::string> existingColumnNames(const std::string& table);
    TableBase& schemaTable(const std::string& name);
    void createEntities(const std::vector<std::string>& names);
    void addMissingColumns(const std::string& table, const std::vector<std::string>& columns);

private:
    void splitLearningSections();
    void rebuildSyncPeerForV12();

    ZenPlotDatabase& db_;
};

} // namespace zp
