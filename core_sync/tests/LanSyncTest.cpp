/*
 * Runs whole syncs between devices over loopback HTTP and checks what each database holds
 * afterwards. A LanDevice joins an engine that sends through a SyncClient to a SyncServer that
 * hands incoming requests to that same engine, so it can play either side. Devices reach each
 * other through peer rows that carry the other server's port, which is known only once that server
 * has started. The last test moves the serving side into a child process, because it has to die in
 * the middle of a transaction and have its database file examined from outside.
 */
#include "core_sync/SyncServer.h"
#include "core_sync/SyncTransportSelection.h"
#include "core_sync/tests/LanTestSupport.h"
#include "core_sync/tests/SyncDevices.h"
#include "tests/support/FakeClock.h"

#include <QProcess>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace zp {
namespace {

using test::SyncDevice;

// The engines, the servers and the child process all use this one key, so devices can exchange
// signed batches without pairing first.
const Bytes sharedKey(32, 0x42);

// A device whose runs go over loopback HTTP to the peer's server, and which serves one itself.
struct LanDevice {
    LanDevice(test::SyncNetwork& net, const std::string& id)
        : client(std::make_shared<SyncClient>()),
          device(net, id, syncTransportFactory(client, {}), [](const SyncPeerRow&) { return sharedKey; }) {
        SyncServerConfig config;
        config.deviceId = id;
        config.machineCode = "CODE-" + id;
        config.sessionKey = sharedKey;
        config.salt = base64Encode(Bytes(16, 1));
        config.port = 0;
        config.bindAddress = "127.0.0.1";
        // This handler and callerRemoved both capture this, so a LanDevice must stay at the
        // address where it was built.
        config.handler = [this](const SyncRequestWithCaller& request) {
            return QtFuture::makeReadyFuture(device.engine.handleIncoming(request, request.callerId));
        };
        config.callerRemoved = [this](const std::string& caller) { return device.peers.isRemoved(caller); };
        server = std::make_unique<SyncServer>(config);
        server->start();
    }

    // A LAN peer row for the other device, reaching its server on loopback.
    void pairWith(LanDevice& other) { reach(other.device.id, other.server->port()); }
    void reach(const std::string& peerId, int port) { device.peers.upsertPeer(device.peerRow(peerId, "lan", port)); }

    // The peer row is read again for each run, so progress saved by an earlier run is taken into
    // account. The row must exist: call pairWith() or reach() first.
    QFuture<SyncRunResult> syncWith(const std::string& peerId) {
        return device.engine.syncWithPeer(*device.peers.findById(peerId));
    }
    SyncRunResult run(const std::string& peerId) {
        auto future = syncWith(peerId);
        EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(20)));
        return future.result();
    }

    std::set<std::string> titles(const std::string& table) {
        std::set<std::string> out;
        for (const auto& row : device.db->select("SELECT title FROM " + table + " WHERE deleted_at IS NULL"))
            out.insert(row.text("title"));
        return out;
    }

    // Order matters here: the application comes first because the network objects need it, and the
    // server comes last so that it is destroyed before the engine its handler calls.
    QCoreApplication& app = test::eventLoopApp();
    std::shared_ptr<SyncClient> client;
    SyncDevice device;
    std::unique_ptr<SyncServer> server;
};

// The run's failure; a test failure when it had none.
SyncRunException runFailure(const QFuture<SyncRunResult>& run) {
    EXPECT_TRUE(test::awaitFuture(run, std::chrono::seconds(20)));
    try {
        run.result();
    } catch (const SyncRunException& e) {
        return e;
    }
    // The empty code and message also make the caller's own comparisons fail, so a run that
    // wrongly succeeds cannot pass unnoticed.
    ADD_FAILURE() << "the run did not fail";
    return SyncRunException("", "");
}

std::string integrity(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string result = "<cannot open>";
    // Read-write access lets SQLite roll back or recover what a killed process left behind.
    // Without the create flag a missing file stays an error and is not replaced by an empty
    // database.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

std::int64_t count(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // -1 stands for a failed open or query, so an expected count of 0 cannot be met by an error.
    std::int64_t n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

TEST(LanSync, RunsInBothDirectionsConverge) {
    test::FakeClock clock{1'750'000'000'000LL};
    test::SyncNetwork net;
    LanDevice a(net, "dev-a"), b(net, "dev-b");
    a.pairWith(b);
    b.pairWith(a);
    for (int i = 0; i < 3; ++i) a.device.write("todo", "a-" + std::to_string(i), {{"title", "甲 " + std::to_string(i)}});
    b.device.write("todo", "b-0", {{"title", "乙 0"}});
    b.device.write("plan_item", "p-0", {{"date", "2026-12-27"}, {"title", "计划"}});

    const SyncRunResult first = a.run("dev-b");
    EXPECT_EQ(first.pushed, 3);
    EXPECT_EQ(first.pulled, 2);
    // b edits what it received; the change travels back in b's own run.
    clock.advanceMillis(10);
    b.device.write("todo", "a-1", {{"title", "甲 1 改"}});
    const SyncRunResult back = b.run("dev-a");
    EXPECT_EQ(back.pulled, 0) << "a has nothing b has not seen";
    EXPECT_GE(back.pushed, 1);
    // a now holds b's edit of a-1 but does not send it back to where it came from.
    EXPECT_EQ(a.run("dev-b").pushed, 0);

    const std::set<std::string> todos = {"甲 0", "甲 1 改", "甲 2", "乙 0"};
    EXPECT_EQ(a.titles("todo"), todos);
    EXPECT_EQ(b.titles("todo"), todos);
    EXPECT_EQ(a.titles("plan_item"), std::set<std::string>{"计划"});
    EXPECT_EQ(b.titles("plan_item"), std::set<std::string>{"计划"});
}

TEST(LanSync, RemovedPeerIsRefusedAndNothingApplied) {
    test::SyncNetwork net;
    LanDevice a(net, "dev-a"), b(net, "dev-b");
    a.pairWith(b);
    b.pairWith(a);
    // Only b forgets the pairing. a still has its row for b and sends the batch, so the refusal
    // has to come from b's server.
    b.device.peers.removePeer("dev-a");
    a.device.write("todo", "a-0", {{"title", "x"}});
    const SyncRunException refused = runFailure(a.syncWith("dev-b"));
    EXPECT_EQ(refused.code(), "bad_signature");
    EXPECT_EQ(refused.message(), "peer \"dev-b\" rejected the batch");
    EXPECT_TRUE(b.titles("todo").empty());
}

TEST(LanSync, UnreachablePeerFailsTheRunAsTransportFailure) {
    test::SyncNetwork net;
    LanDevice a(net, "dev-a");
    a.reach("dev-b", test::closedPort());
    const SyncRunException failed = runFailure(a.syncWith("dev-b"));
    EXPECT_EQ(failed.code(), "internal_error");
    // The port differs from run to run, so only the start of the message is compared; rfind with
    // position 0 matches at the beginning or not at all.
    EXPECT_EQ(failed.message().rfind("sync with peer \"dev-b\" failed: could not reach 127.0.0.1:", 0), 0u)
        << failed.message();
}

// The serving side runs as a child process and is killed inside its apply transaction.
class ServingChild {
public:
    ServingChild(const std::filesystem::path& db, int port, std::optional<int> stallAt) {
        QStringList args = {QString::fromStdString(db.string()), "dev-b", QString::fromStdString(bytesToHex(sharedKey)),
                            QString::number(port)};
        if (stallAt) args << QString::number(*stallAt);
        // Output can arrive in pieces, so it is collected here and searched as a whole. This needs
        // a turning event loop, which spinUntil provides.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            output += process.readAllStandardOutput().toStdString();
        });
        process.start(ZENPLOT_LAN_SYNC_PEER, args);
        EXPECT_TRUE(test::spinUntil([this] { return output.find('\n') != std::string::npos; }))
            << process.readAllStandardError().toStdString();
        // "port " is five characters long, so from "port 41338" the number is read starting at the
        // 4 and ends at the first non-digit.
        port_ = std::atoi(output.c_str() + output.find("port ") + 5);
    }
    // Closing the child's input asks it to leave; it is killed only if it is still there after
    // five seconds. A child already killed by the test is skipped.
    ~ServingChild() {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(5000)) process.kill();
            process.waitForFinished(5000);
        }
    }
    int port() const { return port_; }
    bool stalled() const { return output.find("stalled") != std::string::npos; }
    void kill() {
        process.kill(); // SIGKILL
        process.waitForFinished(5000);
    }
    int finishNormally() {
        process.closeWriteChannel();
        process.waitForFinished(5000);
        return process.exitCode();
    }

private:
    QProcess process;
    std::string output;
    int port_ = 0;
};

TEST(LanSync, ServerKilledMidBatchLosesNothing) {
    test::SyncNetwork net;
    LanDevice a(net, "dev-a");
    // Declared before both children, so the directory is removed only after they have ended.
    test::TempDir childDir;
    const auto childDb = childDir.file("zenplot.db");
    { openZenPlotDatabase(childDb); } // created and migrated before the child opens it
    for (int i = 0; i < 10; ++i) a.device.write("todo", "a-" + std::to_string(i), {{"title", "t" + std::to_string(i)}});

    {
        ServingChild child(childDb, 0, 4);
        a.reach("dev-b", child.port());
        auto run = a.syncWith("dev-b");
        // The run is left pending while the loop turns. Killing the child before it reports the
        // stall could hit it before the batch arrived, and the empty table below would then prove
        // nothing.
        ASSERT_TRUE(test::spinUntil([&] { return child.stalled(); }));
        child.kill();
        EXPECT_EQ(runFailure(run).code(), "internal_error");
    }
    EXPECT_EQ(integrity(a.device.dir.file("zenplot.db")), "ok");
    EXPECT_EQ(integrity(childDb), "ok");
    EXPECT_EQ(count(childDb, "SELECT count(*) FROM todo"), 0) << "the killed batch left no part behind";
    // Nothing on a is marked as synced by the failed run, which is why the next one can send all
    // ten entries again.
    EXPECT_EQ(count(a.device.dir.file("zenplot.db"), "SELECT count(*) FROM oplog WHERE synced = 1"), 0);

    ServingChild again(childDb, 0, std::nullopt);
    // The second child picks its own port, so the row for dev-b has to be pointed at it.
    a.reach("dev-b", again.port());
    EXPECT_EQ(a.run("dev-b").pushed, 10);
    EXPECT_EQ(a.run("dev-b").pushed, 0) << "a peer that took the batch is not sent it again";
    EXPECT_EQ(again.finishNormally(), 0);
    EXPECT_EQ(integrity(childDb), "ok");
    EXPECT_EQ(count(childDb, "SELECT count(*) FROM todo"), 10);
}

} // namespace
} // namespace zp
