// Remote batches applied through the engine's public apply, cut off by power cuts.
#include "core_sync/SyncEngine.h"

#include "core_db/tests/PowerCut.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

namespace fs = std::filesystem;
using test::FaultVfs;

// The test's work loop is written as two sittings of two batches, so this has to stay 4 unless
// that loop changes too.
constexpr int kBatches = 4;
constexpr int kRowsPerBatch = 8;

// The dash after the batch number keeps the LIKE patterns below apart: "b1-%" does not match an id
// of batch 10.
std::string rowId(int batch, int k) { return "b" + std::to_string(batch) + "-" + std::to_string(k); }

// New rows, and a change to one row this device already had, from one peer.
std::vector<SyncOp> batch(int b) {
    std::vector<SyncOp> ops;
    // Batches are spaced so that Lamport numbers keep rising: batch 1 uses 1100 to 1107 for its
    // rows and 1150 for its change, and batch 2 starts at 1200. More than 50 rows per batch would
    // run into the number of the change.
    const std::int64_t base = 1000 + b * 100;
    for (int k = 0; k < kRowsPerBatch; ++k)
        ops.push_back({"todo", rowId(b, k), "upsert", {{"title", "remote " + rowId(b, k)}, {"est_minutes", k}},
                       base + k, "dev-b", 1'000'000 + base + k});
    ops.push_back({"todo", "local-" + std::to_string(b), "upsert", {{"title", "changed by batch " + std::to_string(b)}},
                   base + 50, "dev-b", 2'000'000 + base});
    return ops;
}

// Members are built in this order and destroyed in reverse, so the engine and the peer store go
// before the database they refer to. Destroying a Device is also what closes the file.
struct Device {
    std::unique_ptr<ZenPlotDatabase> db;
    std::shared_ptr<OplogWriter> writer;
    std::unique_ptr<PeerStore> peers;
    std::unique_ptr<SyncEngine> engine;
    explicit Device(const fs::path& file)
        : db(openZenPlotDatabase(file)), writer(std::make_shared<OplogWriter>(*db, "dev-a")),
          peers(std::make_unique<PeerStore>(*db, writer)),
          engine(std::make_unique<SyncEngine>(*db, [] { return std::string("CODE"); }, writer, *peers, nullptr, nullptr)) {}
};

// Whether the batch is there whole: its new rows, its change and each row's applied version.
// A batch in part is a fault; reports it and answers false.
bool batchPresent(ZenPlotDatabase& db, int b) {
    const std::int64_t rows = toInteger(
        db.select("SELECT count(*) FROM todo WHERE id LIKE ?1", {"b" + std::to_string(b) + "-%"}).front().at(0), "n");
    const std::int64_t versions = toInteger(
        db.select("SELECT count(*) FROM sync_state WHERE id LIKE ?1", {"sync_applied|todo|b" + std::to_string(b) + "-%"})
            .front()
            .at(0),
        "n");
    // front() relies on the "local-" row being there, which the seed guarantees for every batch.
    const bool changed = db.select("SELECT title FROM todo WHERE id = ?1", {"local-" + std::to_string(b)})
                             .front()
                             .text("title") == "changed by batch " + std::to_string(b);
    // Eight rows with seven versions, for example, is neither whole nor none and fails the check
    // below.
    const bool whole = rows == kRowsPerBatch && versions == kRowsPerBatch && changed;
    const bool none = rows == 0 && versions == 0 && !changed;
    EXPECT_TRUE(whole || none) << "batch " << b << " in part: " << rows << " rows, " << versions
                               << " versions, change " << changed;
    return whole;
}

} // namespace

// Two sittings of two batches each; closing checkpoints, which is where the batches are synced.
TEST(SyncApplyPowerCuts, AppliedBatchesCutOffKeepEverySyncedBatchAndNoHalfBatch) {
    test::TempDir dir;
    const fs::path seed = dir.file("seed.db");
    {
        // The inner scope closes the seed database before the file is handed to runPowerCuts.
        Device d(seed);
        for (int b = 0; b < kBatches; ++b)
            d.db->execute("INSERT INTO todo (id, title, created_at, updated_at, origin_device_id, rev) "
                          "VALUES (?1, 'mine', 1, 1, 'dev-a', 1)",
                          {"local-" + std::to_string(b)});
    }
    std::vector<int> syncsBefore; // per applied batch
    auto work = [&](const fs::path& file) {
        // Each run starts its record afresh, so the check after a cut sees only the batches of
        // that run.
        syncsBefore.clear();
        for (int sitting = 0; sitting < 2; ++sitting) {
            // Declared inside the loop so that it closes at the end of each sitting, bringing on
            // the checkpoint.
            Device d(file);
            for (int b = sitting * 2; b < sitting * 2 + 2; ++b) {
                const auto result = d.engine->applyRemoteOps(batch(b), "dev-b");
                // Leaves before recording, so a batch during which the power failed is not held to
                // have survived.
                if (FaultVfs::crashed()) return;
                EXPECT_EQ(result.applied, kRowsPerBatch + 1) << "batch " << b;
                syncsBefore.push_back(FaultVfs::syncsDone());
            }
        }
    };
    const int cut = test::runPowerCuts(seed, dir.path(), 40, 4242, work, [&](const fs::path& file, const test::PowerCut& at) {
        Device d(file);
        ASSERT_EQ(d.db->select("PRAGMA integrity_check").front().text("integrity_check"), "ok");
        // Counts the whole batches from the front and stops at the first missing one. The loop
        // after it can start at present + 1, because batch "present" was just found absent.
        int present = 0;
        while (present < kBatches && batchPresent(*d.db, present)) ++present;
        for (int b = present + 1; b < kBatches; ++b)
            EXPECT_FALSE(batchPresent(*d.db, b)) << "batch " << b << " survived but an earlier one did not";
        for (std::size_t b = 0; b < syncsBefore.size(); ++b) {
            // A batch must survive only if a further sync finished after it was applied. Recorded
            // at 5 syncs, it has to be there when the cut came after 7, but may be lost when the
            // cut came after 5.
            if (syncsBefore[b] < at.syncsBefore) {
                EXPECT_LT(static_cast<int>(b), present) << "batch " << b << " was synced before the cut and is lost";
            }
        }
        // The next run takes up where the disk left off.
        for (int b = present; b < kBatches; ++b) EXPECT_EQ(d.engine->applyRemoteOps(batch(b), "dev-b").applied, kRowsPerBatch + 1);
        for (int b = 0; b < kBatches; ++b) EXPECT_TRUE(batchPresent(*d.db, b));
    });
    // Demands a fair number of cuts, so the test cannot pass by hardly cutting at all.
    EXPECT_GT(cut, 25);
}

} // namespace zp
