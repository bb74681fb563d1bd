#include "apps/desktop/src/features/sync/SyncProviders.h"

#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/tests/StateFixture.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/ScanPairLink.h"
#include "core_sync/SyncServer.h"
#include "tests/support/AwaitFuture.h"

#include <gtest/gtest.h>

#include <set>

using namespace zp;

namespace {

TEST(SyncProviders, PeerStoreWritesTheAppDatabaseAndTheSessionStartsEmpty) {
    test::StateFixture f;
    auto store = f.container->read(peerStoreProvider);
    SyncPeerRow row;
    row.id = "peer-1";
    row.machineCode = "AAAA-AAAA-AAAA-AAAA";
    row.secretHash = "protected";
    row.secretSalt = "c2FsdA==";
    row.transport = "lan";
    row.originDeviceId = "dev-a";
    store->upsertPeer(row);
    // The row is counted through the fixture's own database handle, which proves the store writes
    // there. The empty op log shows that peers are not recorded as changes to sync.
    EXPECT_EQ(f.db->syncPeer().count(), 1);
    EXPECT_TRUE(f.oplog().empty());

    auto session = f.container->read(webDavSessionProvider);
    EXPECT_EQ(session->toString(), "WebDavSession(endpoint: , remoteUser: , hasPassword: false)");
    session->configure("https://dav.example.com", "alice", "pw");
    // One session per run: a second read gives the same one.
    EXPECT_TRUE(f.container->read(webDavSessionProvider)->hasPassword());
}

TEST(SyncProviders, PairingServiceImportsALinkIntoTheSharedPeerStore) {
    test::StateFixture f;
    auto pairing = f.container->read(pairingServiceProvider);
    EXPECT_EQ(f.container->read(pairingServiceProvider), pairing);

    // The key is 32 bytes of value 6. It travels through the link as base64 and must come back
    // from the stored peer as the same 32 bytes, while secretHash must differ from the base64
    // text.
    const std::string key = base64Encode(Bytes(32, 6));
    const auto link = parseScanPairUri(
        buildScanPairUri("dev-server", "Desk", "127.0.0.1", "5RZP-GFBU-ONFX-G3VM", 41338, "c2FsdA==", key));
    ASSERT_TRUE(link);
    pairing->upsertPeerFromCredential({.peerDeviceId = link->deviceId, .machineCode = link->machineCode,
                                       .displayName = link->name, .host = link->host, .port = link->port,
                                       .sessionKey = link->key, .salt = link->salt});
    // Read through peerStoreProvider instead of the pairing service, so the check fails if the
    // service kept a store of its own.
    const auto peers = f.container->read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].displayName, "Desk");
    EXPECT_EQ(pairing->sessionKeyFromPeer(peers[0]), Bytes(32, 6));
    EXPECT_NE(peers[0].secretHash, key);
    EXPECT_TRUE(f.oplog().empty());
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("config/secret.key")));
}

template <class T> T awaited(QFuture<T> future) {
    // A timeout is recorded as a failure but does not leave the function; result() then blocks
    // until a value exists, and rethrows an exception held by the future.
    EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(30)));
    return future.result();
}

// One device of the end-to-end case, everything taken from its own container.
struct ProvidedDevice {
    test::StateFixture f;
    std::string id() { return f.container->read(oplogWriterProvider)->resolveDeviceId(); }
    PairingService& pairing() { return *f.container->read(pairingServiceProvider); }
    SyncEngine& engine() { return *f.container->read(syncEngineProvider); }
    void addTodo(const std::string& title) { f.container->read(repositoriesProvider)->todo.create(title); }
    std::set<std::string> todos() {
        std::set<std::string> out;
        for (const auto& todo : f.container->read(repositoriesProvider)->todo.listOpen()) out.insert(todo.title);
        return out;
    }
    SyncRunResult syncWith(const std::string& peerId) {
        // The peer comes from this device's own store, so pairing or a link import must have
        // happened before.
        const auto peer = f.container->read(peerStoreProvider)->findById(peerId);
        EXPECT_TRUE(peer);
        return awaited(engine().syncWithPeer(*peer));
    }
};

TEST(SyncProviders, PasswordAndLinkClientsSyncWithALoopbackServer) {
    ProvidedDevice server, byPassword, byLink;
    // Device ids come from the clock: this one clock rules all three, and moves between them.
    test::FakeClock clock{test::localMillis(2025, 6, 1, 9, 0)};
    for (ProvidedDevice* device : {&server, &byPassword, &byLink}) {
        // The ids are resolved at 1, 2 and 3 ms past nine, so no two devices share a clock
        // reading. This must come before pairing, which relies on distinct ids.
        clock.advanceMillis(1);
        device->id();
    }
    // The local credential has to exist before the config is built, since the config supplies the
    // machine code, salt and session key used below.
    awaited(server.pairing().ensureLocalCredential("secret"));
    auto config = localSyncServerConfig(server.pairing(), server.id());
    ASSERT_TRUE(config);
    config->bindAddress = "127.0.0.1";
    // Port 0 lets the system choose, so the real number is known only after start(); both the
    // pairing request and the link take it from http.port().
    config->port = 0;
    // The handler keeps a bare pointer. http is declared after server and so is destroyed first,
    // which keeps the engine alive for as long as requests can arrive.
    SyncEngine* serving = &server.engine();
    config->handler = [serving](const SyncRequestWithCaller& request) {
        return QtFuture::makeReadyFuture(serving->handleIncoming(request, request.callerId));
    };
    SyncServer http(*config);
    http.start();

    const PairOutcome paired = awaited(byPassword.pairing().pairWithPeer(
        {.displayName = "Laptop", .host = "127.0.0.1", .machineCode = config->machineCode, .password = "secret",
         .port = http.port()}));
    // The request carried no device id, so a match means the client learned it from the server
    // while pairing.
    EXPECT_EQ(paired.peer.id, server.id());

    // The link carries the server's own credential; importing it is local only.
    const auto link = parseScanPairUri(buildScanPairUri(server.id(), "Desk", "127.0.0.1", config->machineCode,
                                                        http.port(), config->salt, base64Encode(config->sessionKey)));
    ASSERT_TRUE(link);
    // The id in the link becomes the stored peer's id, which is what lets syncWith(server.id())
    // find it later.
    byLink.pairing().upsertPeerFromCredential({.peerDeviceId = link->deviceId, .machineCode = link->machineCode,
                                               .displayName = link->name, .host = link->host, .port = link->port,
                                               .sessionKey = link->key, .salt = link->salt});

    byPassword.addTodo("from laptop");
    byLink.addTodo("from phone");
    server.addTodo("from desk");
    byPassword.syncWith(server.id());
    byLink.syncWith(server.id());
    // Both clients' changes reach the server and the server's reach both; the server does not
    // pass one client's changes on to the other.
    EXPECT_EQ(server.todos(), (std::set<std::string>{"from desk", "from laptop", "from phone"}));
    EXPECT_EQ(byPassword.todos(), (std::set<std::string>{"from desk", "from laptop"}));
    EXPECT_EQ(byLink.todos(), (std::set<std::string>{"from desk", "from phone"}));
}

} // namespace
