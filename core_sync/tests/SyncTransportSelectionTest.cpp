#include "core_sync/SyncTransportSelection.h"
#include "core_sync/WebDavTransport.h"

#include "core_sync/tests/LanTestSupport.h"
#include "core_sync/tests/SyncDevices.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

const Bytes key(32, 3);

SyncPeerRow peerRow(const std::string& transport, const std::string& endpoint = "") {
    SyncPeerRow row;
    row.id = "peer-1";
    row.machineCode = "ABCD-EFGH-JKLM-NPQR";
    row.transport = transport;
    row.endpoint = endpoint;
    row.lastHost = "127.0.0.1";
    return row;
}

TEST(SyncTransportSelection, RefusesRowsItCannotServe) {
    int credentialCalls = 0;
    const WebDavCredentialsProvider credentials = [&] {
        ++credentialCalls;
        return std::optional<WebDavCredentials>();
    };
    const std::string unknown = "\" for peer \"peer-1\"; expected \"lan\" or \"webdav\"";
    struct Case {
        SyncPeerRow row;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {peerRow("LAN"), "unknown sync transport \"LAN" + unknown},
             {peerRow(""), "unknown sync transport \"" + unknown},
             {peerRow("WebDAV", "https://dav.example/"), "unknown sync transport \"WebDAV" + unknown},
             {peerRow("webdav"), "peer \"peer-1\" has no WebDAV endpoint; pair over WebDAV first"},
         }) {
        try {
            createSyncTransport(c.row, std::make_shared<SyncClient>(), "dev-a", "CODE", key, credentials);
            ADD_FAILURE() << "no error for " << c.row.transport;
        } catch (const SyncChannelException& e) {
            EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(credentialCalls, 0);
}

TEST(SyncTransportSelection, WebDavRowWithAnEndpointGetsTheWebDavTransport) {
    const auto transport = createSyncTransport(peerRow("webdav", "https://dav.example/zenplot/"),
                                               std::make_shared<SyncClient>(), "dev-a", "ABCD1234", key, {});
    EXPECT_NE(dynamic_cast<WebDavTransport*>(transport.get()), nullptr);
    EXPECT_THROW(createSyncTransport(peerRow("webdav", "http://[::1"), std::make_shared<SyncClient>(), "dev-a",
                                     "ABCD1234", key, {}),
                 InvalidArgumentError);
}

TEST(SyncTransportSelection, LanTransportPostsToThePeersLastAddress) {
    QCoreApplication& app = test::eventLoopApp();
    (void)app;
    test::LocalHttpServer peer;
    peer.route("/zenplot/sync", {200, R"({"v":1,"ok":true,"cursor":{"lamport":8,"deviceId":"peer-1"},"ops":[]})"});
    SyncPeerRow row = peerRow("lan");
    row.lastPort = peer.port();
    const auto transport = createSyncTransport(row, std::make_shared<SyncClient>(), "dev-a", "CODE", key, {});
    const SyncOp op{"todo", "t1", "upsert", {{"title", "x"}}, 2, "dev-a", 1};
    auto result = transport->sync({5, "peer-1"}, {op});
    ASSERT_TRUE(test::awaitFuture(result));
    EXPECT_TRUE(result.result().ok);
    EXPECT_EQ(result.result().cursor, (SyncCursor{8, "peer-1"}));
    ASSERT_EQ(peer.requests().size(), 1u);
    const SyncJson sent = parseSyncJson(textFromBytes(open(key, EncryptedPayload::decode(peer.requests()[0].body))));
    EXPECT_EQ(sent["cursor"], (SyncCursor{5, "peer-1"}).toJson());
    EXPECT_EQ(sent["ops"].size(), 1u);
    EXPECT_EQ(sent["deviceId"], "dev-a");
}

TEST(SyncTransportSelection, LanTimeOutReachesTheRunUnchanged) {
    QCoreApplication& app = test::eventLoopApp();
    (void)app;
    test::LocalHttpServer silent;
    silent.route("/zenplot/sync", {.hang = true});
    test::ManualTimers timers;
    test::SyncNetwork net;
    test::SyncDevice device(net, "dev-a", syncTransportFactory(std::make_shared<SyncClient>(timers.factory()), {}),
                            [](const SyncPeerRow&) { return key; });
    device.peers.upsertPeer(device.peerRow("peer-1", "lan", silent.port()));
    auto run = device.engine.syncWithPeer(*device.peers.findById("peer-1"));
    ASSERT_TRUE(test::spinUntil([&] { return silent.requests().size() == 1; }));
    timers.fireAll();
    ASSERT_TRUE(test::awaitFuture(run));
    EXPECT_THROW(run.result(), SyncTimeoutException);
    EXPECT_EQ(device.peers.findById("peer-1")->lastSyncAt, 0) << "a failed run stamps nothing";
}

TEST(SyncTransportSelection, EngineWithoutFactoryChoosesByTheRow) {
    test::SyncNetwork net;
    test::SyncDevice device(net, "dev-a");
    SyncEngine engine(*device.db, [] { return std::string("CODE"); }, device.writer, device.peers, nullptr, nullptr);
    SyncPeerRow row = peerRow("LAN");
    row.lastPort = 41338;
    try {
        engine.syncWithPeer(row).result();
        FAIL() << "no error";
    } catch (const SyncRunException& e) {
        EXPECT_EQ(e.code(), "internal_error");
        EXPECT_EQ(e.message(), "sync with peer \"peer-1\" failed (protocol): unknown sync transport \"LAN\" for peer "
                               "\"peer-1\"; expected \"lan\" or \"webdav\"");
    }
}

} // namespace
} // namespace zp
