#include "core_sync/SyncServer.h"

#include "core_sync/SyncClient.h"
#include "core_sync/WebDavSeed.h"
#include "core_sync/tests/LanTestSupport.h"

#include <QPromise>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zp {
namespace {

using test::RawHttp;
using test::RawReply;

const std::string password = "correct horse";
const std::string saltText = base64Encode(Bytes(16, 7));
const std::string machineCode = "ABCD-EFGH-JKLM-NPQR";

const Bytes& credentialKey() {
    static const Bytes key = deriveKey(password, *base64DecodeStrict(saltText)).result();
    return key;
}

SyncJson json(const std::string& text) { return parseSyncJson(text); }

// Connections from one loopback address that start a request and never finish it; closed
// when the flood goes away.
class UnfinishedRequests {
public:
    ~UnfinishedRequests() { closeAll(); }
    // False when the system refused a socket, so the test stops instead of testing less.
    bool open(const std::string& from, int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return false;
            fds_.push_back(fd);
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from.c_str(), &source.sin_addr);
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(static_cast<std::uint16_t>(port));
            target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) return false;
            // Completes in the kernel's backlog even while the server accepts nothing.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) return false;
            const std::string head = "GET /zenplot/hello HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head.size())) return false;
        }
        return true;
    }
    void closeAll() {
        for (int fd : fds_) ::close(fd);
        fds_.clear();
    }

private:
    std::vector<int> fds_;
};

class SyncServerTest : public ::testing::Test {
protected:
    SyncServerConfig config() {
        SyncServerConfig c;
        c.deviceId = "dev-server";
        c.machineCode = machineCode;
        c.sessionKey = credentialKey();
        c.salt = saltText;
        c.port = 0;
        c.bindAddress = "127.0.0.1";
        c.timers = timers.factory();
        c.handler = [this](const SyncRequestWithCaller& request) {
            handled.push_back(request);
            if (pending) return pending->future();
            SyncResponse response;
            response.v = 1;
            response.ok = true;
            response.cursor = {request.ops.empty() ? 0 : request.ops.back().lamport, "dev-server"};
            response.ops = answerOps;
            return QtFuture::makeReadyFuture(response);
        };
        c.callerRemoved = [this](const std::string& id) { return removed.count(id) > 0; };
        return c;
    }

    SyncServer& started() {
        server = std::make_unique<SyncServer>(config());
        server->start();
        return *server;
    }

    // A sync request exactly as a client seals and signs it; the nonce is the caller's.
    RawReply postSync(const std::string& plaintext, const std::string& nonce, const Bytes& key = credentialKey()) {
        const std::string body = seal(key, bytesFromText(plaintext)).encode();
        return http.send("POST", server->port(), "/zenplot/sync", body,
                         {{"X-Zenplot-Nonce", nonce}, {"X-Zenplot-Sig", signBody(key, body)}});
    }
    RawReply postPair(const SyncJson& body) {
        return http.send("POST", server->port(), "/zenplot/pair", encodeSyncJson(body));
    }
    static std::string batch(std::int64_t v = 1) {
        return encodeSyncJson(SyncJson{{"v", v}, {"cursor", {{"lamport", 0}, {"deviceId", ""}}}, {"ops", SyncJson::array()},
                                       {"deviceId", "dev-client"}});
    }
    static SyncJson pairBody(const std::string& code, const std::string& pw) {
        return PairRequest{1, code, pw, "dev-client", "Laptop", randomNonceHex()}.toJson();
    }
    static std::string errorOf(const RawReply& reply) {
        const SyncJson body = json(reply.body);
        return body.value("error", std::string("<none>"));
    }

    QCoreApplication& app = test::eventLoopApp(); // before any network object
    test::ManualTimers timers;
    RawHttp http;
    std::unique_ptr<SyncServer> server;
    std::vector<SyncRequestWithCaller> handled;
    std::vector<SyncOp> answerOps;
    std::set<std::string> removed;
    std::unique_ptr<QPromise<SyncResponse>> pending;
};

TEST_F(SyncServerTest, RoutesAnswerByExactPathAndMethod) {
    started();
    struct Case {
        std::string method, path;
        int status;
    };
    for (const Case& c : std::vector<Case>{{"GET", "/zenplot/sync", 405},
                                           {"POST", "/zenplot/hello", 405},
                                           {"get", "/zenplot/hello", 405},
                                           {"GET", "/zenplot/pair", 405},
                                           {"GET", "/zenplot/hello/", 404},
                                           {"GET", "/zenplot", 404},
                                           {"POST", "/other", 404}}) {
        const RawReply reply = http.send(c.method, server->port(), c.path);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(reply.body, R"({"ok":false,"error":"bad_request"})") << c.method << " " << c.path;
        EXPECT_EQ(reply.headers.at("content-type"), "application/json");
        EXPECT_EQ(reply.headers.at("connection"), "close");
    }
    const RawReply hello = http.send("GET", server->port(), "/zenplot/hello?probe=1");
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.body,
              R"({"v":1,"ok":true,"deviceId":"dev-server","machineCode":"ABCD-EFGH-JKLM-NPQR","protocolVersion":1})");
    EXPECT_EQ(hello.headers.at("connection"), "close");
}

TEST_F(SyncServerTest, SignatureAndNonceAreCheckedBeforeTheBodyIsOpened) {
    started();
    const int port = server->port();
    const std::string junk = "not a sealed payload";
    const std::string signature = signBody(credentialKey(), junk);
    const std::vector<std::map<std::string, std::string>> cases = {
        {{"X-Zenplot-Sig", signature}},                                       // no nonce
        {{"X-Zenplot-Nonce", randomNonceHex()}, {"X-Zenplot-Sig", ""}},       // empty signature
        {{"X-Zenplot-Nonce", randomNonceHex()}, {"X-Zenplot-Sig", signBody(Bytes(32, 1), junk)}}, // other key
    };
    for (const auto& headers : cases) {
        const RawReply reply = http.send("POST", port, "/zenplot/sync", junk, headers);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.body,
                  R"({"v":1,"ok":false,"cursor":{"lamport":0,"deviceId":""},"applied":0,"conflicts":0,"ops":[],"error":"bad_signature"})");
    }
    // Signed right, so only now is the body opened.
    const RawReply opened = http.send("POST", port, "/zenplot/sync", junk,
                                      {{"X-Zenplot-Nonce", randomNonceHex()}, {"X-Zenplot-Sig", signature}});
    EXPECT_EQ(opened.status, 400);
    EXPECT_EQ(errorOf(opened), "bad_request");
    EXPECT_TRUE(handled.empty());
}

TEST_F(SyncServerTest, EachNonceIsAcceptedOnce) {
    started();
    const std::string nonce = randomNonceHex();
    EXPECT_EQ(postSync(batch(), nonce).status, 200);
    const RawReply again = postSync(batch(), nonce);
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(errorOf(again), "replay_nonce");
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(SyncServerTest, RefusedBodiesDoNotUseUpTheirNonce) {
    started();
    struct Case {
        std::string plaintext;
        int status;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{"[1]", 400, "bad_request"},
                                           {"{\"v\":", 400, "bad_request"},
                                           {"\xff\xfe", 400, "bad_request"},
                                           {batch(2), 400, "bad_version"},
                                           {batch(0), 400, "bad_version"}}) {
        const std::string nonce = randomNonceHex();
        const RawReply refused = postSync(c.plaintext, nonce);
        EXPECT_EQ(refused.status, c.status) << c.plaintext;
        EXPECT_EQ(errorOf(refused), c.error) << c.plaintext;
        EXPECT_EQ(postSync(batch(), nonce).status, 200) << "nonce of " << c.plaintext << " was kept";
    }
    EXPECT_EQ(handled.size(), 5u);
}

TEST_F(SyncServerTest, NonceMemoryKeepsTheNewest1024) {
    started();
    for (int i = 0; i <= 1024; ++i) ASSERT_EQ(postSync(batch(), "nonce-" + std::to_string(i)).status, 200) << i;
    EXPECT_EQ(errorOf(postSync(batch(), "nonce-1")), "replay_nonce");
    EXPECT_EQ(postSync(batch(), "nonce-0").status, 200);
}

TEST_F(SyncServerTest, StopForgetsNoncesAndPort) {
    started();
    const std::string nonce = randomNonceHex();
    EXPECT_EQ(postSync(batch(), nonce).status, 200);
    server->stop();
    EXPECT_EQ(server->port(), 0);
    server->stop();
    server->start();
    EXPECT_NE(server->port(), 0);
    EXPECT_EQ(postSync(batch(), nonce).status, 200);
}

TEST_F(SyncServerTest, TakenPortFallsBackToOneTheSystemPicks) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress("127.0.0.1"), 0));
    SyncServerConfig c = config();
    c.port = holder.serverPort();
    SyncServer fallback(c);
    fallback.start();
    EXPECT_NE(fallback.port(), 0);
    EXPECT_NE(fallback.port(), holder.serverPort());
    EXPECT_EQ(http.send("GET", fallback.port(), "/zenplot/hello").status, 200);
}

TEST_F(SyncServerTest, HandlerGetsTheCallerAndChineseTextTravelsIntact) {
    started();
    const SyncOp op{"plan_item", "p1", "upsert", {{"title", "写周报 ✓"}}, 3, "dev-server", 1};
    answerOps = {op};
    SyncClient client;
    auto named = client.sync({}, "dev-client", "127.0.0.1", {op}, server->port(), credentialKey());
    ASSERT_TRUE(test::awaitFuture(named));
    ASSERT_TRUE(named.result().ok);
    EXPECT_EQ(named.result().ops, std::vector<SyncOp>{op});
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].callerId, "dev-client");
    EXPECT_EQ(handled[0].ops, std::vector<SyncOp>{op});
}

TEST_F(SyncServerTest, RequestNamingNoDeviceOrARemovedOneIsRefused) {
    started();
    removed.insert("dev-gone");
    // Every peer holds the one key, so a removed device could otherwise just leave its name out.
    SyncJson anonymous = parseSyncJson(batch());
    anonymous.erase("deviceId");
    SyncJson named = anonymous;
    named["deviceId"] = "dev-new";
    std::vector<SyncJson> cases = {anonymous};
    for (SyncJson id : {SyncJson(""), SyncJson(7), SyncJson(nullptr), SyncJson("dev-gone")}) {
        SyncJson body = anonymous;
        body["deviceId"] = id;
        cases.push_back(body);
    }
    for (const SyncJson& body : cases) {
        const std::string nonce = randomNonceHex();
        const RawReply refused = postSync(encodeSyncJson(body), nonce);
        EXPECT_EQ(refused.status, 401) << body.dump();
        EXPECT_EQ(errorOf(refused), "bad_signature") << body.dump();
        EXPECT_EQ(postSync(encodeSyncJson(named), nonce).status, 200) << "nonce of " << body.dump() << " was kept";
    }
    EXPECT_EQ(handled.size(), cases.size());
    for (const auto& request : handled) EXPECT_EQ(request.callerId, "dev-new");
    handled.clear();

    SyncClient client;
    auto refused = client.sync({}, "dev-gone", "127.0.0.1", {}, server->port(), credentialKey());
    ASSERT_TRUE(test::awaitFuture(refused));
    EXPECT_FALSE(refused.result().ok);
    EXPECT_EQ(refused.result().error, "bad_signature");
    EXPECT_TRUE(handled.empty());
    auto served = client.sync({}, "dev-new", "127.0.0.1", {}, server->port(), credentialKey());
    ASSERT_TRUE(test::awaitFuture(served));
    EXPECT_TRUE(served.result().ok);
}

TEST_F(SyncServerTest, FailingHandlerIsAnInternalErrorAndServingGoesOn) {
    SyncServerConfig c = config();
    int calls = 0;
    c.handler = [&calls](const SyncRequestWithCaller&) -> QFuture<SyncResponse> {
        if (++calls == 1) throw std::runtime_error("disk full");
        return QtFuture::makeExceptionalFuture<SyncResponse>(std::make_exception_ptr(std::runtime_error("late")));
    };
    server = std::make_unique<SyncServer>(c);
    server->start();
    for (int i = 0; i < 2; ++i) {
        const RawReply reply = postSync(batch(), randomNonceHex());
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.body, R"({"ok":false,"error":"internal_error"})");
    }
    EXPECT_EQ(http.send("GET", server->port(), "/zenplot/hello").status, 200);
}

TEST_F(SyncServerTest, SlowHandlerHoldsOnlyItsOwnConnection) {
    started();
    pending = std::make_unique<QPromise<SyncResponse>>();
    pending->start();
    const std::string body = seal(credentialKey(), bytesFromText(batch())).encode();
    auto waiting = http.start("POST", server->port(), "/zenplot/sync", body,
                              {{"X-Zenplot-Nonce", randomNonceHex()}, {"X-Zenplot-Sig", signBody(credentialKey(), body)}});
    ASSERT_TRUE(test::spinUntil([&] { return handled.size() == 1; }));
    EXPECT_EQ(http.send("GET", server->port(), "/zenplot/hello").status, 200);
    EXPECT_FALSE(waiting->finished);
    SyncResponse response;
    response.v = 1;
    response.ok = true;
    response.cursor = {9, "dev-server"};
    pending->addResult(response);
    pending->finish();
    ASSERT_TRUE(test::spinUntil([&] { return waiting->finished; }));
    EXPECT_EQ(waiting->status, 200);
    EXPECT_EQ(json(waiting->body)["cursor"]["lamport"], 9);

    // Stopping with an answer outstanding drops the connection without harm.
    pending = std::make_unique<QPromise<SyncResponse>>();
    pending->start();
    auto dropped = http.start("POST", server->port(), "/zenplot/sync", body,
                              {{"X-Zenplot-Nonce", randomNonceHex()}, {"X-Zenplot-Sig", signBody(credentialKey(), body)}});
    ASSERT_TRUE(test::spinUntil([&] { return handled.size() == 2; }));
    server->stop();
    ASSERT_TRUE(test::spinUntil([&] { return dropped->finished; }));
    EXPECT_NE(dropped->status, 200);
    pending->finish();
    QCoreApplication::processEvents();
}

TEST_F(SyncServerTest, OversizedBodyIsRefusedAndTheNextRequestServed) {
    started();
    const std::string huge((17u << 20), 'x');
    const RawReply refused = http.send("POST", server->port(), "/zenplot/sync", huge,
                                       {{"X-Zenplot-Nonce", randomNonceHex()}, {"X-Zenplot-Sig", signBody(credentialKey(), huge)}});
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(errorOf(refused), "bad_request");
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(postSync(batch(), randomNonceHex()).status, 200);
    // Just under the limit is still read whole.
    const std::string large((16u << 20) - 64, 'y');
    EXPECT_EQ(errorOf(http.send("POST", server->port(), "/zenplot/pair", large)), "bad_request");
}

TEST_F(SyncServerTest, PairingAnswers) {
    started();
    struct Case {
        SyncJson body;
        int status;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {pairBody("abcdefghjklmnpqr", password), 200,
         R"({"ok":true,"deviceId":"dev-server","machineCode":"ABCD-EFGH-JKLM-NPQR","salt":")" + saltText +
             R"(","protocolVersion":1})"},
        {pairBody("ABCD-EFGH-JKLM-NPQS", password), 400, R"({"ok":false,"protocolVersion":1,"error":"bad_machine_code"})"},
        {SyncJson{{"v", 2}, {"machineCode", machineCode}, {"password", password}}, 400,
         R"({"ok":false,"protocolVersion":1,"error":"bad_version"})"},
        {SyncJson{{"v", 1}, {"machineCode", machineCode}}, 401, R"({"ok":false,"protocolVersion":1,"error":"bad_password"})"},
        {PairSeedDelivery{"dev-client", randomNonceHex(), machineCode,
                          sealWebDavSeed(credentialKey(), {"https://dav.example/", "me", "pw"})}
             .toJson(),
         400, R"({"ok":false,"protocolVersion":1,"error":"bad_request"})"},
    };
    for (const Case& c : cases) {
        const RawReply reply = postPair(c.body);
        EXPECT_EQ(reply.status, c.status) << c.body.dump();
        EXPECT_EQ(reply.body, c.expected) << c.body.dump();
    }
    const RawReply notJson = http.send("POST", server->port(), "/zenplot/pair", "machineCode=x");
    EXPECT_EQ(notJson.status, 400);
    EXPECT_EQ(errorOf(notJson), "bad_request");
    EXPECT_TRUE(timers.started.empty()) << "no wrong password was given";
}

TEST_F(SyncServerTest, WrongPasswordsSlowTheNextAnswersUntilASuccess) {
    started();
    SyncClient client(timers.factory());
    auto attempt = [&](const std::string& pw) {
        return client.pair("dev-client", "Laptop", "127.0.0.1", machineCode, pw, server->port());
    };
    // The client's own timers wait 20000 ms (the exchange) and 5000 ms (its connection); the
    // server's waits are the others.
    auto serverWaits = [&] {
        std::vector<long long> out;
        for (long long ms : timers.waiting())
            if (ms != 20000 && ms != SyncClient::connectLimit.count()) out.push_back(ms);
        return out;
    };

    auto first = attempt("wrong");
    ASSERT_TRUE(test::awaitFuture(first));
    EXPECT_EQ(first.result().error, "bad_password");
    EXPECT_EQ(server->pairingDelay("127.0.0.1"), std::chrono::milliseconds(1000));

    auto second = attempt("wrong again");
    ASSERT_TRUE(test::spinUntil([&] { return !serverWaits().empty(); }));
    EXPECT_EQ(serverWaits(), std::vector<long long>{1000});
    EXPECT_FALSE(second.isFinished());
    for (auto& s : timers.started)
        if (s->interval.count() == 1000 && s->fire) std::exchange(s->fire, nullptr)();
    ASSERT_TRUE(test::awaitFuture(second));
    EXPECT_EQ(second.result().error, "bad_password");

    auto third = attempt(password);
    ASSERT_TRUE(test::spinUntil([&] { return !serverWaits().empty(); }));
    EXPECT_EQ(serverWaits(), std::vector<long long>{2000});
    for (auto& s : timers.started)
        if (s->interval.count() == 2000 && s->fire) std::exchange(s->fire, nullptr)();
    ASSERT_TRUE(test::awaitFuture(third));
    ASSERT_TRUE(third.result().ok);
    EXPECT_EQ(third.result().key, credentialKey());
    EXPECT_EQ(third.result().salt, saltText);

    // The success reset the count: a wrong password is answered at once again.
    auto fourth = attempt("wrong");
    ASSERT_TRUE(test::awaitFuture(fourth));
    EXPECT_EQ(fourth.result().error, "bad_password");
    EXPECT_TRUE(serverWaits().empty());
}

TEST_F(SyncServerTest, ConcurrentPairingsAreAllAnswered) {
    started();
    SyncClient client;
    std::vector<QFuture<PairResult>> attempts;
    for (int i = 0; i < 3; ++i)
        attempts.push_back(client.pair("dev-" + std::to_string(i), "Laptop", "127.0.0.1", machineCode, password,
                                       server->port()));
    for (auto& attempt : attempts) {
        ASSERT_TRUE(test::awaitFuture(attempt, std::chrono::seconds(20)));
        EXPECT_TRUE(attempt.result().ok);
        EXPECT_EQ(attempt.result().key, credentialKey());
    }
}

TEST_F(SyncServerTest, OneAddressHoldsAtMostEightConnections) {
    started();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (unsigned i = 0; i < SyncServer::connectionsPerAddress; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(server->port()));
        ASSERT_TRUE(test::spinUntil([&] { return idle.back()->state() == QAbstractSocket::ConnectedState; }));
    }
    const RawReply refused = http.send("GET", server->port(), "/zenplot/hello");
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.error.empty());
    idle.pop_back();
    EXPECT_TRUE(test::spinUntil([&] { return http.send("GET", server->port(), "/zenplot/hello").status == 200; }));
}

TEST_F(SyncServerTest, OneAddressFloodingLeavesTheOthersServed) {
    started();
    UnfinishedRequests flood;
    ASSERT_TRUE(flood.open("127.0.0.2", server->port(), 40));
    // The address gets its eight connections; the rest are turned away as they come.
    ASSERT_TRUE(test::spinUntil([&] { return server->connectionCount() == SyncServer::connectionsPerAddress; }));
    EXPECT_EQ(http.send("GET", server->port(), "/zenplot/hello").status, 200);
    flood.closeAll();
    ASSERT_TRUE(test::spinUntil([&] { return server->connectionCount() == 0; }));
    EXPECT_EQ(http.send("GET", server->port(), "/zenplot/hello").status, 200);
}

TEST_F(SyncServerTest, ServingResumesOnceAFloodFromManyAddressesCloses) {
    started();
    UnfinishedRequests flood;
    // Two each from 100 addresses: far past the whole server's limit, never one address's.
    for (int host = 2; host < 102; ++host)
        ASSERT_TRUE(flood.open("127.0.0." + std::to_string(host), server->port(), 2)) << host;
    ASSERT_TRUE(test::spinUntil([&] { return server->connectionCount() == SyncServer::connectionLimit; }));
    // Waits in the backlog behind the flood.
    auto queued = http.start("GET", server->port(), "/zenplot/hello");
    flood.closeAll();
    ASSERT_TRUE(test::spinUntil([&] { return queued->finished; })) << "the server went deaf";
    EXPECT_EQ(queued->status, 200);
    EXPECT_EQ(http.send("GET", server->port(), "/zenplot/hello").status, 200);
    EXPECT_TRUE(test::spinUntil([&] { return server->connectionCount() == 0; }));
}

TEST_F(SyncServerTest, DeeplyNestedBodiesAreRefusedAndServingGoesOn) {
    started();
    const std::size_t depth = 100'000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    const RawReply deepPair = http.send("POST", server->port(), "/zenplot/pair",
                                        R"({"v":1,"x":)" + nested + R"(,"machineCode":"X"})");
    EXPECT_EQ(deepPair.status, 400);
    EXPECT_EQ(errorOf(deepPair), "bad_request");
    const RawReply deepSync = postSync(R"({"v":1,"ops":)" + nested + "}", randomNonceHex());
    EXPECT_EQ(deepSync.status, 400);
    EXPECT_EQ(errorOf(deepSync), "bad_request");
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(http.send("GET", server->port(), "/zenplot/hello").status, 200);
}

TEST_F(SyncServerTest, BindAddressMustBeIPv4) {
    SyncServerConfig c = config();
    for (const char* address : {"localhost", "::1", ""}) {
        c.bindAddress = address;
        SyncServer nowhere(c);
        EXPECT_THROW(nowhere.start(), SyncServerBindError) << address;
        EXPECT_FALSE(nowhere.isRunning());
        EXPECT_EQ(nowhere.port(), 0);
    }
}

} // namespace
} // namespace zp
