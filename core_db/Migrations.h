#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zp {

class ZenPlotDatabase;
class TableBase;

// Brings a file of an older schema version up to the current one. Each step runs in its own
// transaction together with the version it reaches, so a file killed part-way holds either the
// version before a step or the one after it; every step also skips what already exists.
class Migrations {
public:
    explicit Migrations(ZenPlotDatabase& db) : db_(db) {}

    // Creates everything; the caller's transaction carries it.
    void onCreate();
    // `beforeLastVersion` runs inside the last step's transaction, before its version is set.
    void onUpgrade(int from, int to, const std::function<void()>& beforeLastVersion = {});

    std::set<std::string> existingEntityNames();
    std::set<std::string> existingColumnNames(const std::string& table);
    TableBase& schemaTable(const std::string& name);
    void createEntities(const std::vector<std::string>& names);
    void addMissingColumns(const std::string& table, const std::vector<std::string>& columns);

private:
    void runStep(int n);
    void setVersion(int version);
    std::vector<std::string> missingSyncPeerColumns();
    void splitLearningSections();
    void rebuildSyncPeer(const std::vector<std::string>& missing);

    ZenPlotDatabase& db_;
};

} // namespace zp
