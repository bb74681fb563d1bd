#include "apps/desktop/src/state/SyncProviders.h"
#include "apps/desktop/tests/StateFixture.h"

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

} // namespace
