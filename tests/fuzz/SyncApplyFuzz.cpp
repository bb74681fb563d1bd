// Applying what another device sends: batches of remote operations against a database that
// already holds rows, local changes not yet sent and a peer. Input: one batch per line, each a
// JSON array of operations as they travel (at most 8 batches of 500).
// Nothing may escape the apply, and afterwards the file is sound, every table reads through
// the typed rows, and this device can still record a change.
#include "tests/fuzz/FuzzSupport.h"

#include "core_sync/SyncEngine.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace zp;

namespace {

// Made once per process and copied for every input, so that each input starts alike.
const std::filesystem::path& seededFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = fuzz::scratchFolder() / "seeded.db";
        fuzz::removeDatabaseFiles(path);
        auto db = openZenPlotDatabase(path);
        auto writer = std::make_shared<OplogWriter>(*db, "dev-local");
        db->executeScript(R"(
            INSERT INTO todo (id, title, est_minutes, created_at, updated_at, origin_device_id, rev)
                VALUES ('t1', 'old', 5, 100, 100, 'dev-local', 1);
            INSERT INTO habit (id, name, start_date, created_at, updated_at, origin_device_id, rev)
                VALUES ('h1', 'Run', '2025-06-01', 100, 100, 'dev-local', 1);
            INSERT INTO habit_checkin (id, habit_id, date, created_at, updated_at, origin_device_id, rev)
                VALUES ('k1', 'h1', '2025-06-16', 100, 100, 'dev-local', 1);
            INSERT INTO settings (id, key, value, created_at, updated_at, origin_device_id, rev)
                VALUES ('s1', 'theme', 'light', 100, 100, 'dev-local', 1);
            INSERT INTO day_log (id, date, created_at, updated_at, origin_device_id, rev)
                VALUES ('d1', '2025-06-16', 100, 100, 'dev-local', 1);
            INSERT INTO goal (id, kind, title, status, archived_at, created_at, updated_at, origin_device_id, rev)
                VALUES ('g1', 'yearly', 'Read', 'done', 500, 100, 100, 'dev-local', 1);
            INSERT INTO goal_link (id, goal_id, target_type, target_id, created_at, updated_at, origin_device_id, rev)
                VALUES ('l1', 'g1', 'todo', 't1', 100, 100, 'dev-local', 1);
            INSERT INTO contact_event (id, contact_key, contact_name, event_type, month, day, created_at, updated_at,
                                       origin_device_id, rev)
                VALUES ('c1', 'li', 'Li', 'birthday', 5, 3, 100, 100, 'dev-local', 0);
        )");
        // A change not yet sent: remote writes of it meet a conflict.
        writer->recordUpsert("todo", "t1", {{"title", "old"}});
        PeerStore peers(*db, writer);
        SyncPeerRow peer;
        peer.id = "peer-a";
        peer.machineCode = "AAAA-AAAA-AAAA-AAAA";
        peer.transport = "lan";
        peer.lastHost = "127.0.0.1";
        peer.lastPort = 41338;
        peers.upsertPeer(peer);
        db->close();
        return path;
    }();
    return file;
}

std::vector<std::vector<SyncOp>> batchesOf(std::string_view text) {
    std::vector<std::vector<SyncOp>> batches;
    for (std::string_view line : fuzz::lines(text)) {
        if (batches.size() == 8) break;
        SyncJson json;
        try {
            json = parseSyncJson(line);
        } catch (const SyncJsonFormatError&) {
            continue;
        }
        if (!json.is_array()) continue;
        std::vector<SyncOp> ops;
        for (const auto& element : json) {
            if (ops.size() == std::size_t(SyncEngine::batchLimit)) break;
            if (element.is_object()) ops.push_back(SyncOp::fromJson(element));
        }
        batches.push_back(std::move(ops));
    }
    return batches;
}

template <class F> void mustNotThrow(const char* what, F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        fuzz::finding(std::string(what) + " threw: " + e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto batches = batchesOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (batches.empty()) return 0;
    const std::filesystem::path file = fuzz::scratchFolder() / "apply.db";
    fuzz::removeDatabaseFiles(file);
    std::filesystem::copy_file(seededFile(), file);
    {
        auto db = openZenPlotDatabase(file);
        auto writer = std::make_shared<OplogWriter>(*db, "dev-local");
        PeerStore peers(*db, writer);
        SyncEngine engine(*db, [] { return std::string("LOCAL"); }, writer, peers, nullptr, nullptr);
        int n = 0;
        for (const auto& ops : batches) {
            // Both the paired peer and one this device does not know.
            const std::string peer = n++ % 2 ? "peer-b" : "peer-a";
            mustNotThrow("applyRemoteOps", [&] { engine.applyRemoteOps(ops, peer); });
        }
        mustNotThrow("listConflicts", [&] { engine.listConflicts(); });
        const std::string integrity = db->selectFirst("PRAGMA integrity_check")->text("integrity_check");
        if (integrity != "ok") fuzz::finding("integrity_check: " + integrity);
        if (db->selectFirst("PRAGMA foreign_key_check")) fuzz::finding("a row lost the row it refers to");
#define ZP_READ_TABLE(accessor, Def) mustNotThrow("reading " #accessor, [&] { db->accessor().select(); });
        ZP_REGISTRY_TABLES(ZP_READ_TABLE)
#undef ZP_READ_TABLE
        mustNotThrow("a local change after the apply", [&] { writer->recordUpsert("todo", "t1", {{"title", "mine"}}); });
        db->close();
    }
    fuzz::removeDatabaseFiles(file);
    return 0;
}
