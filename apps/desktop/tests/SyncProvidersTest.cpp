#include "apps/desktop/src/state/SyncProviders.h"
#include "apps/desktop/tests/StateFixture.h"
#include "core_sync/ScanPairLink.h"

#include <gtest/gtest.h>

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

    const std::string key = base64Encode(Bytes(32, 6));
    const auto link = parseScanPairUri(
        buildScanPairUri("dev-server", "Desk", "127.0.0.1", "5RZP-GFBU-ONFX-G3VM", 41338, "c2FsdA==", key));
    ASSERT_TRUE(link);
    pairing->upsertPeerFromCredential({.peerDeviceId = link->deviceId, .machineCode = link->machineCode,
                                       .displayName = link->name, .host = link->host, .port = link->port,
                                       .sessionKey = link->key, .salt = link->salt});
    const auto peers = f.container->read(peerStoreProvider)->listPeers();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].displayName, "Desk");
    EXPECT_EQ(pairing->sessionKeyFromPeer(peers[0]), Bytes(32, 6));
    EXPECT_NE(peers[0].secretHash, key);
    EXPECT_TRUE(f.oplog().empty());
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("config/secret.key")));
}

} // namespace
