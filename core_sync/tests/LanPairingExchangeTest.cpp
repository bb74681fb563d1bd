/*
 * Pairs a client PairingService with a server PairingService over real HTTP on loopback, each with
 * its own database. SetUp creates the server's credential before asking for a configuration,
 * because without one there is none to be had, and then starts the server on a port the system
 * picks. request() reads that port, so it needs the server to exist. The tests then look at the
 * peer row left on the client, at refusal codes and messages, and at transport failures; the last
 * one checks the configuration itself without starting a server.
 */
#include "core_sync/LanPairingExchange.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/PairingService.h"
#include "core_sync/SyncServer.h"

#include "core_data/tests/RepositoryFixture.h"
#include "core_sync/tests/EventLoopApp.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

using test::awaitResult;

// A client device pairing through the real LAN client with a server device on loopback.
class LanPairingExchangeTest : public test::RepositoryTest {
protected:
    void SetUp() override {
        test::ensureEventLoopApp();
        awaitResult(server.ensureLocalCredential("secret"));
        auto config = localSyncServerConfig(server, "dev-server");
        ASSERT_TRUE(config);
        config->bindAddress = "127.0.0.1";
        config->port = 0;
        config->handler = [](const SyncRequestWithCaller&) { return QtFuture::makeReadyFuture(SyncResponse{}); };
        // Another grouping of the same code than the one the client types.
        config->machineCode = "w7wyd iwyrk 7qqkyn";
        http = std::make_unique<SyncServer>(*config);
        http->start();
    }

    // Each call builds a new service over the same client database, so a test can change the
    // device id from case to case while the peer table carries over.
    PairingService clientAs(const std::string& deviceId) {
        return PairingService(*db, std::make_shared<OplogWriter>(*db, deviceId), nullptr,
                              std::make_shared<LanPairingExchange>(std::make_shared<SyncClient>()), protector);
    }
    LanPairing request(const std::string& code, const std::string& password = "secret") {
        return {.displayName = "Laptop", .peerName = "Desk", .host = "127.0.0.1", .machineCode = code,
                .password = password, .port = http->port()};
    }

    std::shared_ptr<SecretProtector> protector = std::make_shared<SecretProtector>(dir.file("keys/secret.key"));
    std::unique_ptr<ZenPlotDatabase> serverDb = openZenPlotDatabase(dir.file("server.db"));
    // The initialiser uses serverDb and protector, so both must be declared above it. http comes
    // last and is therefore destroyed first, while the service and its database still exist.
    PairingService server{*serverDb, std::make_shared<OplogWriter>(*serverDb, std::string("dev-server")), nullptr,
                          nullptr, protector};
    std::unique_ptr<SyncServer> http;
};

TEST_F(LanPairingExchangeTest, PairsByPasswordWithTheServersCredential) {
    auto client = clientAs("dev-a");
    const PairOutcome out = awaitResult(client.pairWithPeer(request("W7WY-DIWY-RK7Q-QKYN")));
    EXPECT_EQ(out.peer.id, "dev-server");
    // The row keeps the grouping the server reported, not the dashed form typed in the request;
    // the two are compared without regard to grouping or case.
    EXPECT_EQ(out.peer.machineCode, "w7wyd iwyrk 7qqkyn");
    EXPECT_EQ(out.peer.lastPort, http->port());
    // The client derived the key the server holds for its password.
    const SyncLocalCredential credential = *server.loadLocalCredential();
    EXPECT_EQ(out.peer.secretSalt, credential.salt);
    EXPECT_EQ(client.sessionKeyFromPeer(*client.peers().findById("dev-server")), credential.key);
}

TEST_F(LanPairingExchangeTest, RefusalsStoreNothing) {
    struct Case {
        std::string deviceId, code, password, errorCode, message;
    };
    const std::string at = "peer at 127.0.0.1:" + std::to_string(http->port());
    // The "dev-server" case sends the right code and password, so the equal device ids are the one
    // reason left to refuse it.
    const std::vector<Case> cases = {
        // The server itself refuses a code that is not its own.
        {"dev-a", "5RZP-GFBU-ONFX-G3VM", "secret", "bad_machine_code", at + " rejected pairing"},
        {"dev-server", "W7MRITOQHY8RNSMD", "secret", "bad_request",
         "refusing to pair device \"dev-server\" with itself"},
        // Last: the server slows its next answer after a wrong password.
        {"dev-a", "W7MRITOQHY8RNSMD", "wrong", "bad_password", at + " rejected pairing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto client = clientAs(c.deviceId);
        try {
            awaitResult(client.pairWithPeer(request(c.code, c.password)));
            ADD_FAILURE() << "paired";
        } catch (const PairingException& e) {
            EXPECT_EQ(e.code(), c.errorCode);
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(db->syncPeer().count(), 0);
    }
}

TEST_F(LanPairingExchangeTest, UnreachablePortsFailWithTheTransportError) {
    auto client = clientAs("dev-a");
    LanPairing r = request("W7MRITOQHY8RNSMD");
    // A port beyond int must not wrap onto the listening one.
    r.port = (std::int64_t(1) << 32) + http->port();
    // Cut to 32 bits, 4294967296 + 41338 would be 41338 again. The server is still running here,
    // so such a cut would let the pairing succeed instead of throwing.
    EXPECT_THROW(awaitResult(client.pairWithPeer(r)), SyncTransportException);
    r.port = http->port();
    http->stop();
    EXPECT_THROW(awaitResult(client.pairWithPeer(r)), SyncTransportException);
    EXPECT_EQ(db->syncPeer().count(), 0);
}

TEST(LocalSyncServerConfig, NoneWithoutAPasswordAndRemovedCallersRefused) {
    test::TempDir dir;
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    PairingService pairing(*db, std::make_shared<OplogWriter>(*db, std::string("dev-s")), nullptr, nullptr,
                           std::make_shared<SecretProtector>(dir.file("secret.key")));
    EXPECT_FALSE(localSyncServerConfig(pairing, "dev-s"));
    awaitResult(pairing.ensureLocalCredential("pw"));
    const auto config = localSyncServerConfig(pairing, "dev-s");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->machineCode, generateMachineCode("dev-s", bytesFromText("dev-s")));
    EXPECT_EQ(config->sessionKey, pairing.loadLocalCredential()->key);
    // No session key is opened in this test, so the secret can be any text; the row only has to
    // exist so that it can be removed.
    SyncPeerRow row;
    row.id = "dev-b";
    row.machineCode = "AAAA-AAAA-AAAA-AAAA";
    row.secretHash = "protected";
    row.secretSalt = "c2FsdA==";
    row.transport = "lan";
    row.originDeviceId = "dev-s";
    pairing.peers().upsertPeer(row);
    // The same config object answers false and then true, so callerRemoved looks the caller up at
    // the time of the call and the server needs no new configuration after a removal.
    EXPECT_FALSE(config->callerRemoved("dev-b"));
    pairing.peers().removePeer("dev-b");
    EXPECT_TRUE(config->callerRemoved("dev-b"));
}

} // namespace
} // namespace zp
