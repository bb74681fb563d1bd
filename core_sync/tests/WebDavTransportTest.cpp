// The HTTP side of the WebDAV transport against a scripted loopback server: construction
// checks, addresses, status kinds, listings and the device file.

#include "core_sync/WebDavTransport.h"

#include "core_sync/tests/ChannelFailure.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/CoreApp.h"
#include "tests/support/FakeClock.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Sanitizers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace zp {
namespace {

#ifdef ZP_ADDRESS_SANITIZER
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif

const std::string ownCode = "AAAABBBBCCCCDDDD";
const std::string peerCode = "EEEEFFFFGGGGHHHH";

// The most resident memory the process reaches from now on, above what it holds now; none where
// the kernel cannot reset its peak.
class MemoryPeak {
public:
    MemoryPeak() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        if (reset) base_ = status("VmRSS:");
    }
    std::optional<long long> growthBytes() const {
        const std::optional<long long> peak = status("VmHWM:");
        if (!base_ || !peak) return std::nullopt;
        return (*peak - *base_) * 1024;
    }

private:
    static std::optional<long long> status(const std::string& field) {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
        return std::nullopt;
    }
    std::optional<long long> base_;
};

// Holds the calling thread, for a request whose path ends so, until the server has stopped
// sending: right after the request has started (as late as a preempted caller can be before it
// sets the reply's read buffer), or once the request has gone out.
class StallingManager : public QNetworkAccessManager {
public:
    enum When { rightAfterStart, onceSent };
    StallingManager(const test::LocalHttpServer& server, QString pathEnd, When when)
        : server_(server), pathEnd_(std::move(pathEnd)), when_(when) {
        setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        if (!request.url().path().endsWith(pathEnd_)) return reply;
        if (when_ == onceSent) QObject::connect(reply, &QNetworkReply::requestSent, reply, [this] { stall(); });
        else stall();
        return reply;
    }

private:
    void stall() const {
        std::uint64_t last = server_.generatedBytesSent();
        auto quietSince = std::chrono::steady_clock::now();
        const auto deadline = quietSince + std::chrono::seconds(5);
        for (auto now = quietSince; now < deadline && now - quietSince < std::chrono::milliseconds(200);
             now = std::chrono::steady_clock::now()) {
            if (const std::uint64_t sent = server_.generatedBytesSent(); sent != last) {
                last = sent;
                quietSince = now;
            }
            std::this_thread::yield();
        }
    }

    const test::LocalHttpServer& server_;
    QString pathEnd_;
    When when_;
};

// Lets the server answer a request whose path ends so only once the caller is back in its event
// loop, so after it has set the reply's read buffer: what the transport can hold to however
// briskly Qt's HTTP thread reads.
class ReleasingManager : public QNetworkAccessManager {
public:
    ReleasingManager(test::LocalHttpServer& server, QString pathEnd) : server_(server), pathEnd_(std::move(pathEnd)) {
        setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        if (request.url().path().endsWith(pathEnd_))
            QMetaObject::invokeMethod(this, [this] { server_.release(); }, Qt::QueuedConnection);
        return reply;
    }

private:
    test::LocalHttpServer& server_;
    QString pathEnd_;
};

SyncChannelException constructionFailure(const std::string& own, const std::string& peer, const QUrl& root) {
    try {
        WebDavTransport t(nullptr, "dev-a", own, peer, root, Bytes(32, 1));
    } catch (const SyncChannelException& e) {
        return e;
    }
    ADD_FAILURE() << "constructed";
    return SyncChannelException(SyncErrorKind::protocol, "none");
}

TEST(WebDavConstructionTest, RefusesBadCodesAndRootsWithUserInfo) {
    const QUrl root("http://127.0.0.1:9/dav");
    struct Case {
        std::string own, peer;
        QUrl root;
        std::string message;
        std::optional<std::string> address;
    } cases[] = {
        {std::string(65, 'A'), peerCode, root, "本机机器码不是合法路径段（只允许 A-Z a-z 0-9 _ -，长度 1–64）", {}},
        {"AAAA BBBB", peerCode, root, "本机机器码不是合法路径段（只允许 A-Z a-z 0-9 _ -，长度 1–64）", {}},
        {ownCode, "", root, "对端机器码不是合法路径段（只允许 A-Z a-z 0-9 _ -，长度 1–64）", {}},
        {ownCode, "../x", root, "对端机器码不是合法路径段（只允许 A-Z a-z 0-9 _ -，长度 1–64）", {}},
        {ownCode, peerCode, QUrl("http://me:secret@127.0.0.1:9/dav"),
         "根地址内嵌了账号口令；请用 credentials 提供凭据，地址里不得带 userInfo", "http://127.0.0.1:9/dav"},
    };
    for (const auto& c : cases) {
        const SyncChannelException e = constructionFailure(c.own, c.peer, c.root);
        EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
        EXPECT_EQ(e.message(), c.message) << c.own << " " << c.peer;
        EXPECT_EQ(e.address(), c.address);
    }
    EXPECT_NO_THROW(WebDavTransport(nullptr, "d", std::string(64, 'a'), "a_b-C9", root, Bytes(32, 1)));
}

TEST(WebDavAddressTest, EncodesSegmentsAndRefusesEscapes) {
    const QUrl root("http://127.0.0.1:9/dav");
    EXPECT_EQ(webDavAddress(root, "", true).toString(), "http://127.0.0.1:9/dav/");
    EXPECT_EQ(webDavAddress(root, " zenplot//v1/ ", true).toString(), "http://127.0.0.1:9/dav/zenplot/v1/");
    EXPECT_EQ(webDavAddress(QUrl("http://127.0.0.1:9/dav/"), "a b/c#d", false).toString(QUrl::FullyEncoded),
              "http://127.0.0.1:9/dav/a%20b/c%23d");
    for (const char* path : {"zenplot/../etc", "./x", "a\\b"}) {
        try {
            webDavAddress(root, path, false);
            ADD_FAILURE() << path;
        } catch (const SyncChannelException& e) {
            EXPECT_EQ(e.message(), "路径段越界：拒绝把 `..`、`.` 或含反斜杠的段拼进 WebDAV 地址");
            EXPECT_FALSE(e.status());
            EXPECT_FALSE(e.address());
        }
    }
}

TEST(WebDavAddressTest, QueryOrFragmentOfTheRootNeverCostsAPathSegment) {
    for (const char* root : {"http://127.0.0.1:9/dav/files?user=me", "http://127.0.0.1:9/dav/files#top",
                             "http://127.0.0.1:9/dav/files/?a=b#c"}) {
        EXPECT_EQ(webDavAddress(QUrl(root), "", true).toString(), "http://127.0.0.1:9/dav/files/") << root;
        EXPECT_EQ(webDavAddress(QUrl(root), "zenplot/v1", true).toString(), "http://127.0.0.1:9/dav/files/zenplot/v1/")
            << root;
    }
}

TEST(WebDavListingTest, ReadsEveryPrefixFormAlike) {
    const QByteArray forms[] = {
        // "D:" declared once
        R"(<?xml version="1.0"?><D:multistatus xmlns:D="DAV:"><D:response><D:href>/dav/zenplot/v1/peers/</D:href>
           <D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop></D:propstat></D:response>
           <D:response><D:href>/dav/zenplot/v1/peers/AAAA%20B/</D:href><D:propstat><D:prop><D:resourcetype>
           <D:collection/></D:resourcetype></D:prop></D:propstat></D:response><D:response>
           <D:href>http://h:1/dav/zenplot/v1/peers/a.json</D:href><D:propstat><D:prop><D:resourcetype/>
           </D:prop></D:propstat></D:response></D:multistatus>)",
        // no prefix, default namespace
        R"(<multistatus xmlns="DAV:"><response><href>/dav/zenplot/v1/peers/</href><propstat><prop><resourcetype>
           <collection /></resourcetype></prop></propstat></response><response><href>/dav/zenplot/v1/peers/AAAA%20B/</href>
           <propstat><prop><resourcetype><collection/></resourcetype></prop></propstat></response><response>
           <href>a.json</href><propstat><prop><resourcetype/></prop></propstat></response></multistatus>)",
        // upper case
        R"(<D:MULTISTATUS xmlns:D="DAV:"><D:RESPONSE><D:HREF>/dav/zenplot/v1/peers/</D:HREF><D:RESOURCETYPE>
           <D:COLLECTION/></D:RESOURCETYPE></D:RESPONSE><D:RESPONSE><D:HREF> /dav/zenplot/v1/peers/AAAA%20B/ </D:HREF>
           <D:COLLECTION/></D:RESPONSE><D:RESPONSE><D:HREF>/a.json</D:HREF></D:RESPONSE></D:MULTISTATUS>)",
        // rclone: the namespace declared again on each element
        R"(<?xml version="1.0" encoding="UTF-8"?><D:multistatus xmlns:D="DAV:"><D:response><D:href>/dav/zenplot/v1/peers/</D:href>
           <D:propstat><D:prop><D:resourcetype><D:collection xmlns:D="DAV:"/></D:resourcetype></D:prop></D:propstat>
           </D:response><D:response><D:href>/dav/zenplot/v1/peers/AAAA%20B/</D:href><D:propstat><D:prop>
           <D:resourcetype><D:collection xmlns:D="DAV:"/></D:resourcetype></D:prop></D:propstat></D:response>
           <D:response><D:href>/dav/zenplot/v1/peers/a.json</D:href><D:propstat><D:prop><D:resourcetype></D:resourcetype>
           <D:getcontentlength>3</D:getcontentlength></D:prop></D:propstat></D:response></D:multistatus>)",
    };
    const std::vector<WebDavListingEntry> expected = {{"peers", true}, {"AAAA B", true}, {"a.json", false}};
    for (const QByteArray& body : forms) EXPECT_EQ(parseWebDavListing(body), expected) << body.constData();

    // A response without an href is skipped; one that is not in DAV: is not a response.
    EXPECT_EQ(parseWebDavListing(R"(<d:multistatus xmlns:d="DAV:" xmlns:x="urn:x"><d:response><d:propstat/></d:response>
        <x:response><x:href>/x/</x:href></x:response><d:response><d:href>/q/a&amp;b</d:href></d:response></d:multistatus>)"),
              (std::vector<WebDavListingEntry>{{"a&b", false}}));
    try {
        parseWebDavListing("<d:multistatus xmlns:d=\"DAV:\"><d:response>");
        ADD_FAILURE() << "no failure";
    } catch (const SyncChannelException& e) {
        EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    }
}

TEST(WebDavDeviceFileTest, PullCursorReadsUnusableTextAsZero) {
    const std::pair<SyncJson, SyncCursor> cases[] = {
        {"0|x", {}}, {"abc|x", {}}, {"", {}}, {"|x", {}}, {"-3|x", {}}, {"7", {}}, {7, {}},
        {"5|a|b", {5, "a|b"}}, {"12|dev-b", {12, "dev-b"}}, {"3|", {3, ""}},
    };
    for (const auto& [value, cursor] : cases) EXPECT_EQ(readDevicePullCursor(value), cursor) << value.dump();
}

TEST(WebDavBatchNameTest, OnlyNumberedZenopsNamesAreBatches) {
    EXPECT_EQ(webDavBatchName(1), "000001.zenops");
    EXPECT_EQ(webDavBatchName(1234567), "1234567.zenops");
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"000007.zenops", 7}, {"12.zenops", 12}, {"000000.zenops", std::nullopt}, {".zenops", std::nullopt},
        {"000007.zenops.part", std::nullopt}, {"x7.zenops", std::nullopt}, {"000008.txt", std::nullopt},
        {"-1.zenops", std::nullopt},
    };
    for (const auto& [name, number] : cases) EXPECT_EQ(webDavBatchNumber(name), number) << name;
}

// A transport against the scripted server, its root at "/dav".
class WebDavRequestTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureCoreApplication(); }

    std::unique_ptr<WebDavTransport> transport(std::optional<WebDavCredentials> creds = WebDavCredentials{"u", "p"}) {
        auto t = std::make_unique<WebDavTransport>([this, creds] {
            ++credentialFetches;
            return creds;
        }, "dev-a", ownCode, peerCode,
                                                   QUrl(QString::fromStdString(server.url("/dav"))), Bytes(32, 7));
        t->setPhaseLimit(std::chrono::milliseconds(2000));
        return t;
    }

    void routeFolders(int status) {
        for (std::string path : {"/dav/zenplot/", "/dav/zenplot/v1/", "/dav/zenplot/v1/peers/"}) server.route(path, {status, ""});
        const std::string own = "/dav/zenplot/v1/peers/" + ownCode + "/";
        for (std::string sub : {"", "out/", "in/", "pair/"}) server.route(own + sub, {status, ""});
    }

    std::string deviceFileText() const {
        return R"({"deviceId":"dev-a","machineCode":")" + ownCode +
               R"(","displayName":"","protocolVersion":1,"spoolVersion":1,"pullCursor":"9|dev-b","updatedAt":1750000000000})";
    }

    std::vector<std::string> methodsAndPaths() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.method + " " + r.path);
        return out;
    }

    int credentialFetches = 0;
    test::FakeClock clock{1'750'000'000'000LL};
    test::LocalHttpServer server;
};

TEST_F(WebDavRequestTest, HelloMakesFoldersAndPublishesTheHeldCursor) {
    routeFolders(405); // already there
    server.route("/dav/zenplot/v1/peers/" + ownCode + "/device.json", {200, deviceFileText()});
    auto t = transport();
    ASSERT_TRUE(test::awaitFuture(t->hello()));
    const std::string own = "/dav/zenplot/v1/peers/" + ownCode;
    const std::vector<std::string> expected = {
        "MKCOL /dav/zenplot/", "MKCOL /dav/zenplot/v1/", "MKCOL /dav/zenplot/v1/peers/", "MKCOL " + own + "/",
        "MKCOL " + own + "/out/", "MKCOL " + own + "/in/", "MKCOL " + own + "/pair/", "GET " + own + "/device.json",
        "PUT " + own + "/device.json", "GET " + own + "/device.json"};
    const auto seen = methodsAndPaths();
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected);
    const auto first = server.requests().front();
    EXPECT_EQ(first.headers.at("authorization"), "Basic dTpw");
    EXPECT_EQ(first.headers.at("user-agent"), "zenplot-sync/1");
    EXPECT_EQ(credentialFetches, 1); // one fetch serves the whole operation
}

TEST_F(WebDavRequestTest, KeylessTransportChecksTheShareButNeverExchanges) {
    routeFolders(201);
    server.route("/dav/zenplot/v1/peers/" + ownCode + "/device.json", {200, deviceFileText()});
    auto t = WebDavTransport::withoutKey(nullptr, "dev-a", ownCode, QUrl(QString::fromStdString(server.url("/dav"))));
    ASSERT_TRUE(test::awaitFuture(t->hello()));
    const std::size_t seen = server.requests().size();
    EXPECT_TRUE(server.requests().front().headers.count("authorization") == 0);

    const SyncChannelException e = test::channelFailureOf(t->sync({}, {}));
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(server.requests().size(), seen);
}

TEST_F(WebDavRequestTest, StatusesFailWithTheirKindAndText) {
    struct Case {
        int status;
        SyncErrorKind kind;
        std::string message;
    } cases[] = {
        {401, SyncErrorKind::unauthorized, "MKCOL /dav/zenplot/ 失败：HTTP 401（账号或口令不对）"},
        {403, SyncErrorKind::forbidden, "MKCOL /dav/zenplot/ 失败：HTTP 403（这个账号没有写权限）"},
        {404, SyncErrorKind::notFound, "MKCOL /dav/zenplot/ 失败：HTTP 404（服务器上没有这个目录）"},
        {507, SyncErrorKind::insufficientStorage, "MKCOL /dav/zenplot/ 失败：HTTP 507（服务器空间不够）"},
        {500, SyncErrorKind::protocol, "MKCOL /dav/zenplot/ 失败：HTTP 500（服务器返回了无法识别的响应）"},
        {409, SyncErrorKind::protocol, "创建目录失败：父目录缺失"},
    };
    for (const auto& c : cases) {
        server.route("/dav/zenplot/", {c.status, ""});
        const SyncChannelException e = test::channelFailureOf(transport()->hello());
        EXPECT_EQ(e.kind(), c.kind) << c.status;
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.status(), c.status);
        EXPECT_EQ(e.address(), server.url("/dav/zenplot/"));
    }
}

TEST_F(WebDavRequestTest, RedirectIsRefusedAndNeverFollowed) {
    routeFolders(201);
    server.route("/dav/zenplot/v1/peers/" + ownCode + "/device.json",
                 {302, "", "text/plain", false, false, {{"Location", server.url("/elsewhere")}}});
    const SyncChannelException e = test::channelFailureOf(transport()->hello());
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(e.message(), "服务器返回重定向 302，拒绝把凭据带到其它地址");
    EXPECT_EQ(e.status(), 302);
    for (const auto& path : methodsAndPaths()) EXPECT_EQ(path.find("/elsewhere"), std::string::npos);
}

TEST_F(WebDavRequestTest, ReadBackThatDiffersFailsHello) {
    routeFolders(201);
    server.route("/dav/zenplot/v1/peers/" + ownCode + "/device.json", {200, "{}"});
    const SyncChannelException e = test::channelFailureOf(transport()->hello());
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(e.message(), "device.json 读回与写入不一致（写入 133 字节，读回 2 字节）");
}

TEST_F(WebDavRequestTest, ListPeersKeepsOneFolderPerCode) {
    server.route("/dav/zenplot/v1/peers/",
                 {207, R"(<d:multistatus xmlns:d="DAV:">
        <d:response><d:href>/dav/zenplot/v1/peers/</d:href><d:resourcetype><d:collection/></d:resourcetype></d:response>
        <d:response><d:href>/dav/zenplot/v1/peers/qrst-aaaa-bbbb-cccc/</d:href><d:collection/></d:response>
        <d:response><d:href>/dav/zenplot/v1/peers/QRSTAAAABBBBCCCC/</d:href><d:collection/></d:response>
        <d:response><d:href>/dav/zenplot/v1/peers/EEEEFFFFGGGGHHHH/</d:href><d:collection/></d:response>
        <d:response><d:href>/dav/zenplot/v1/peers/SHORT/</d:href><d:collection/></d:response>
        <d:response><d:href>/dav/zenplot/v1/peers/ZZZZYYYYXXXXWWWW.json</d:href></d:response>
        </d:multistatus>)", "application/xml"});
    auto t = transport();
    auto peers = t->listPeers();
    ASSERT_TRUE(test::awaitFuture(peers));
    EXPECT_EQ(peers.result(), (std::vector<std::string>{"EEEEFFFFGGGGHHHH", "qrst-aaaa-bbbb-cccc"}));

    server.route("/dav/zenplot/v1/peers/", {404, ""});
    auto none = t->listPeers();
    ASSERT_TRUE(test::awaitFuture(none));
    EXPECT_TRUE(none.result().empty());
    server.route("/dav/zenplot/v1/peers/", {405, ""});
    EXPECT_EQ(test::channelFailureOf(t->listPeers()).message(), "服务器不支持 PROPFIND，无法列举目录");
}

TEST_F(WebDavRequestTest, ClosedTimedOutAndUnreachableFail) {
    auto closed = transport();
    closed->close();
    closed->close();
    EXPECT_EQ(test::channelFailureOf(closed->hello()).message(), "传输已关闭");
    EXPECT_TRUE(server.requests().empty());

    server.route("/dav/zenplot/", {200, "", "text/plain", false, true});
    auto slow = transport();
    slow->setPhaseLimit(std::chrono::milliseconds(100));
    const SyncChannelException late = test::channelFailureOf(slow->hello());
    EXPECT_EQ(late.kind(), SyncErrorKind::timeout);
    EXPECT_EQ(late.message(), "服务器响应太慢");
    EXPECT_FALSE(late.status());

    QTcpServer vacant;
    ASSERT_TRUE(vacant.listen(QHostAddress::LocalHost));
    const quint16 port = vacant.serverPort();
    vacant.close();
    WebDavTransport nowhere(nullptr, "dev-a", ownCode, peerCode, QUrl(QString("http://127.0.0.1:%1/").arg(port)),
                            Bytes(32, 7));
    const SyncChannelException gone = test::channelFailureOf(nowhere.hello());
    EXPECT_EQ(gone.kind(), SyncErrorKind::unreachable);
    EXPECT_EQ(gone.message(), "连不上服务器");
}

TEST_F(WebDavRequestTest, CloseCutsOffTheRequestUnderWay) {
    server.route("/dav/zenplot/", {200, "", "text/plain", false, true});
    auto t = transport();
    auto hello = t->hello();
    QTimer::singleShot(50, [&] { t->close(); });
    const SyncChannelException e = test::channelFailureOf(hello);
    EXPECT_EQ(e.message(), "传输已关闭");

    // Going away mid-request finishes the operation instead of leaving it waiting forever.
    auto doomed = transport();
    auto orphan = doomed->hello();
    QTimer::singleShot(50, [&] { doomed.reset(); });
    EXPECT_EQ(test::channelFailureOf(orphan).message(), "传输已关闭");
}

TEST_F(WebDavRequestTest, OversizedRepliesAreCutOffUnread) {
    routeFolders(405);
    const std::string own = "/dav/zenplot/v1/peers/" + ownCode;
    const std::string offered = "/dav/zenplot/v1/peers/" + peerCode + "/out/" + ownCode + "/";
    const std::string inbox = own + "/in/" + peerCode + "/";
    for (const std::string& folder : {own + "/out/" + peerCode + "/", inbox}) server.route("MKCOL " + folder, {405, ""});
    const std::string emptyListing = R"(<d:multistatus xmlns:d="DAV:"></d:multistatus>)";
    server.route("PROPFIND " + own + "/out/" + peerCode + "/", {207, emptyListing, "application/xml"});
    server.route("PROPFIND " + inbox, {207, emptyListing, "application/xml"});
    server.route("PROPFIND " + offered, {207, R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>)" + offered +
                                                  "000001.zenops</d:href></d:response></d:multistatus>",
                                         "application/xml"});
    server.route(own + "/device.json", {200, deviceFileText()});
    const SyncCursor pulled{9, "dev-b"};

    // A batch of 64 MiB, with its length declared and without: set aside unread, never copied.
    // (A caller that is late right after the request starts is the case below that Qt fails.)
    ReleasingManager manager(server, ".zenops");
    for (const bool chunked : {false, true}) {
        server.route(offered + "000001.zenops",
                     {200, "", "application/octet-stream", chunked, false, {}, 64ull << 20, true});
        const std::uint64_t sentBefore = server.generatedBytesSent();
        const std::size_t requestsBefore = server.requests().size();
        const MemoryPeak memory;
        auto t = transport();
        t->setPhaseLimit(std::chrono::milliseconds(10000));
        t->setNetworkAccessManager(&manager);
        auto run = t->sync(pulled, {});
        ASSERT_TRUE(test::awaitFuture(run, std::chrono::seconds(30))) << chunked;
        ASSERT_TRUE(run.result().ok) << chunked;
        EXPECT_TRUE(run.result().ops.empty());
        EXPECT_EQ(run.result().pullLimit, pulled) << "the cursor holds before the batch set aside";
        const std::uint64_t served = server.generatedBytesSent() - sentBefore;
        EXPECT_LT(served, 32ull << 20) << "read on past the limit, chunked " << chunked;
        const std::string framing = chunked ? "chunked" : "declared";
        RecordProperty("served_bytes_" + framing, std::to_string(served));
        // Not under the address sanitizer: it keeps freed blocks aside, so its peak counts
        // every copy Qt made on the way.
        if (const auto growth = memory.growthBytes(); growth && !addressSanitized) {
            EXPECT_LT(*growth, 32ll << 20) << framing;
            RecordProperty("peak_growth_bytes_" + framing, std::to_string(*growth));
        }
        const auto requests = server.requests();
        for (std::size_t i = requestsBefore; i < requests.size(); ++i)
            EXPECT_FALSE(requests[i].method == "PUT" && requests[i].path.find(".zenops") != std::string::npos)
                << requests[i].path;
    }

    // A device file or a listing has far less room.
    server.route("GET " + own + "/device.json", {200, "", "application/json", false, false, {}, 1ull << 20});
    SyncChannelException e = test::channelFailureOf(transport()->hello());
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_NE(e.message().find("65536 字节上限"), std::string::npos) << e.message();
    server.route("PROPFIND /dav/zenplot/v1/peers/", {207, "", "application/xml", true, false, {}, 17ull << 20});
    e = test::channelFailureOf(transport()->listPeers());
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_NE(e.message().find("16777216 字节上限"), std::string::npos) << e.message();
}

// A request with a body starts from the event loop; the read buffer size still reaches Qt's
// HTTP thread before the body goes out, however late the caller is after that.
TEST_F(WebDavRequestTest, AListingIsCutOffEvenWhenTheCallerIsLateOnceTheRequestIsSent) {
    server.route("PROPFIND /dav/zenplot/v1/peers/", {207, "", "application/xml", true, false, {}, 64ull << 20});
    StallingManager late(server, "/peers/", StallingManager::onceSent);
    auto t = transport();
    t->setPhaseLimit(std::chrono::milliseconds(10000));
    t->setNetworkAccessManager(&late);
    const SyncChannelException e = test::channelFailureOf(t->listPeers());
    EXPECT_NE(e.message().find("16777216 字节上限"), std::string::npos) << e.message();
    // The limit, what Qt's HTTP thread holds back beside it, and the sockets' buffers; never the whole.
    EXPECT_LT(server.generatedBytesSent(), 48ull << 20);
}

// Known to fail with Qt 6.4: its HTTP thread learns the read buffer size only from a queued
// signal sent after the request has started, so a reply that comes before it is read whole.
// Kept to show the race; run with --gtest_also_run_disabled_tests.
TEST_F(WebDavRequestTest, DISABLED_ABatchIsCutOffEvenWhenTheCallerIsLateRightAfterTheRequestStarts) {
    routeFolders(405);
    const std::string own = "/dav/zenplot/v1/peers/" + ownCode;
    const std::string offered = "/dav/zenplot/v1/peers/" + peerCode + "/out/" + ownCode + "/";
    const std::string emptyListing = R"(<d:multistatus xmlns:d="DAV:"></d:multistatus>)";
    for (const std::string& folder : {own + "/out/" + peerCode + "/", own + "/in/" + peerCode + "/"}) {
        server.route("MKCOL " + folder, {405, ""});
        server.route("PROPFIND " + folder, {207, emptyListing, "application/xml"});
    }
    server.route("PROPFIND " + offered, {207, R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>)" + offered +
                                                  "000001.zenops</d:href></d:response></d:multistatus>",
                                         "application/xml"});
    server.route(own + "/device.json", {200, deviceFileText()});
    server.route(offered + "000001.zenops", {200, "", "application/octet-stream", true, false, {}, 64ull << 20});
    StallingManager late(server, ".zenops", StallingManager::rightAfterStart);
    auto t = transport();
    t->setPhaseLimit(std::chrono::milliseconds(10000));
    t->setNetworkAccessManager(&late);
    auto run = t->sync({9, "dev-b"}, {});
    ASSERT_TRUE(test::awaitFuture(run, std::chrono::seconds(30)));
    ASSERT_TRUE(run.result().ok);
    EXPECT_TRUE(run.result().ops.empty());
    EXPECT_LT(server.generatedBytesSent(), 32ull << 20);
}

} // namespace
} // namespace zp
