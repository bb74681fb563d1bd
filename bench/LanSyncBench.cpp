// Pushing 10,000 operations from one device to another in runs of 500: over loopback HTTP
// (sealed, signed, through the LAN client and server) against the same runs through an
// in-process transport that only round-trips the JSON. Then the peak memory of a first sync of
// 100,000 operations over loopback (200 runs), after the tenth run and after the last.
// Run by hand: build/bench/zenplot_lan_sync_bench [operations [comparison-only]]
#include "core_sync/SyncEngine.h"
#include "core_sync/SyncServer.h"
#include "core_sync/SyncTransportSelection.h"

#include "bench/BenchFiles.h"
#include "bench/SyncOps.h"
#include "core_domain/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace zp;

namespace {

// Used on both sides: each engine's key lookup returns it whatever the peer, and the receiving
// server takes it as its session key.
const Bytes sharedKey(32, 0x5a);

fs::path workDir() { return bench::workDir("zenplot-lan-sync-bench"); }

// One side of a sync with its own database file. The members are declared in the order they depend
// on each other: writer, peers and engine are built on the open database, and destruction runs
// backwards, so the engine goes first and the database last.
struct Device {
    Device(const fs::path& file, const std::string& id, SyncTransportFactory transports)
        : db(openZenPlotDatabase(file)), writer(std::make_shared<OplogWriter>(*db, id)), peers(*db, writer),
          engine(*db, [id] { return "CODE-" + id; }, writer, peers, std::move(transports),
                 [](const SyncPeerRow&) { return sharedKey; }) {}

    // Registers the other side under the id and machine code that its own Device or server is set
    // up with; for "dev-b" the code is "CODE-dev-b". Must run before pushAll or idleRunMs, which
    // dereference the looked-up row.
    void addPeer(const std::string& peerId, int port) {
        SyncPeerRow row;
        row.id = row.displayName = peerId;
        row.machineCode = "CODE-" + peerId;
        row.secretHash = "key";
        row.secretSalt = "salt";
        row.transport = "lan";
        row.lastHost = "127.0.0.1";
        row.lastPort = port;
        row.createdAt = row.updatedAt = nowMillis();
        row.originDeviceId = writer->resolveDeviceId();
        row.rev = 1;
        peers.upsertPeer(row);
    }

    std::unique_ptr<ZenPlotDatabase> db;
    std::shared_ptr<OplogWriter> writer;
    PeerStore peers;
    SyncEngine engine;
};

// Unsent op-log rows as local writes leave them, without the rows themselves: the sender only
// reads its log.
void fillOplog(ZenPlotDatabase& db, bench::OpGenerator& ops, int count) {
    sqlite3* raw = db.handle();
    sqlite3_stmt* insert = nullptr;
    // One statement is prepared and reused for all rows. Each row is stored with synced = 0, which
    // leaves it waiting to be pushed.
    sqlite3_prepare_v2(raw,
                       "INSERT INTO oplog (entity_table, entity_id, op, payload, lamport, device_id, created_at, "
                       "synced) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
                       -1, &insert, nullptr);
    // A single transaction around the loop avoids a commit per row.
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const SyncOp op = ops.next();
        ops.forgetRows();
        const std::string payload = encodeSyncJson(op.payload);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset. On
        // the first pass the reset changes nothing.
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, op.entityTable.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, op.entityId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, op.op.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, payload.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 5, op.lamport);
        sqlite3_bind_text(insert, 6, op.deviceId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 7, op.createdAt);
        sqlite3_step(insert);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
}

// Blocks the caller but keeps this thread's events running, so network work that depends on them
// can go on. A future that is already finished skips the loop.
template <class T> T await(const QFuture<T>& future) {
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        // Connected before setFuture, so that the signal cannot be missed. The watcher delivers it
        // through the event loop, so a future that finishes just before exec() still ends the
        // loop.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished()) loop.exec();
    }
    return future.result();
}

// The receiving side: a device with its LAN server on a free loopback port.
struct Receiver {
    // The handler captures this, so a Receiver has to stay where it was built. The device is ready
    // before the server starts, and since the server is declared after it, the server is destroyed
    // first.
    explicit Receiver(const fs::path& file) : device(file, "dev-b", nullptr) {
        SyncServerConfig config;
        config.deviceId = "dev-b";
        config.machineCode = "CODE-dev-b";
        config.sessionKey = sharedKey;
        config.salt = base64Encode(Bytes(16, 1));
        // Port 0 lets the system choose a free port; callers ask the server for the real one after
        // start().
        config.port = 0;
        config.bindAddress = "127.0.0.1";
        config.handler = [this](const SyncRequestWithCaller& request) {
            // The engine answers within the call, so the future is finished when it is returned.
            return QtFuture::makeReadyFuture(device.engine.handleIncoming(request, request.callerId));
        };
        server = std::make_unique<SyncServer>(config);
        server->start();
    }
    Device device;
    std::unique_ptr<SyncServer> server;
};

// Hands the request's JSON text to the other engine and its reply's back, as nothing but the
// wire records would.
struct InProcessTransport : SyncTransport {
    // Keeps a reference to the receiving engine, which must outlive the transport.
    InProcessTransport(SyncEngine& to, std::string caller) : server(to), callerId(std::move(caller)) {}
    QFuture<SyncResult> sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) override {
        // Request and reply are each encoded to text and parsed again, so this baseline pays for
        // JSON both ways and the comparison shows what the LAN path adds.
        const SyncRequest request =
            SyncRequest::fromJson(parseSyncJson(encodeSyncJson(SyncRequest{1, pullCursor, ops}.toJson())));
        const SyncResponse response =
            SyncResponse::fromJson(parseSyncJson(encodeSyncJson(server.handleIncoming(request, callerId).toJson())));
        return QtFuture::makeReadyFuture(SyncResult{response.ok, response.cursor, std::nullopt, response.ops,
                                                    response.error});
    }
    SyncEngine& server;
    std::string callerId;
};

// Runs until nothing is left to push; the seconds they took.
double pushAll(Device& from, const std::string& peerId, int expectedRuns, long* rssAfterTenth = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    // The run that finds nothing to push ends the loop before the counter rises, so it is timed
    // but not counted: 10,000 operations take 20 counted runs and a 21st that stops.
    for (;; ++runs) {
        const SyncRunResult result = await(from.engine.syncWithPeer(*from.peers.findById(peerId)));
        if (result.pushed == 0) break;
        // The counter is still 9 when the tenth run has just finished.
        if (runs == 9 && rssAfterTenth) *rssAfterTenth = bench::peakRssKb();
    }
    const double took = bench::seconds(std::chrono::steady_clock::now() - start);
    // A different number of runs is reported, but the measurement goes on.
    if (runs != expectedRuns) std::printf("expected %d runs, took %d\n", expectedRuns, runs);
    return took;
}

// One run that has nothing to push: what the size of the op log alone costs a run.
double idleRunMs(Device& from, const std::string& peerId) {
    // Meant for a sender that pushAll has emptied; with rows left it would time a real push.
    const auto start = std::chrono::steady_clock::now();
    await(from.engine.syncWithPeer(*from.peers.findById(peerId)));
    return 1000 * bench::seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

// Measures the same load in process and over the LAN path, prints the ratio, then does the long
// first sync for memory. The first two measurements have their own scopes, so their devices are
// gone before the next one starts.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Rounds up, so a partial batch counts as a run: with a limit of 500, 10,000 operations give
    // 20 runs and 10,001 give 21.
    const int runs = (count + SyncEngine::batchLimit - 1) / SyncEngine::batchLimit;

    double inProcess = 0, overLan = 0;
    {
        // The receiver comes first because the sender's transport factory refers to it; it is also
        // destroyed last.
        Device receiver(bench::freshDatabase(workDir(), "in-process-b.db"), "dev-b", nullptr);
        Device sender(bench::freshDatabase(workDir(), "in-process-a.db"), "dev-a",
                      [&receiver](const SyncPeerRow&, const std::string& deviceId, const std::string&, const Bytes&) {
                          return std::make_unique<InProcessTransport>(receiver.engine, deviceId);
                      });
        bench::OpGenerator ops(*sender.db);
        fillOplog(*sender.db, ops, count);
        // The port is only a filler here, as the factory ignores the peer row.
        sender.addPeer("dev-b", 41338);
        inProcess = pushAll(sender, "dev-b", runs);
        std::printf("a run with nothing to push after a %d-row op log: %.1f ms\n", count, idleRunMs(sender, "dev-b"));
    }
    {
        Receiver receiver(bench::freshDatabase(workDir(), "lan-b.db"));
        Device sender(bench::freshDatabase(workDir(), "lan-a.db"), "dev-a", nullptr);
        bench::OpGenerator ops(*sender.db);
        fillOplog(*sender.db, ops, count);
        // The server has started in the Receiver's constructor, so its port is known by now.
        sender.addPeer("dev-b", receiver.server->port());
        overLan = pushAll(sender, "dev-b", runs);
    }
    std::printf("%d operations in runs of %d: in-process %.3f s, loopback LAN %.3f s\n", count,
                SyncEngine::batchLimit, inProcess, overLan);
    std::printf("time ratio LAN/in-process: %.3f (target <= 2)\n", overLan / inProcess);
    // Only the presence of a second argument counts, not its text.
    if (argc > 2) {
        fs::remove_all(workDir());
        return 0;
    }

    // A first sync of 100,000 operations over loopback.
    const int firstSync = 200 * SyncEngine::batchLimit;
    Receiver receiver(bench::freshDatabase(workDir(), "first-b.db"));
    Device sender(bench::freshDatabase(workDir(), "first-a.db"), "dev-a", nullptr);
    bench::OpGenerator ops(*sender.db, 11);
    fillOplog(*sender.db, ops, firstSync);
    sender.addPeer("dev-b", receiver.server->port());
    long afterTenth = 0;
    const double took = pushAll(sender, "dev-b", 200, &afterTenth);
    // Peak memory never falls, so this figure also includes the earlier phases and the filling of
    // the log. The growth since the tenth run is what tells whether memory rises with the number
    // of runs. It is read before the idle run below can add to it.
    const long atEnd = bench::peakRssKb();
    std::printf("a run with nothing to push after a %d-row op log: %.1f ms\n", firstSync, idleRunMs(sender, "dev-b"));
    std::printf("first sync of %d operations over loopback: %.2f s; peak RSS %ld kB after 10 runs, %ld kB at the "
                "end: %+ld kB (target <= %d kB)\n",
                firstSync, took, afterTenth, atEnd, atEnd - afterTenth, 64 * 1024);
    fs::remove_all(workDir());
    return 0;
}
