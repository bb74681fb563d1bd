/*
 * Checks how PairingService makes, stores and reopens session keys, and how it pairs through a
 * faked LAN exchange. Keys are sealed by a SecretProtector whose key lives in a file outside the
 * database, so the tests delete that file or overwrite the stored text to bring about each
 * failure. Refusals are compared by code and full message, and a dump of the database taken before
 * and after a group of them shows that nothing was written. For LAN pairing, the fake exchange
 * plays back a prepared reply or exception and records what it was asked, so the order of calls
 * can be checked too.
 */
#include "core_sync/PairingService.h"
#include "core_sync/SyncEngine.h"

#include "core_data/tests/RepositoryFixture.h"
#include "core_sync/tests/EventLoopApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace zp {
namespace {

using test::awaitResult;

// Only a PairingException is caught. An exception of an unrelated type leaves this function and
// fails the test, so a refusal cannot be confused with, say, a transport failure. The checks do
// not abort, so a loop over cases goes on after a mismatch.
template <class F> void expectRefusal(F&& action, const std::string& code, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "expected PairingException(" << code << ")";
    } catch (const PairingException& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_EQ(e.message(), message);
    }
}

// Makes keys of a chosen length: 32 bytes is the length the service accepts, while the tests use
// 16 and 31 to be refused.
Bytes filled(std::size_t n, std::uint8_t value) { return Bytes(n, value); }

TEST(WebDavPairDerivation, KnownVectorWhicheverCodeComesFirst) {
    const std::string a = "W7WYDIWYRK7QQKYN", b = "5RZPGFBUONFXG3VM";
    // The pairs are both orders of the two codes, then a lower-case, dashed spelling of the first.
    // All must give one salt, because each device computes it alone and neither knows which code
    // the other puts first.
    for (const auto& [first, second] : {std::pair{a, b}, std::pair{b, a}, std::pair{std::string("w7wy-diwy-rk7q-qkyn"), b}}) {
        const Bytes salt = webDavPairSalt(first, second);
        EXPECT_EQ(base64Encode(salt), "StjohkVw+vjbHmjh1lquhg==");
        const Bytes key = awaitResult(deriveKey("secret", salt));
        // Exact values are pinned because both devices must arrive at the same key independently;
        // a change in the derivation would make a device disagree with one that still uses the
        // former one.
        EXPECT_EQ(base64Encode(key), "biT0kMUxL60oGnu/7ue4/vZIIye5ey7nqs1+r+cQ5Ug=");
        EXPECT_EQ(webDavPairKeyCheck(key), "f24c10afd886b9fb2d858dc5bcabe3d7ce29c7be9bf519fa8cebafa68e090dab");
    }
}

TEST(SecretProtectorTest, RoundTripsOnlyUnderItsOwnKeyFile) {
    test::TempDir dir;
    SecretProtector protector(dir.file("config/zenplot/secret.key"));
    const Bytes key = filled(32, 7);
    const Bytes sealed = protector.protect(key);
    // The sealed form must not be as long as a plain key, since length is how the tests below tell
    // a sealed value from a plain one.
    EXPECT_NE(sealed.size(), 32u);
    EXPECT_EQ(protector.unprotect(sealed), key);
    // The test never created this file or its directories, so they exist by now through the
    // protector's own work. The mask keeps the permission bits, and the comparison is exact: any
    // access for group or others fails it.
    EXPECT_EQ(std::filesystem::status(protector.keyFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Another key file, a flipped byte or a plain value never open.
    SecretProtector other(dir.file("elsewhere.key"));
    // Sealing something first makes sure the other key file exists, so the failure below comes
    // from a different key and not from a missing file.
    other.protect(key);
    EXPECT_EQ(other.unprotect(sealed), std::nullopt);
    Bytes tampered = sealed;
    tampered.back() ^= 1;
    EXPECT_EQ(protector.unprotect(tampered), std::nullopt);
    EXPECT_EQ(protector.unprotect(key), std::nullopt);

    // The key survives a new protector over the same file; without the file nothing opens.
    EXPECT_EQ(SecretProtector(protector.keyFile()).unprotect(sealed), key);
    std::filesystem::remove(protector.keyFile());
    // The same protector object sealed this value, yet it cannot open it once the file is gone, so
    // it does not fall back on a key kept in memory.
    EXPECT_EQ(protector.unprotect(sealed), std::nullopt);
}

class PairingServiceTest : public test::RepositoryTest {
protected:
    std::shared_ptr<OplogWriter> writer = std::make_shared<OplogWriter>(*db, std::string("dev-a"));
    std::shared_ptr<SecretProtector> protector = std::make_shared<SecretProtector>(dir.file("keys/secret.key"));
    // Writer and protector are declared above because this initialiser uses them. The fourth
    // argument, the LAN exchange, is null since the tests on this service never pair over the
    // network.
    PairingService service{*db, writer, nullptr, nullptr, protector};

    std::string stateValue(const std::string& key) {
        auto row = db->syncState().findById(key);
        return row ? row->value : std::string("<none>");
    }

    // A value in the form an older version stored it: plain base64 of the key.
    void storeState(const std::string& key, const std::string& value) {
        // The row's id is the key itself, so storing the same key again replaces the value; the
        // loop over bad keys depends on that.
        db->syncState().insertOnConflictUpdate(SyncStateCompanion::insert(
            {.id = key, .key = key, .value = value, .createdAt = start, .updatedAt = start, .originDeviceId = "dev-a"}));
    }

    // True for a plain key in base64 and false for a sealed one, so a false result on a stored
    // value shows that the key was not written in the clear.
    static bool decodesToKeyLength(const std::string& text) {
        auto raw = base64DecodeStrict(text);
        return raw && raw->size() == 32;
    }

    // A credential that is accepted as it stands. Each call returns a new one, so a test can spoil
    // one field without touching the next case.
    PeerCredential credential() {
        return {.peerDeviceId = "dev-b", .machineCode = "5RZP-GFBU-ONFX-G3VM", .displayName = "Desk",
                .host = "192.168.1.20", .port = 41338, .sessionKey = base64Encode(filled(32, 9)), .salt = "c2FsdA=="};
    }
};

TEST_F(PairingServiceTest, LocalCredentialIsMadeOnceAndStoredProtected) {
    expectRefusal([&] { awaitResult(service.ensureLocalCredential("")); }, "bad_password",
                  "a non-empty password is required to create a pairing credential");
    // The empty password is refused before any key is written, so a failed first attempt does not
    // leave half a credential.
    EXPECT_EQ(stateValue("sync_pair_key"), "<none>");

    const SyncLocalCredential made = awaitResult(service.ensureLocalCredential("secret"));
    // Deriving the key again from the password and the returned salt shows that the two belong
    // together, which a peer relies on when it derives the key from the salt it is sent.
    EXPECT_EQ(made.key, awaitResult(deriveKey("secret", *base64DecodeStrict(made.salt))));
    EXPECT_EQ(stateValue("sync_pair_salt"), made.salt);
    EXPECT_FALSE(decodesToKeyLength(stateValue("sync_pair_key")));
    EXPECT_EQ(service.loadLocalCredential(), made);

    // Another password keeps the credential; an empty one is refused even now.
    EXPECT_EQ(awaitResult(service.ensureLocalCredential("other")), made);
    expectRefusal([&] { awaitResult(service.ensureLocalCredential("")); }, "bad_password",
                  "a non-empty password is required to create a pairing credential");
    // Writing the key is a local row: no op-log entry leaves the device with it.
    EXPECT_TRUE(log().empty());
}

TEST_F(PairingServiceTest, LoadLocalCredentialRefusesUnusableKeysAndProtectsLegacyOnes) {
    EXPECT_EQ(service.loadLocalCredential(), std::nullopt);
    // A salt is in place from here on, so the refusals in the loop are due to the key alone: 31
    // bytes is one short, the second is not base64 and the third is empty.
    storeState("sync_pair_salt", "c2FsdA==");
    for (const std::string& bad : {base64Encode(filled(31, 1)), std::string("not base64!"), std::string()}) {
        storeState("sync_pair_key", bad);
        EXPECT_EQ(service.loadLocalCredential(), std::nullopt) << bad;
    }

    storeState("sync_pair_key", base64Encode(filled(32, 3)));
    EXPECT_EQ(service.loadLocalCredential(), (SyncLocalCredential{"c2FsdA==", filled(32, 3)}));
    // The first load accepted the plain key and replaced it with a sealed one. The load after this
    // line therefore takes the other path, through the protector, and must give the same 32 bytes.
    EXPECT_FALSE(decodesToKeyLength(stateValue("sync_pair_key")));
    EXPECT_EQ(service.loadLocalCredential(), (SyncLocalCredential{"c2FsdA==", filled(32, 3)}));
}

TEST_F(PairingServiceTest, ScannedCredentialIsCheckedInOrder) {
    struct Case {
        std::function<void(PeerCredential&)> change;
        std::string code, message;
    };
    // Where two fields are wrong, the message tells which check comes first. "%%" fails the
    // decoding, while 16 bytes encode to proper base64 and so get as far as the length check.
    const std::vector<Case> cases = {
        {[](auto& c) { c.peerDeviceId = ""; }, "bad_request", "a scanned credential needs the peer device id"},
        {[](auto& c) { c.host = ""; }, "bad_request", "a scanned credential needs the peer host"},
        // The port is checked before the key is looked at.
        {[](auto& c) { c.port = 0; c.sessionKey = "%%"; }, "bad_request", "port 0 is outside 1..65535"},
        {[](auto& c) { c.port = 65536; }, "bad_request", "port 65536 is outside 1..65535"},
        {[](auto& c) { c.machineCode = ""; }, "bad_machine_code", "a scanned credential needs the peer machine code"},
        {[](auto& c) { c.sessionKey = "%%"; }, "bad_signature", "the scanned session key is not base64"},
        {[](auto& c) { c.sessionKey = base64Encode(filled(16, 1)); }, "bad_signature",
         "the scanned session key must be 32 bytes, got 16"},
        {[](auto& c) { c.peerDeviceId = "dev-a"; }, "bad_request",
         "refusing to import device \"dev-a\" as its own peer"},
    };
    const std::string before = dump();
    for (const auto& c : cases) {
        PeerCredential cred = credential();
        c.change(cred);
        expectRefusal([&] { service.upsertPeerFromCredential(cred); }, c.code, c.message);
    }
    // One comparison after the loop covers all cases: a write by any of them would show up in the
    // dump.
    EXPECT_EQ(dump(), before);
}

TEST_F(PairingServiceTest, ScannedCredentialKeepsCursorAndTimesOfAnExistingRow) {
    const SyncPeerRow first = service.upsertPeerFromCredential(credential());
    EXPECT_EQ(first.rev, 1);
    EXPECT_EQ(first.transport, "lan");
    EXPECT_FALSE(decodesToKeyLength(first.secretHash));
    EXPECT_EQ(service.sessionKeyFromPeer(first), filled(32, 9));

    // The cursor and the sync time are set between the two imports, so a second import that
    // replaced the whole row would be caught by losing them.
    service.peers().savePullCursor("dev-b", {12, "dev-b"});
    service.peers().markSynced("dev-b", start + 5, "192.168.1.20", 41338);
    clock.advanceMillis(1000);
    PeerCredential moved = credential();
    moved.host = "192.168.1.21";
    const SyncPeerRow second = service.upsertPeerFromCredential(moved);
    const SyncPeerRow stored = *service.peers().findById("dev-b");
    // The returned row must equal the stored one, including the cursor and times it did not set
    // itself.
    EXPECT_EQ(stored, second);
    EXPECT_EQ(stored.pullCursor(), (SyncCursor{12, "dev-b"}));
    EXPECT_EQ(stored.lastSyncAt, start + 5);
    EXPECT_EQ(stored.createdAt, start);
    EXPECT_EQ(stored.updatedAt, start + 1000);
    // The first import gave 1 and the second makes it 2, so saving the cursor and marking the sync
    // in between did not count as revisions.
    EXPECT_EQ(stored.rev, 2);
    EXPECT_EQ(stored.lastHost, "192.168.1.21");
    // The text names the peer and its address only; the session key and the salt do not appear in
    // it.
    EXPECT_EQ(credential().toString(), "PeerCredential(peer: \"dev-b\", at: \"192.168.1.20:41338\")");
}

TEST_F(PairingServiceTest, SessionKeyFailuresNameThePeer) {
    SyncPeerRow peer = service.upsertPeerFromCredential(credential());
    // Kept so that the intact value can be put back after the loop has overwritten the field.
    const std::string stored = peer.secretHash;
    struct Case {
        std::string secret, message;
    };
    const std::vector<Case> cases = {
        {"", "no stored session key for peer \"dev-b\"; pair again"},
        {"*not base64*", "stored session key for peer \"dev-b\" is not base64"},
        {base64Encode(filled(16, 1)), "stored session key for peer \"dev-b\" has the wrong length"},
    };
    for (const auto& c : cases) {
        // Only this copy of the row changes. The service works from the row it is given, so the
        // database does not need to be touched.
        peer.secretHash = c.secret;
        expectRefusal([&] { service.sessionKeyFromPeer(peer); }, "bad_signature", c.message);
    }

    // Without the protector's key file (another computer, a wiped profile) the key is lost.
    peer.secretHash = stored;
    std::filesystem::remove(protector->keyFile());
    expectRefusal([&] { service.sessionKeyFromPeer(peer); }, "bad_signature",
                  "stored session key for peer \"dev-b\" cannot be opened on this device; pair again");
}

TEST_F(PairingServiceTest, SyncWithoutTheProtectorKeyFailsBeforeAnythingIsSent) {
    service.upsertPeerFromCredential(credential());
    std::filesystem::remove(protector->keyFile());
    int transports = 0;
    // The factory returns null and merely counts, since the engine must fail before asking for a
    // transport: looking up the key comes first.
    SyncEngine engine(
        *db, [] { return std::string("W7WY-DIWY-RK7Q-QKYN"); }, writer, service.peers(),
        [&](const SyncPeerRow&, const std::string&, const std::string&, const Bytes&) -> std::unique_ptr<SyncTransport> {
            ++transports;
            return nullptr;
        },
        [&](const SyncPeerRow& peer) { return service.sessionKeyFromPeer(peer); });
    QFuture<SyncRunResult> run = engine.syncWithPeer(*service.peers().findById("dev-b"));
    // syncWithPeer is called outside the check, so it has to report the failure through its
    // future, and waitForFinished rethrows it here. It arrives as the PairingException itself,
    // with its own code and message.
    expectRefusal([&] { run.waitForFinished(); }, "bad_signature",
                  "stored session key for peer \"dev-b\" cannot be opened on this device; pair again");
    EXPECT_EQ(transports, 0);
}

TEST_F(PairingServiceTest, LegacyPlainSessionKeyIsProtectedOnFirstRead) {
    SyncPeerRow peer = service.upsertPeerFromCredential(credential());
    SyncPeerCompanion plain;
    // Only the secret is set in this companion, so the update leaves the other columns, the
    // revision among them, as they were.
    plain.secretHash = base64Encode(filled(32, 4));
    db->syncPeer().updateById(plain, "dev-b");
    peer = *service.peers().findById("dev-b");

    EXPECT_EQ(service.sessionKeyFromPeer(peer), filled(32, 4));
    const SyncPeerRow after = *service.peers().findById("dev-b");
    EXPECT_FALSE(decodesToKeyLength(after.secretHash));
    EXPECT_EQ(service.sessionKeyFromPeer(after), filled(32, 4));
    // Sealing the old key changes how it is stored but not what it is, so the revision stays the
    // same.
    EXPECT_EQ(after.rev, peer.rev);
}

// The LAN pairing exchange as a peer answers it, without a network.
class FakePairingExchange : public PairingExchange {
public:
    PairingReply reply;
    std::exception_ptr failure;
    std::vector<std::string> calls;
    std::optional<WebDavSeed> offered;
    Bytes offeredKey;

    QFuture<PairingReply> pair(const std::string& deviceId, const std::string& displayName, const std::string& host,
                               const std::string& machineCode, const std::string& password,
                               std::int64_t port) override {
        calls.push_back("pair " + deviceId + " " + displayName + " " + host + ":" + std::to_string(port) + " " +
                        machineCode + " " + password);
        // A set failure takes precedence over the reply. It travels in the future and is not
        // thrown from the call, as a network error would be once the request is under way.
        if (failure) return QtFuture::makeExceptionalFuture<PairingReply>(failure);
        return QtFuture::makeReadyFuture(reply);
    }
    QFuture<bool> deliverWebDavSeed(const std::string& deviceId, const std::string& host,
                                    const std::string& machineCode, std::int64_t port, const WebDavSeed& seed,
                                    const Bytes& key) override {
        // The seed is left out of the recorded text and kept in offered, where it can be compared
        // as a value.
        calls.push_back("seed " + deviceId + " " + host + ":" + std::to_string(port) + " " + machineCode);
        offered = seed;
        offeredKey = key;
        // Resolves to false, and the test that offers a seed still expects pairing to succeed, so
        // the result of the delivery does not decide the outcome.
        return QtFuture::makeReadyFuture(false);
    }
};

struct MemorySeedSink : WebDavSeedSink {
    std::optional<WebDavSeed> held;
    std::optional<WebDavSeed> read() override { return held; }
    void write(const WebDavSeed& seed) override { held = seed; }
};

class LanPairingTest : public PairingServiceTest {
protected:
    std::shared_ptr<FakePairingExchange> exchange = std::make_shared<FakePairingExchange>();
    // A second service over the same database, writer and protector as the inherited one, but with
    // an exchange, so it is the one that can pair over the LAN.
    PairingService lan{*db, writer, nullptr, exchange, protector};

    void SetUp() override {
        exchange->reply = {.ok = true, .deviceId = "dev-b", .machineCode = "5rzp gfbu onfx g3vm", .salt = "c2FsdA==",
                           .key = filled(32, 5)};
    }
    LanPairing request() {
        return {.displayName = "My laptop", .peerName = "Desk", .host = "127.0.0.1",
                .machineCode = "5RZP-GFBU-ONFX-G3VM", .password = "secret", .port = 41338};
    }
};

TEST_F(LanPairingTest, PairsWhenThePeerReportsTheCodeInAnotherGrouping) {
    const PairOutcome out = awaitResult(lan.pairWithPeer(request()));
    // The display name and the code go out as typed. The peer name "Desk" is not sent; it only
    // labels the row on this device.
    EXPECT_EQ(exchange->calls,
              (std::vector<std::string>{"pair dev-a My laptop 127.0.0.1:41338 5RZP-GFBU-ONFX-G3VM secret"}));
    const SyncPeerRow stored = *lan.peers().findById("dev-b");
    EXPECT_EQ(out.peer, stored);
    EXPECT_EQ(stored.displayName, "Desk"); // the peer's name, not this device's
    EXPECT_EQ(stored.machineCode, "5rzp gfbu onfx g3vm");
    EXPECT_EQ(stored.secretSalt, "c2FsdA==");
    EXPECT_EQ(stored.lastHost, "127.0.0.1");
    EXPECT_EQ(stored.lastPort, 41338);
    EXPECT_EQ(stored.transport, "lan");
    EXPECT_FALSE(decodesToKeyLength(stored.secretHash));
    EXPECT_EQ(lan.sessionKeyFromPeer(stored), filled(32, 5));
}

TEST_F(LanPairingTest, RefusalsStoreNothing) {
    struct Case {
        std::function<void(PairingReply&)> change;
        std::string code, message;
    };
    // A refusal without an error code becomes bad_request. A wrong machine code is shown without
    // its grouping, so "W7WY-DIWY-RK7Q-QKYN" appears as "W7WYDIWYRK7QQKYN", the form in which
    // codes are compared.
    const std::vector<Case> cases = {
        {[](auto& r) { r.ok = false; r.error = "bad_password"; }, "bad_password",
         "peer at 127.0.0.1:41338 rejected pairing"},
        {[](auto& r) { r.ok = false; }, "bad_request", "peer at 127.0.0.1:41338 rejected pairing"},
        {[](auto& r) { r.machineCode = "W7WY-DIWY-RK7Q-QKYN"; }, "bad_machine_code",
         "peer answered with machine code \"W7WYDIWYRK7QQKYN\", expected \"5RZPGFBUONFXG3VM\""},
        {[](auto& r) { r.machineCode = ""; }, "bad_machine_code",
         "peer answered with machine code \"\", expected \"5RZPGFBUONFXG3VM\""},
        {[](auto& r) { r.deviceId = ""; }, "bad_request", "peer at 127.0.0.1:41338 did not report its device id"},
        {[](auto& r) { r.deviceId = "dev-a"; }, "bad_request", "refusing to pair device \"dev-a\" with itself"},
        {[](auto& r) { r.salt = ""; }, "bad_request", "peer at 127.0.0.1:41338 did not return usable credentials"},
        {[](auto& r) { r.key.clear(); }, "bad_request", "peer at 127.0.0.1:41338 did not return usable credentials"},
    };
    const std::string before = dump();
    const PairingReply good = exchange->reply;
    for (const auto& c : cases) {
        // Starting again from the good reply keeps each case to its own change; otherwise the
        // first case's ok = false would hide all later ones.
        exchange->reply = good;
        c.change(exchange->reply);
        expectRefusal([&] { awaitResult(lan.pairWithPeer(request())); }, c.code, c.message);
    }
    EXPECT_EQ(dump(), before);
}

TEST_F(LanPairingTest, TransportFailurePassesUnchanged) {
    exchange->failure = std::make_exception_ptr(ZenPlotException("could not reach 127.0.0.1:41338: refused"));
    try {
        awaitResult(lan.pairWithPeer(request()));
        ADD_FAILURE();
    } catch (const PairingException&) {
        ADD_FAILURE() << "wrapped";
    } catch (const ZenPlotException& e) {
        // The text is exactly what the exchange reported: pairing adds no prefix and no pairing
        // code, so callers can tell an unreachable peer from one that refused.
        EXPECT_STREQ(e.what(), "could not reach 127.0.0.1:41338: refused");
    }
}

TEST_F(LanPairingTest, SeedsTravelBothWaysAfterThePeerIsStored) {
    MemorySeedSink sink;
    exchange->reply.webDavSeed = WebDavSeed{"https://dav.example/", "ann", "pw"};
    LanPairing req = request();
    // The request holds a plain pointer, so the sink has to live until pairing has finished.
    req.webDavSeedSink = &sink;
    req.webDavSeed = WebDavSeed{"https://mine.example/", "me", "mypw"};
    awaitResult(lan.pairWithPeer(req));
    EXPECT_EQ(sink.held, (WebDavSeed{"https://dav.example/", "ann", "pw"}));
    // Stops the test if the delivery is missing, since the next line reads the second entry. The
    // order shows that the seed is offered after the pairing call.
    ASSERT_EQ(exchange->calls.size(), 2u);
    EXPECT_EQ(exchange->calls[1], "seed dev-a 127.0.0.1:41338 5RZP-GFBU-ONFX-G3VM");
    EXPECT_EQ(exchange->offered, req.webDavSeed);
    // The key handed over with the seed is the one from this pairing's reply, thirty-two bytes of
    // 5.
    EXPECT_EQ(exchange->offeredKey, filled(32, 5));

    // An empty seed is not offered.
    exchange->calls.clear();
    req.webDavSeed = WebDavSeed{};
    awaitResult(lan.pairWithPeer(req));
    // The single call left is the pairing itself, which also succeeds for a peer that is already
    // stored.
    EXPECT_EQ(exchange->calls.size(), 1u);
}

} // namespace
} // namespace zp
