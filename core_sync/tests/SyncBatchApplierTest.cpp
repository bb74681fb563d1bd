#include "core_sync/SyncBatchApplier.h"

#include "core_data/tests/RepositoryFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zp {
namespace {

constexpr std::int64_t noCeiling = std::int64_t(1) << 40;

class SyncBatchApplierTest : public test::RepositoryTest {
public: // the cases set the file up through the fixture
    std::shared_ptr<OplogWriter> writer = std::make_shared<OplogWriter>(*db, "dev-a");
    SyncBatchApplier applier{*db, writer};

    static SyncOp op(const std::string& table, const std::string& id, SyncJson payload, std::int64_t lamport,
                     std::int64_t createdAt, const std::string& kind = "upsert") {
        return {table, id, kind, std::move(payload), lamport, "dev-b", createdAt};
    }

    RemoteApplyResult apply(const std::vector<SyncOp>& ops, const SyncCursor& pendingAfter = {},
                            std::int64_t ceiling = noCeiling) {
        return applier.apply(ops, "peer", pendingAfter, ceiling);
    }

    std::optional<std::string> state(const std::string& key) {
        auto row = db->selectFirst("SELECT value FROM sync_state WHERE id = ?1", {key});
        if (!row) return std::nullopt;
        return row->text("value");
    }
    std::int64_t writes(const std::string& key) {
        return db->selectFirst("SELECT rev FROM sync_state WHERE id = ?1", {key})->integer("rev");
    }
    std::string title(const std::string& id) {
        auto row = db->selectFirst("SELECT title FROM todo WHERE id = ?1", {id});
        return row ? row->text("title") : "<none>";
    }
    void localTodo(const std::string& id, const std::string& title, std::int64_t at) {
        db->execute("INSERT INTO todo (id, title, created_at, updated_at, origin_device_id, rev) "
                    "VALUES (?1, ?2, ?3, ?3, 'dev-a', 1)",
                    {id, title, at});
    }
};

// What one batch leaves: the rows, each reached row's applied version and field stamps, and
// the counts. Each case starts from an empty file.
TEST_F(SyncBatchApplierTest, BatchCases) {
    struct Case {
        const char* what;
        std::function<void(SyncBatchApplierTest&)> before;
        std::vector<SyncOp> ops;
        std::int64_t applied, conflicts, skipped;
        std::int64_t heldAt; // the Lamport number the result holds the cursor before; 0: none
        std::string title; // of todo t1
        std::optional<std::string> appliedVersion, fields; // of todo t1
        std::int64_t bookkeepingWrites = 0;          // the rev of t1's applied version
    };
    const auto nothing = [](SyncBatchApplierTest&) {};
    const std::vector<Case> cases = {
        {"a row never seen is inserted with the operation's stamp",
         nothing,
         {op("todo", "t1", {{"title", "a"}}, 7, 100)},
         1, 0, 0, 0,
         "a",
         "7|dev-b",
         R"({"title":"100|dev-b|7"})",
         1},
        {"two writes of a row in one batch, out of order, leave the later and count both",
         nothing,
         {op("todo", "t1", {{"title", "b"}}, 8, 200), op("todo", "t1", {{"title", "a"}}, 7, 100)},
         2, 0, 0, 0,
         "b",
         "8|dev-b",
         R"({"title":"200|dev-b|8"})",
         2},
        {"a later write merges into the local row field by field",
         [](SyncBatchApplierTest& t) { t.localTodo("t1", "mine", 50); },
         {op("todo", "t1", {{"title", "theirs"}}, 9, 100)},
         1, 0, 0, 0,
         "theirs",
         "9|dev-b",
         R"({"title":"100|dev-b|9"})",
         1},
        {"an older write leaves the local value and takes no stamp",
         [](SyncBatchApplierTest& t) { t.localTodo("t1", "mine", 500); },
         {op("todo", "t1", {{"title", "theirs"}}, 9, 100)},
         0, 0, 0, 0,
         "mine",
         "9|dev-b",
         std::nullopt,
         1},
        {"an unsent local change keeps its value and conflicts",
         [](SyncBatchApplierTest& t) {
             t.localTodo("t1", "mine", 50);
             t.writer->recordUpsert("todo", "t1", {{"title", "mine"}});
         },
         {op("todo", "t1", {{"title", "theirs"}}, 9, 100)},
         0, 1, 0, 9,
         "mine",
         "9|dev-b",
         R"({"~peer|title":"100|dev-b|9"})",
         1},
        {"an operation above the ceiling is set aside",
         nothing,
         {op("todo", "t1", {{"title", "a"}}, noCeiling + 1, 100)},
         0, 1, 1, 0,
         "<none>",
         std::nullopt,
         std::nullopt,
         0},
        {"an insert that lacks a required column is kept to retry",
         nothing,
         {op("todo", "t1", {{"detail", "x"}}, 7, 100)},
         0, 1, 1, 0,
         "<none>",
         std::nullopt,
         std::nullopt,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->executeScript("DELETE FROM todo; DELETE FROM sync_state; DELETE FROM oplog; DELETE FROM sync_conflict;");
        SyncBatchApplier fresh{*db, writer};
        c.before(*this);
        const std::optional<SyncCursor> held =
            c.heldAt ? std::optional<SyncCursor>(SyncCursor{c.heldAt, ""}) : std::nullopt;
        EXPECT_EQ(fresh.apply(c.ops, "peer", {}, noCeiling),
                  (RemoteApplyResult{c.applied, c.conflicts, c.skipped, held}));
        EXPECT_EQ(title("t1"), c.title);
        EXPECT_EQ(state("sync_applied|todo|t1"), c.appliedVersion);
        EXPECT_EQ(state("sync_fields|todo|t1"), c.fields);
        if (c.appliedVersion) {
            EXPECT_EQ(writes("sync_applied|todo|t1"), c.bookkeepingWrites);
        }
    }
}

// The applier remembers between batches what a table was found to hold; what a table gains
// between two batches (a local row, this device's own unsent change, an alias another apply
// wrote) must still be seen by the next batch.
TEST_F(SyncBatchApplierTest, WhatATableGainsBetweenBatchesIsSeenByTheNext) {
    EXPECT_EQ(apply({op("todo", "t0", {{"detail", "x"}}, 1, start + 100),
                     op("settings", "s0", {{"key", "lang"}, {"value", "zh"}}, 2, start + 100),
                     op("day_log", "d0", {{"date", "2025-06-01"}, {"good", "x"}}, 3, start + 100)}),
              (RemoteApplyResult{2, 1, 1, std::nullopt}));

    localTodo("t1", "local", start + 150);
    repos.settings.set("theme", "light");
    const Row settingsOp = *db->selectFirst("SELECT lamport, device_id FROM oplog WHERE entity_table = 'settings'");
    const SyncCursor delivered{settingsOp.integer("lamport"), settingsOp.text("device_id")};
    writer->recordUpsert("day_log", "d0", {{"good", "mine"}});
    db->execute("UPDATE day_log SET good = 'mine' WHERE id = 'd0'");
    // Another apply on the same file (the serving side) matches a remote row by its key.
    SyncBatchApplier other{*db, writer};
    EXPECT_EQ(other.apply({op("settings", "remote-theme", {{"key", "theme"}, {"value", "dark"}}, 10, start + 300)}, "peer",
                          delivered, noCeiling)
                  .applied,
              1);

    const auto result = apply({op("todo", "t1", {{"title", "theirs"}}, 11, start + 400),
                               op("day_log", "d0", {{"good", "theirs"}}, 12, start + 400),
                               op("settings", "remote-theme", {{"value", "system"}}, 13, start + 400)},
                              delivered);
    EXPECT_EQ(result, (RemoteApplyResult{2, 1, 0, SyncCursor{12, ""}}));
    EXPECT_EQ(title("t1"), "theirs");
    EXPECT_EQ(db->selectFirst("SELECT good FROM day_log WHERE id = 'd0'")->text("good"), "mine");
    ASSERT_EQ(db->settings().count(), 2);
    EXPECT_EQ(db->selectFirst("SELECT value FROM settings WHERE key = 'theme'")->text("value"), "system");
}

// A run of full batches into an empty table remembers what it inserted and stored instead of
// looking it up in later batches; what others add between two batches must still be found.
// Each case starts from an empty file.
TEST_F(SyncBatchApplierTest, ARunOfFullBatchesFindsWhatOthersAddedBetweenThem) {
    struct Case {
        const char* what;
        std::function<void(SyncBatchApplierTest&)> between;
        SyncOp next;
        std::int64_t applied;
        std::string title;
    };
    const std::string newest = "t" + std::to_string(SyncBatchApplier::fullBatch - 1);
    const std::vector<Case> cases = {
        {"a local row", [](SyncBatchApplierTest& t) { t.localTodo("x", "mine", start + 150); },
         op("todo", "x", {{"title", "theirs"}}, 601, start + 200), 1, "theirs"},
        {"a local row in the rowid of the newest row the batch left",
         [&](SyncBatchApplierTest& t) {
             db->execute("DELETE FROM todo WHERE id = ?1", {newest});
             t.localTodo("x", "mine", start + 150);
         },
         op("todo", "x", {{"title", "theirs"}}, 601, start + 200), 1, "theirs"},
        {"a row and its later stamp another apply wrote",
         [&](SyncBatchApplierTest& t) {
             SyncBatchApplier other{*db, t.writer};
             other.apply({op("todo", "x", {{"title", "first"}}, 600, start + 100),
                          op("todo", "x", {{"title", "served"}}, 601, start + 500)},
                         "peer", {}, noCeiling);
         },
         op("todo", "x", {{"title", "older"}}, 602, start + 300), 0, "served"},
        {"the batch's own row", [](SyncBatchApplierTest&) {},
         op("todo", "t3", {{"title", "b"}}, 601, start + 200), 1, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db->executeScript("DELETE FROM todo; DELETE FROM sync_state; DELETE FROM oplog; DELETE FROM sync_conflict;");
        SyncBatchApplier run{*db, writer};
        std::vector<SyncOp> full;
        for (int i = 0; i < int(SyncBatchApplier::fullBatch); ++i)
            full.push_back(op("todo", "t" + std::to_string(i), {{"title", "a"}}, i + 1, start + 100));
        ASSERT_EQ(run.apply(full, "peer", {}, noCeiling).applied, std::int64_t(SyncBatchApplier::fullBatch));
        c.between(*this);
        EXPECT_EQ(run.apply({c.next}, "peer", {}, noCeiling), (RemoteApplyResult{c.applied, 0, 0, std::nullopt}));
        EXPECT_EQ(title(c.next.entityId), c.title);
        EXPECT_EQ(state("sync_applied|todo|" + c.next.entityId), std::to_string(c.next.lamport) + "|dev-b");
    }
}

// A run of full batches broken off after its second batch (the program ended; a new applier
// knows nothing of the run) and taken up again from there ends with the rows and the
// bookkeeping one unbroken run leaves; later batches change rows of earlier ones, and one
// batch writes a row twice out of order.
TEST_F(SyncBatchApplierTest, ARunTakenUpAgainAfterABatchEndsAsTheUnbrokenRun) {
    const int full = int(SyncBatchApplier::fullBatch);
    std::vector<std::vector<SyncOp>> batches(4);
    std::int64_t lamport = 0;
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < full - 2; ++i) {
            ++lamport;
            batches[b].push_back(op("todo", "t" + std::to_string(b * full + i), {{"title", "a"}}, lamport, start + lamport));
        }
        // The first row of the run changed in every batch, the last row of the batch before
        // too; the later write comes first.
        const std::string earlier = b ? "t" + std::to_string((b - 1) * full + full - 3) : "t1";
        batches[b].push_back(op("todo", "t0", {{"title", "late " + std::to_string(b)}}, lamport + 2, start + lamport + 2));
        batches[b].push_back(op("todo", earlier, {{"detail", "d" + std::to_string(b)}}, lamport + 1, start + lamport + 1));
        lamport += 2;
    }
    batches[3] = {op("todo", "t0", {{"title", "last"}}, lamport + 1, start + lamport + 1),
                  op("todo", "t5", {{"title", "older"}}, 3, start + 3)}; // older than what t5 holds
    auto rows = [&] {
        std::vector<std::string> out;
        for (const auto& r : db->select("SELECT id, title, detail, updated_at, rev FROM todo ORDER BY id"))
            out.push_back(describe(r.at(0)) + describe(r.at(1)) + describe(r.at(2)) + describe(r.at(3)) + describe(r.at(4)));
        for (const auto& r : db->select("SELECT id, value, rev FROM sync_state WHERE id LIKE 'sync_%' ORDER BY id"))
            out.push_back(describe(r.at(0)) + describe(r.at(1)) + describe(r.at(2)));
        return out;
    };
    auto run = [&](int breakAfter) {
        db->executeScript("DELETE FROM todo; DELETE FROM sync_state; DELETE FROM oplog; DELETE FROM sync_conflict;");
        auto applier = std::make_unique<SyncBatchApplier>(*db, writer);
        for (int b = 0; b < 4; ++b) {
            applier->apply(batches[b], "peer", {}, noCeiling);
            if (b + 1 == breakAfter) applier = std::make_unique<SyncBatchApplier>(*db, writer);
        }
        return rows();
    };
    const std::vector<std::string> unbroken = run(0);
    ASSERT_EQ(title("t0"), "last");
    EXPECT_EQ(run(2), unbroken);
}

// A conflict waits while the local change is unsent; once the peer has it, the peer's later
// value is written.
TEST_F(SyncBatchApplierTest, ReweighingWritesTheRemoteValueOnceTheLocalChangeIsDelivered) {
    localTodo("t1", "mine", 50);
    writer->recordUpsert("todo", "t1", {{"title", "mine"}});
    const Row local = *db->selectFirst("SELECT lamport, device_id FROM oplog");
    const std::int64_t later = start + 10;
    ASSERT_EQ(apply({op("todo", "t1", {{"title", "theirs"}}, 9, later)}).conflicts, 1);

    applier.reweighConflicts("peer", {});
    EXPECT_EQ(title("t1"), "mine");
    applier.reweighConflicts("peer", {local.integer("lamport"), local.text("device_id")});
    EXPECT_EQ(title("t1"), "theirs");
    const std::string stamp = std::to_string(later) + "|dev-b|9";
    EXPECT_EQ(state("sync_fields|todo|t1"), R"({"~peer|title":")" + stamp + R"(","title":")" + stamp + R"("})");
}

} // namespace
} // namespace zp
