/*
 * Exercises SyncClient over real HTTP against an in-process peer, while every time limit is a
 * manual timer that elapses only when a test fires it. A test sets the peer's reply for a path,
 * starts a call that returns a future, and lets await() or failure() run it to its end. It then
 * checks the result or exception, and often the requests the peer recorded. A route stays in force
 * until it is set again, so a reply must be replaced before the next call starts.
 */
#include "core_sync/SyncClient.h"

#include "core_sync/tests/LanTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

using test::LocalHttpResponse;

// Seals and signs the client's requests; the tests use the same bytes to verify and open what the
// peer recorded.
const Bytes key(32, 5);

class SyncClientTest : public ::testing::Test {
protected:
    // The fixed cursor {4, "dev-b"} reappears in the request JSON checked below, so changing it
    // here breaks those expected strings.
    QFuture<SyncResult> sync(const std::string& deviceId = "dev-a", std::vector<SyncOp> ops = {}) {
        return client.sync({4, "dev-b"}, deviceId, "127.0.0.1", ops, peer.port(), key);
    }
    // result() rethrows an exception stored in the future, so a call that fails unexpectedly ends
    // the test with that exception instead of returning a value.
    template <class T> T await(const QFuture<T>& future) {
        EXPECT_TRUE(test::awaitFuture(future));
        return future.result();
    }
    // E is named by the caller and T is deduced from the future. The handler for E must stay ahead
    // of the std::exception one, which would otherwise catch it first. The exception is returned
    // by value so the caller can inspect it after the handler has ended; a wrong or absent
    // exception is recorded as a failure and a blank E is returned.
    template <class E, class T> E failure(const QFuture<T>& future) {
        EXPECT_TRUE(test::awaitFuture(future));
        try {
            future.result();
        } catch (const E& e) {
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "other failure: " << e.what();
        }
        ADD_FAILURE() << "no failure";
        return E("");
    }
    // Takes the port from the running peer, since the client's messages quote host and port
    // together.
    std::string where() const { return "127.0.0.1:" + std::to_string(peer.port()); }

    QCoreApplication& app = test::eventLoopApp(); // before any network object
    // Declared before client because client's initializer calls timers.factory(); being destroyed
    // in reverse order, the timers also outlive the client.
    test::ManualTimers timers;
    SyncClient client{timers.factory()};
    test::LocalHttpServer peer;
};

TEST_F(SyncClientTest, SilentPeerTimesOutNamingTheExchange) {
    peer.route("/zenplot/sync", LocalHttpResponse{.hang = true});
    peer.route("/zenplot/pair", LocalHttpResponse{.hang = true});
    auto syncing = sync();
    auto pairing = client.pair("dev-a", "Laptop", "127.0.0.1", "CODE", "pw", peer.port());
    // The peer can hold both requests before the client has seen its connections open, so
    // wait for the connect limits to be stopped too.
    ASSERT_TRUE(test::spinUntil([&] { return peer.requests().size() == 2 && timers.waiting().size() == 2; }));
    // One whole-exchange limit per call is left, in the order the calls were started: 5000 ms for
    // sync, 20000 ms for pair.
    EXPECT_EQ(timers.waiting(), (std::vector<long long>{5000, 20000}));
    // A hanging peer alone does not end the call; only firing the limit does.
    EXPECT_FALSE(syncing.isFinished());
    timers.fireAll();
    EXPECT_EQ(failure<SyncTimeoutException>(syncing).message(),
              "POST /zenplot/sync to " + where() + " exceeded 5000 ms");
    // what() puts the exception's type name before the text, while message() above gives the bare
    // text.
    EXPECT_STREQ(failure<SyncTimeoutException>(pairing).what(),
                 ("SyncTimeoutException: POST /zenplot/pair to " + where() + " exceeded 20000 ms").c_str());
}

TEST_F(SyncClientTest, PairingWithoutAConnectionFailsAfterTheConnectLimit) {
    peer.route("/zenplot/pair", LocalHttpResponse{.hang = true});
    // Fired before the event loop ran, so before the request could be sent.
    auto pairing = client.pair("dev-a", "Laptop", "127.0.0.1", "CODE", "pw", peer.port());
    // Pair starts its 20000 ms exchange limit first and its 5000 ms connect limit second, which is
    // why index 1 is fired next.
    ASSERT_EQ(timers.waiting(), (std::vector<long long>{20000, 5000}));
    // std::exchange empties the timer's slot before the callback runs, so the same callback cannot
    // be fired a second time.
    std::exchange(timers.started[1]->fire, nullptr)(); // the connection's limit, not the exchange's
    EXPECT_EQ(failure<SyncTransportException>(pairing).message(),
              "could not reach " + where() + ": no connection within 5000 ms");
}

TEST_F(SyncClientTest, NothingListeningCannotBeReached) {
    const int port = test::closedPort();
    auto syncing = client.sync({}, "dev-a", "127.0.0.1", {}, port, key);
    const auto e = failure<SyncTransportException>(syncing);
    // rfind(prefix, 0) == 0 means "starts with". What follows the prefix is not pinned; the next
    // check only requires that some reason follows.
    EXPECT_EQ(e.message().rfind("could not reach 127.0.0.1:" + std::to_string(port) + ": ", 0), 0u) << e.message();
    EXPECT_GT(e.message().size(), ("could not reach 127.0.0.1:" + std::to_string(port) + ": ").size());
    // No reply arrived, so there is no HTTP status to report.
    EXPECT_FALSE(e.status());
}

TEST_F(SyncClientTest, RepliesAreReadByStatusAndOk) {
    const SyncOp op{"todo", "t1", "upsert", {{"title", "买菜"}}, 7, "dev-b", 1};
    struct Case {
        int status;
        std::string body;
        bool ok;
        std::size_t ops;
    };
    // Built with the real serializer, so the accepted case follows the wire format when that
    // changes.
    const std::string good = SyncResponse{1, true, {7, "dev-b"}, 0, 0, {op}, std::nullopt}.toJson().dump();
    // Success needs both a 200 and a JSON true in "ok": a 401 carrying true is refused, and so is
    // the string "true". An empty body or an array under 200 yields a result that is not ok rather
    // than an exception.
    for (const Case& c : std::vector<Case>{{200, good, true, 1},
                                           {200, "", false, 0},
                                           {200, "[1,2]", false, 0},
                                           {401, R"({"v":1,"ok":true})", false, 0},
                                           {200, R"({"ok":"true"})", false, 0},
                                           {400, R"({"ok":false,"error":"bad_version"})", false, 0}}) {
        peer.route("/zenplot/sync", LocalHttpResponse{c.status, c.body});
        const SyncResult result = await(sync());
        EXPECT_EQ(result.ok, c.ok) << c.status << " " << c.body;
        EXPECT_EQ(result.ops.size(), c.ops) << c.body;
        EXPECT_FALSE(result.ackCursor);
        // None of the refused bodies holds a cursor, so a refused reply must leave the default one
        // and not echo the 4 that was sent.
        if (!c.ok && c.body.find("lamport") == std::string::npos) EXPECT_EQ(result.cursor, SyncCursor{});
    }
    peer.route("/zenplot/sync", LocalHttpResponse{400, R"({"ok":false,"error":"bad_version"})"});
    EXPECT_EQ(await(sync()).error, "bad_version");
    // Both the connect limit and the exchange limit must be stopped once a reply is in, on refused
    // replies as well.
    EXPECT_EQ(timers.waiting(), std::vector<long long>{}) << "finished exchanges leave no timer";
}

TEST_F(SyncClientTest, UnreadableRepliesFail) {
    // A body that is not JSON under an error status becomes a transport failure that keeps the
    // status, unlike the empty 200 body above, which is merely not ok.
    peer.route("/zenplot/sync", LocalHttpResponse{500, "<html>oops</html>", "text/html"});
    const auto e = failure<SyncTransportException>(sync());
    EXPECT_EQ(e.status(), 500);
    EXPECT_STREQ(e.what(), ("SyncTransportException: reply from " + where() + " was not JSON (status 500)").c_str());

    // Well-formed JSON with a number where error text belongs is a type error, separate from text
    // that cannot be parsed.
    peer.route("/zenplot/sync", LocalHttpResponse{200, R"({"ok":true,"error":5})"});
    failure<SyncRecordTypeError>(sync());
    // An ordinary literal, not a raw one, so that \xff becomes a single byte; that byte is never
    // valid in UTF-8, and the parser rejects the text.
    peer.route("/zenplot/sync", LocalHttpResponse{200, "{\"ok\":\"\xff\"}"});
    failure<SyncJsonFormatError>(sync());
}

TEST_F(SyncClientTest, RequestIsSealedSignedAndNamesTheCallerOnlyWhenKnown) {
    peer.route("/zenplot/sync", LocalHttpResponse{200, "{}"});
    const SyncOp op{"todo", "t1", "upsert", {{"title", "x"}}, 3, "dev-a", 1};
    await(sync("dev-a", {op}));
    // An empty device id means the caller is unknown, so the field must be left out and not sent
    // as an empty string.
    await(sync(""));
    const auto requests = peer.requests();
    // Must stop the test on a mismatch, because the checks below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    std::vector<SyncJson> opened;
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.at("content-type"), "application/json");
        EXPECT_EQ(request.headers.at("x-zenplot-nonce").size(), 32u);
        // The signature covers the sealed body exactly as sent, so it is checked on the raw text
        // before anything is decoded.
        EXPECT_TRUE(verifyBody(key, request.body, request.headers.at("x-zenplot-sig")));
        opened.push_back(parseSyncJson(textFromBytes(open(key, EncryptedPayload::decode(request.body)))));
    }
    EXPECT_NE(requests[0].headers.at("x-zenplot-nonce"), requests[1].headers.at("x-zenplot-nonce"));
    // Compared as text, which also pins the field order: v, cursor, ops, deviceId.
    EXPECT_EQ(encodeSyncJson(opened[0]),
              R"({"v":1,"cursor":{"lamport":4,"deviceId":"dev-b"},"ops":[)" + encodeSyncJson(op.toJson()) +
                  R"(],"deviceId":"dev-a"})");
    // With no operations, "ops" is still present as an empty array, while "deviceId" is gone.
    EXPECT_EQ(encodeSyncJson(opened[1]), R"({"v":1,"cursor":{"lamport":4,"deviceId":"dev-b"},"ops":[]})");
}

TEST_F(SyncClientTest, PairingTrustsOnlyTheReplysOk) {
    const std::string salt = base64Encode(Bytes(16, 9));
    // The client receives the salt as base64 and must reach this same key from the 16 decoded
    // bytes and the password.
    const Bytes derived = deriveKey("pw", Bytes(16, 9)).result();
    const WebDavSeed seed{"https://dav.example/zenplot/", "me", "secret"};
    SyncJson accepted = PairResponse{true, "dev-b", "WXYZ-WXYZ-WXYZ-WXYZ", salt, 1, std::nullopt,
                                     sealWebDavSeed(derived, seed)}
                            .toJson();
    // Pairing accepts ok:true even under status 500, whereas sync refuses ok:true under 401.
    peer.route("/zenplot/pair", LocalHttpResponse{500, accepted.dump()});
    const PairResult ok = await(client.pair("dev-a", "Laptop", "127.0.0.1", "wxyzwxyzwxyzwxyz", "pw", peer.port()));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.deviceId, "dev-b");
    EXPECT_EQ(ok.machineCode, "WXYZ-WXYZ-WXYZ-WXYZ");
    EXPECT_EQ(ok.salt, salt);
    EXPECT_EQ(ok.key, derived);
    EXPECT_EQ(ok.webDavSeed, seed);
    const SyncJson sent = parseSyncJson(peer.requests().back().body);
    EXPECT_EQ(sent["password"], "pw");
    // The code goes out as typed, in lower case and without dashes; the result's machineCode comes
    // from the reply instead.
    EXPECT_EQ(sent["machineCode"], "wxyzwxyzwxyzwxyz");
    EXPECT_EQ(sent["displayName"], "Laptop");

    // A seed sealed under another key is simply not offered.
    accepted["webdav"] = sealWebDavSeed(Bytes(32, 1), seed);
    peer.route("/zenplot/pair", LocalHttpResponse{200, accepted.dump()});
    EXPECT_EQ(await(client.pair("dev-a", "Laptop", "127.0.0.1", "c", "pw", peer.port())).webDavSeed, std::nullopt);

    // An accepted pairing without a salt cannot yield a key, so an empty salt fails the call
    // instead of returning a result.
    peer.route("/zenplot/pair", LocalHttpResponse{200, R"({"ok":true,"salt":""})"});
    EXPECT_EQ(failure<SyncTransportException>(client.pair("dev-a", "L", "127.0.0.1", "c", "pw", peer.port())).message(),
              "pairing reply carried no salt");
    // A refusal that names no error is reported as "bad_request"; the next case shows that a named
    // error is passed through.
    peer.route("/zenplot/pair", LocalHttpResponse{200, R"({"ok":false})"});
    EXPECT_EQ(await(client.pair("dev-a", "L", "127.0.0.1", "c", "pw", peer.port())).error, "bad_request");
    peer.route("/zenplot/pair", LocalHttpResponse{401, R"({"ok":false,"protocolVersion":1,"error":"bad_password"})"});
    EXPECT_EQ(await(client.pair("dev-a", "L", "127.0.0.1", "c", "pw", peer.port())).error, "bad_password");
}

TEST_F(SyncClientTest, SeedDeliveryIsTrueOnlyWhenAcknowledged) {
    const WebDavSeed seed{"https://dav.example/", "me", "pw"};
    // No route is set yet: an empty seed gives false before any request is made.
    EXPECT_FALSE(await(client.deliverWebDavSeed("dev-a", "127.0.0.1", "CODE", peer.port(), WebDavSeed{}, key)));
    EXPECT_TRUE(peer.requests().empty()) << "an empty seed is never sent";

    peer.route("/zenplot/pair", LocalHttpResponse{200, R"({"ok":true})"});
    EXPECT_TRUE(await(client.deliverWebDavSeed("dev-a", "127.0.0.1", "CODE", peer.port(), seed, key)));
    const SyncJson sent = parseSyncJson(peer.requests().back().body);
    EXPECT_EQ(sent["machineCode"], "CODE");
    // The seed travels sealed under the shared key, so it is opened before comparing.
    EXPECT_EQ(openWebDavSeed(key, sent["webdav"]), seed);

    // Delivery needs a success status as well as ok:true, so the 500 is refused here although
    // pair() accepts one. Text that is not JSON gives false, not an exception.
    for (const LocalHttpResponse& r : {LocalHttpResponse{500, R"({"ok":true})"}, LocalHttpResponse{200, "no json"},
                                       LocalHttpResponse{400, R"({"ok":false,"error":"bad_request"})"}}) {
        peer.route("/zenplot/pair", r);
        EXPECT_FALSE(await(client.deliverWebDavSeed("dev-a", "127.0.0.1", "CODE", peer.port(), seed, key))) << r.body;
    }
    // An unreachable peer also gives plain false, where sync() fails with a transport exception.
    EXPECT_FALSE(await(client.deliverWebDavSeed("dev-a", "127.0.0.1", "CODE", test::closedPort(), seed, key)));
}

} // namespace
} // namespace zp
