/*
 * Checks the peer store against the fixture's database, then the in-memory WebDAV session on its
 * own. Cases write rows through the store and read them back in two ways: listPeers, findById and
 * findByMachineCode show what the store lets callers see, while stored() and db->syncPeer() read
 * the table directly. The second way matters because removePeer only marks a row, so removed peers
 * vanish from lookups but can still be compared column by column.
 */
#include "core_sync/PeerStore.h"
#include "core_sync/WebDavSession.h"

#include "core_data/tests/RepositoryFixture.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

class PeerStoreTest : public test::RepositoryTest {
protected:
    // The store is given a writer, so the later checks that log() is empty show that peer changes
    // go unlogged even when a writer is at hand.
    PeerStore store{*db, std::make_shared<OplogWriter>(*db)};

    // Equal arguments give equal rows, so a test can call this again to build the expected value.
    // updatedAt follows createdAt, and fields not set here keep their defaults.
    static SyncPeerRow peer(const std::string& id, const std::string& code, const std::string& transport,
                            std::int64_t createdAt = start) {
        SyncPeerRow row;
        row.id = id;
        row.displayName = "Peer " + id;
        row.machineCode = code;
        row.secretHash = "protected-key-" + id;
        row.secretSalt = "c2FsdA==";
        row.transport = transport;
        row.createdAt = createdAt;
        row.updatedAt = createdAt;
        row.originDeviceId = "dev-a";
        row.rev = 1;
        return row;
    }

    std::vector<std::string> listedIds() {
        std::vector<std::string> ids;
        for (const auto& p : store.listPeers()) ids.push_back(p.id);
        return ids;
    }

    // Reads past the store, so it also returns peers marked as removed. The id must exist in the
    // table, because the lookup result is dereferenced unchecked.
    SyncPeerRow stored(const std::string& id) { return SyncPeerRow::fromData(*db->syncPeer().findById(id)); }
};

TEST_F(PeerStoreTest, ListsLivePeersOldestFirstThenById) {
    // "b" goes in before "a" with the same createdAt, so only the tie-break on id can put "a"
    // first. "c" is one millisecond older and leads both.
    store.upsertPeer(peer("b", "BBBB-BBBB-BBBB-BBBB", "lan"));
    store.upsertPeer(peer("a", "AAAA-AAAA-AAAA-AAAA", "lan"));
    store.upsertPeer(peer("c", "CCCC-CCCC-CCCC-CCCC", "webdav", start - 1));
    store.upsertPeer(peer("d", "DDDD-DDDD-DDDD-DDDD", "lan", start - 2));
    // "d" is the oldest of the four and would head the list if removal did not hide it.
    store.removePeer("d");

    EXPECT_EQ(listedIds(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(store.findById("d"), std::nullopt);
    EXPECT_EQ(store.findById("missing"), std::nullopt);
    EXPECT_TRUE(store.isRemoved("d"));
    EXPECT_FALSE(store.isRemoved("a"));
    EXPECT_FALSE(store.isRemoved("missing"));
    EXPECT_EQ(store.findById("a"), peer("a", "AAAA-AAAA-AAAA-AAAA", "lan"));
    // All four rows are still in the table, the removed one included.
    EXPECT_EQ(db->syncPeer().count(), 4);
    EXPECT_TRUE(log().empty());
}

TEST_F(PeerStoreTest, FindsOnlyWebDavPeersByNormalisedCode) {
    // The same code over both transports; the LAN row is older, so it is listed first.
    store.upsertPeer(peer("lan-peer", "W7WY-DIWY-RK7Q-QKYN", "lan", start - 5));
    store.upsertPeer(peer("dav-peer", "W7WY-DIWY-RK7Q-QKYN", "webdav"));
    store.upsertPeer(peer("lan-only", "5RZP-GFBU-ONFX-G3VM", "lan"));

    // A lookup that took the first row with this code, whatever its transport, would return the
    // older "lan-peer". The input also lacks dashes and capitals, so it matches only after
    // normalising.
    ASSERT_TRUE(store.findByMachineCode("w7wydiwyrk7qqkyn"));
    EXPECT_EQ(store.findByMachineCode("w7wydiwyrk7qqkyn")->id, "dav-peer");
    EXPECT_EQ(store.findByMachineCode("5rzp gfbu onfx g3vm"), std::nullopt);
    store.removePeer("dav-peer");
    // "lan-peer" is still live under this code, so the empty result shows there is no falling back
    // to another transport.
    EXPECT_EQ(store.findByMachineCode("W7WY-DIWY-RK7Q-QKYN"), std::nullopt);
}

TEST_F(PeerStoreTest, UpsertUnderANewIdTakesOverAndRevivesTheRemovedRow) {
    for (bool withWriter : {true, false}) {
        SCOPED_TRACE(withWriter ? "with writer" : "without writer");
        // Clears the row left by the first pass, which has the same machine code and would upset
        // the count below.
        db->syncPeer().deleteWhere("1 = 1");
        PeerStore peers(*db, withWriter ? std::make_shared<OplogWriter>(*db) : nullptr);
        peers.upsertPeer(peer("old-id", "W7WY-DIWY-RK7Q-QKYN", "webdav"));
        peers.removePeer("old-id");

        SyncPeerRow again = peer("new-id", "W7WY-DIWY-RK7Q-QKYN", "webdav", start + 10);
        again.displayName = "Laptop";
        again.cursorLamport = 0;
        again.endpoint = "https://dav.example.com/zp";
        peers.upsertPeer(again);

        EXPECT_EQ(db->syncPeer().count(), 1);
        EXPECT_EQ(peers.findById("old-id"), std::nullopt);
        // Comparing the whole row also proves that the removal mark is gone, since "again" carries
        // no deletedAt.
        EXPECT_EQ(peers.findById("new-id"), again);

        // An upsert of a known id replaces every column.
        SyncPeerRow changed = again;
        changed.cursorLamport = 42;
        changed.remoteSecret = Bytes{1, 2};
        changed.deletedAt = start + 20;
        peers.upsertPeer(changed);
        // "changed" has deletedAt set, so it is read with stored() and not through the store.
        EXPECT_EQ(stored("new-id"), changed);
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(PeerStoreTest, AFailedUpsertLeavesTheOldRowUnderItsId) {
    store.upsertPeer(peer("old-id", "W7WY-DIWY-RK7Q-QKYN", "webdav"));
    // The trigger aborts an UPDATE that sets display_name. ABORT undoes only the failing
    // statement, so anything an earlier statement of the upsert changed, such as the id, has to be
    // rolled back by the store for the dumps to match.
    db->execute("CREATE TRIGGER full BEFORE UPDATE OF display_name ON sync_peer "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = dump();
    EXPECT_THROW(store.upsertPeer(peer("new-id", "W7WY-DIWY-RK7Q-QKYN", "webdav")), std::exception);
    EXPECT_EQ(dump(), before);
}

TEST_F(PeerStoreTest, UpdatesTouchOnlyTheirColumns) {
    SyncPeerRow original = peer("p", "AAAA-AAAA-AAAA-AAAA", "webdav");
    // A rev other than the default of peer() would expose an update that resets or raises it.
    original.rev = 3;
    original.remoteSecret = Bytes{7};
    original.remoteSecretSalt = Bytes{8};
    store.upsertPeer(original);
    store.removePeer("p");
    clock.advanceMillis(1000);

    // The sync time passed in (start + 500) and the clock (start + 1000) differ on purpose: the
    // first must land in lastSyncAt, the second in updatedAt. The peer is already removed, and the
    // update must leave deletedAt as it is.
    store.markSynced("p", start + 500, "192.168.1.20", 41338);
    SyncPeerRow expected = original;
    expected.deletedAt = start;
    expected.lastSyncAt = start + 500;
    expected.lastHost = "192.168.1.20";
    expected.lastPort = 41338;
    expected.updatedAt = start + 1000;
    EXPECT_EQ(stored("p"), expected);

    clock.advanceMillis(1000);
    store.savePullCursor("p", {9, "dev-b"});
    store.saveWebDavCredentials("https://dav.example.com", "p", "alice");
    expected.cursorLamport = 9;
    expected.cursorDeviceId = "dev-b";
    expected.endpoint = "https://dav.example.com";
    expected.remoteUser = "alice";
    // Saving credentials clears the stored secret and its salt, which held 7 and 8 until now.
    expected.remoteSecret = std::nullopt;
    expected.remoteSecretSalt = std::nullopt;
    expected.updatedAt = start + 2000;
    EXPECT_EQ(stored("p"), expected);
    EXPECT_EQ(stored("p").pullCursor(), (SyncCursor{9, "dev-b"}));

    // Updates for an unknown id must neither throw nor create a row.
    const std::string before = dump();
    store.markSynced("nobody", 1, "h", 1);
    store.savePullCursor("nobody", {1, "x"});
    store.saveWebDavCredentials("e", "nobody", "u");
    store.removePeer("nobody");
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(log().empty());
}

TEST_F(PeerStoreTest, TextFormsHoldNoSecret) {
    SyncPeerRow row = peer("p", "AAAA-AAAA-AAAA-AAAA", "lan");
    row.lastHost = "10.0.0.2";
    row.lastPort = 41338;
    row.cursorLamport = 4;
    row.cursorDeviceId = "dev-b";
    EXPECT_EQ(row.toString(),
              R"(SyncPeerRow(id: "p", machineCode: "AAAA-AAAA-AAAA-AAAA", last: "10.0.0.2:41338", )"
              R"(cursor: SyncCursor(lamport: 4, deviceId: "dev-b")))");
    const SyncPeerRow copy = row.copyWith({.endpoint = "https://e", .rev = 5});
    EXPECT_EQ(copy.endpoint, "https://e");
    EXPECT_EQ(copy.rev, 5);
    // Setting the two changed fields back gives the original row, so copyWith left the other
    // fields alone.
    EXPECT_EQ(copy.copyWith({.endpoint = row.endpoint, .rev = row.rev}), row);
}

TEST(WebDavSessionTest, HoldsThePasswordOnlyInMemoryAndNeverShowsIt) {
    WebDavSession session;
    EXPECT_EQ(session.credentials(), std::nullopt);
    EXPECT_EQ(session.toString(), "WebDavSession(endpoint: , remoteUser: , hasPassword: false)");

    session.configure("", "alice", "pw-123");
    // A user and password without an endpoint do not count as credentials.
    EXPECT_EQ(session.credentials(), std::nullopt);
    session.configure("https://dav.example.com", "alice");
    // The call above left the password out, and the one from the earlier call is kept.
    EXPECT_TRUE(session.hasPassword());
    EXPECT_EQ(session.credentials(), (WebDavCredentials{.user = "alice", .password = "pw-123"}));
    EXPECT_EQ(session.toString(), "WebDavSession(endpoint: https://dav.example.com, remoteUser: alice, hasPassword: true)");

    // Here an empty password is passed explicitly along with a new user, and afterwards none is
    // held.
    session.configure("https://dav.example.com", "bob", "", "AAAA-AAAA-AAAA-AAAA");
    EXPECT_FALSE(session.hasPassword());
    EXPECT_EQ(session.credentials(), std::nullopt);
    EXPECT_EQ(session.remoteUser(), "bob");
}

} // namespace
} // namespace zp
