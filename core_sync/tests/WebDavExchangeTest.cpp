// The WebDAV transport against real servers on loopback: folders, device file, batches,
// inbox, acknowledgement, and two engines syncing through one share.

#include "core_sync/WebDavTransport.h"

#include "core_sync/SyncCrypto.h"
#include "core_sync/tests/SyncDevices.h"
#include "core_sync/tests/WebDavServers.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/CoreApp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zp {
namespace {

namespace fs = std::filesystem;
using test::WebDavServerKind;

const std::string codeA = "AAAABBBBCCCCDDDD";
const std::string codeB = "EEEEFFFFGGGGHHHH";
const Bytes sharedKey(32, 0x5a);

template <class T> T resultOf(const QFuture<T>& future) {
    EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(60)));
    return future.result();
}

template <class T> SyncChannelException failureOf(const QFuture<T>& future) {
    EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(60)));
    try {
        future.result();
    } catch (const SyncChannelException& e) {
        return e;
    }
    ADD_FAILURE() << "no channel failure";
    return SyncChannelException(SyncErrorKind::protocol, "none");
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

SyncOp op(std::int64_t lamport, const std::string& device, std::size_t padding = 0) {
    return {"todo", "t" + std::to_string(lamport), "upsert", {{"title", std::string(padding, 'x') + "n"}}, lamport,
            device, 1'750'000'000'000LL + lamport};
}

std::vector<SyncOp> ops(std::int64_t from, std::int64_t count, const std::string& device, std::size_t padding = 0) {
    std::vector<SyncOp> out;
    for (std::int64_t i = 0; i < count; ++i) out.push_back(op(from + i, device, padding));
    return out;
}

SyncRequest openBatchFile(const fs::path& path) {
    return SyncRequest::fromJson(parseSyncJson(textFromBytes(open(sharedKey, EncryptedPayload::decode(readFile(path))))));
}

std::string sealedText(const SyncRequest& request) {
    return seal(sharedKey, bytesFromText(encodeSyncJson(request.toJson()))).encode();
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WebDavExchangeTest : public ::testing::TestWithParam<WebDavServerKind> {
protected:
    void SetUp() override {
        test::ensureCoreApplication();
        if (!fs::exists(test::programOf(GetParam())))
            GTEST_SKIP() << test::programOf(GetParam()) << " is not installed";
        server = test::startWebDavServer(GetParam());
        ASSERT_TRUE(server->failure().empty()) << server->failure();
    }

    std::unique_ptr<WebDavTransport> transport(const std::string& device, const std::string& own,
                                               const std::string& peer) {
        const WebDavCredentials creds{server->user, server->password};
        auto t = std::make_unique<WebDavTransport>([creds] { return creds; }, device, own, peer, server->root(),
                                                   sharedKey);
        t->setPhaseLimit(std::chrono::seconds(20));
        return t;
    }
    std::unique_ptr<WebDavTransport> fromA() { return transport("dev-a", codeA, codeB); }
    std::unique_ptr<WebDavTransport> fromB() { return transport("dev-b", codeB, codeA); }

    fs::path peerFolder(const std::string& code) const { return server->files() / "zenplot/v1/peers" / code; }
    fs::path outboxOf(const std::string& own, const std::string& peer) const { return peerFolder(own) / "out" / peer; }
    fs::path inboxOf(const std::string& own, const std::string& peer) const { return peerFolder(own) / "in" / peer; }

    // Files planted on disk belong to whoever owns the share, so the server can still write beside them.
    void plant(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        struct stat share {};
        ::stat(server->files().c_str(), &share);
        for (fs::path p = path; p != server->files(); p = p.parent_path())
            if (::chown(p.c_str(), share.st_uid, share.st_gid) != 0) ADD_FAILURE() << "chown " << p;
    }

    std::unique_ptr<test::WebDavServer> server;
};

TEST_P(WebDavExchangeTest, HelloPublishesTheDeviceFileAndListsItsFolder) {
    auto a = fromA();
    EXPECT_TRUE(resultOf(a->listPeers()).empty());
    resultOf(a->hello());
    const std::string written = readFile(peerFolder(codeA) / "device.json");
    const SyncJson file = parseSyncJson(written);
    EXPECT_EQ(file["deviceId"], "dev-a");
    EXPECT_EQ(file["machineCode"], codeA);
    EXPECT_FALSE(file.contains("pullCursor"));
    for (const char* sub : {"out", "in", "pair"}) EXPECT_TRUE(fs::is_directory(peerFolder(codeA) / sub)) << sub;
    resultOf(fromB()->hello());
    EXPECT_EQ(resultOf(a->listPeers()), (std::vector<std::string>{codeA, codeB}));
}

TEST_P(WebDavExchangeTest, PushNumbersBatchesOnFromTheHighestInTheOutbox) {
    auto a = fromA();
    const SyncResult first = resultOf(a->sync({4, "dev-b"}, ops(1, 1001, "dev-a")));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)), (std::vector<std::string>{"000001.zenops", "000002.zenops", "000003.zenops"}));
    std::vector<std::size_t> sizes;
    for (const char* name : {"000001.zenops", "000002.zenops", "000003.zenops"}) {
        const SyncRequest batch = openBatchFile(outboxOf(codeA, codeB) / name);
        EXPECT_EQ(batch.v, 1);
        EXPECT_EQ(batch.cursor, (SyncCursor{4, "dev-b"}));
        sizes.push_back(batch.ops.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 1}));
    EXPECT_EQ(openBatchFile(outboxOf(codeA, codeB) / "000003.zenops").ops.front(), op(1001, "dev-a"));

    plant(outboxOf(codeA, codeB) / "000007.zenops", "old");
    plant(outboxOf(codeA, codeB) / "notes.txt", "stray");
    resultOf(fromA()->sync({}, ops(2000, 1, "dev-a")));
    EXPECT_TRUE(fs::exists(outboxOf(codeA, codeB) / "000008.zenops"));
    EXPECT_FALSE(fs::exists(outboxOf(codeA, codeB) / "000008.zenops.part"));

    // Nothing to send writes nothing, yet the run still publishes.
    fs::remove(peerFolder(codeA) / "device.json");
    resultOf(fromA()->sync({}, {}));
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)).size(), 6u);
    EXPECT_TRUE(fs::exists(peerFolder(codeA) / "device.json"));
}

TEST_P(WebDavExchangeTest, LargeBatchesAreHalvedAndASingleOversizedOperationFails) {
    // 300 operations of about 14 KB seal to more than 4 MiB together.
    resultOf(fromA()->sync({}, ops(1, 300, "dev-a", 14'000)));
    std::vector<std::size_t> sizes;
    for (const auto& name : namesIn(outboxOf(codeA, codeB))) {
        EXPECT_LE(fs::file_size(outboxOf(codeA, codeB) / name), std::uintmax_t(WebDavTransport::batchByteLimit));
        sizes.push_back(openBatchFile(outboxOf(codeA, codeB) / name).ops.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{150, 150}));

    const SyncChannelException e = failureOf(fromA()->sync({}, ops(900, 1, "dev-a", 3'300'000)));
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(e.message().rfind("单条记录超过 4 MiB 上限（密文 ", 0), 0u) << e.message();
    EXPECT_NE(e.message().find(" 字节，上限 4194304 字节）"), std::string::npos);
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)).size(), 2u);
}

TEST_P(WebDavExchangeTest, PeerBatchesArriveOnceAndTheAcknowledgementFollows) {
    resultOf(fromB()->sync({}, ops(1, 3, "dev-b")));
    // No device file of the peer yet: the acknowledgement comes from the batches alone.
    fs::remove(peerFolder(codeB) / "device.json");
    auto a = fromA();
    const SyncResult got = resultOf(a->sync({}, ops(1, 2, "dev-a")));
    EXPECT_EQ(got.ops, ops(1, 3, "dev-b"));
    EXPECT_EQ(got.ackCursor, SyncCursor{});
    EXPECT_EQ(got.cursor, SyncCursor{});
    EXPECT_EQ(parseSyncJson(readFile(peerFolder(codeA) / "device.json"))["pullCursor"], "3|dev-b");
    EXPECT_EQ(readFile(inboxOf(codeA, codeB) / "000001.zenops"), readFile(outboxOf(codeB, codeA) / "000001.zenops"));

    // B reads A's operations and acknowledges them in its batch and its device file.
    const SyncResult atB = resultOf(fromB()->sync({2, "dev-a"}, ops(4, 1, "dev-b")));
    EXPECT_EQ(atB.ops, ops(1, 2, "dev-a"));
    EXPECT_EQ(atB.ackCursor, (SyncCursor{3, "dev-b"}));

    // A changed peer batch already in the inbox is not copied again.
    const std::string copied = readFile(inboxOf(codeA, codeB) / "000001.zenops");
    plant(outboxOf(codeB, codeA) / "000001.zenops", sealedText({1, {}, ops(50, 1, "dev-b")}));
    const SyncResult again = resultOf(fromA()->sync({3, "dev-b"}, {}));
    EXPECT_EQ(readFile(inboxOf(codeA, codeB) / "000001.zenops"), copied);
    EXPECT_EQ(again.ops.back(), op(4, "dev-b"));
    EXPECT_EQ(again.ackCursor, (SyncCursor{2, "dev-a"}));
    EXPECT_EQ(again.cursor, (SyncCursor{3, "dev-b"}));
}

TEST_P(WebDavExchangeTest, ForeignCursorInThePeerFileIsNoAcknowledgement) {
    resultOf(fromA()->hello());
    plant(peerFolder(codeB) / "device.json",
          R"({"deviceId":"dev-b","machineCode":"EEEEFFFFGGGGHHHH","displayName":"","protocolVersion":1,"spoolVersion":1,"pullCursor":"9|dev-c","updatedAt":1})");
    EXPECT_EQ(resultOf(fromA()->sync({}, {})).ackCursor, SyncCursor{});
    plant(peerFolder(codeB) / "device.json", R"({"pullCursor":"9|dev-a"})");
    EXPECT_EQ(resultOf(fromA()->sync({}, {})).ackCursor, (SyncCursor{9, "dev-a"}));
}

TEST_P(WebDavExchangeTest, InboxBatchOfAnotherVersionFailsTheRun) {
    resultOf(fromA()->hello());
    plant(inboxOf(codeA, codeB) / "000001.zenops", sealedText({2, {}, ops(1, 1, "dev-b")}));
    const SyncChannelException e = failureOf(fromA()->sync({}, {}));
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(e.message(), "对端协议版本 2 与本机 1 不一致");
}

TEST_P(WebDavExchangeTest, UnreadableInboxBatchIsSetAsideAndHoldsTheCursor) {
    std::map<std::string, std::string> kept;
    auto withState = [&] {
        auto t = fromA();
        t->setLocalState({"dev-b", [&](const std::string& k) -> std::optional<std::string> {
                              auto it = kept.find(k);
                              return it == kept.end() ? std::nullopt : std::optional(it->second);
                          },
                          [&](const std::string& k, const std::string& v) { kept[k] = v; }});
        return t;
    };
    resultOf(fromA()->hello());
    plant(inboxOf(codeA, codeB) / "000001.zenops", sealedText({1, {}, ops(1, 2, "dev-b")}));
    plant(inboxOf(codeA, codeB) / "000002.zenops", "\xff\xfe not text");
    plant(inboxOf(codeA, codeB) / "000003.zenops", sealedText({1, {}, ops(3, 1, "dev-b")}));
    auto first = withState();
    const SyncResult got = resultOf(first->sync({}, {}));
    EXPECT_EQ(got.ops.size(), 3u);
    EXPECT_EQ(got.pullLimit, (SyncCursor{2, "dev-b"}));
    EXPECT_EQ(parseSyncJson(readFile(peerFolder(codeA) / "device.json"))["pullCursor"], "2|dev-b");
    EXPECT_TRUE(kept.count("sync_quarantine|dev-b|000002.zenops"));
    first->exchangeApplied();
    EXPECT_EQ(kept["sync_inbox|dev-b"], "3");

    // Later runs skip it and read only what is new.
    plant(inboxOf(codeA, codeB) / "000004.zenops", sealedText({1, {}, ops(2, 1, "dev-b")}));
    const SyncResult later = resultOf(withState()->sync({2, "dev-b"}, {}));
    EXPECT_EQ(later.ops, ops(2, 1, "dev-b"));
    EXPECT_FALSE(later.pullLimit);
}

// Two engines, each with its own database, syncing only through the share.
class WebDavEnginesTest : public WebDavExchangeTest {
protected:
    SyncTransportFactory factoryFor(std::string peerCode, test::SyncDevice** self) {
        return [this, peerCode, self](const SyncPeerRow& peer, const std::string& deviceId, const std::string& code,
                                      const Bytes&) -> std::unique_ptr<SyncTransport> {
            auto t = transport(deviceId, code, peer.machineCode);
            t->setLocalState(webDavLocalState(*(*self)->db, peer.id, deviceId));
            return t;
        };
    }

    SyncRunResult run(test::SyncDevice& from, test::SyncDevice& to) {
        return resultOf(from.engine.syncWithPeer(*from.peers.findById(to.id)));
    }

    test::SyncDevice* pa = nullptr;
    test::SyncDevice* pb = nullptr;
};

TEST_P(WebDavEnginesTest, EditsOnBothSidesArriveInBothDatabases) {
    test::SyncNetwork net;
    test::SyncDevice a(net, "dev-a", factoryFor("", &pa));
    test::SyncDevice b(net, "dev-b", factoryFor("", &pb));
    pa = &a;
    pb = &b;
    a.pairWith(b, "webdav");
    b.pairWith(a, "webdav");
    a.write("todo", "t1", {{"title", "from a"}});
    b.write("todo", "t2", {{"title", "from b"}});
    EXPECT_EQ(run(a, b).pushed, 1);
    EXPECT_EQ(run(b, a).applied, 1);
    EXPECT_EQ(run(a, b).applied, 1);
    run(b, a);
    for (test::SyncDevice* d : {&a, &b}) {
        ASSERT_TRUE(d->row("todo", "t1")) << d->id;
        ASSERT_TRUE(d->row("todo", "t2")) << d->id;
        EXPECT_EQ(d->row("todo", "t1")->text("title"), "from a");
        EXPECT_EQ(d->row("todo", "t2")->text("title"), "from b");
    }
    // Once acknowledged, nothing is pushed again.
    EXPECT_EQ(run(a, b).pushed, 0);
    EXPECT_EQ(run(b, a).pushed, 0);
    a.write("todo", "t1", {{"title", "edited on a"}});
    run(a, b);
    run(b, a);
    EXPECT_EQ(b.row("todo", "t1")->text("title"), "edited on a");
}

const auto servers = ::testing::Values(WebDavServerKind::rclone, WebDavServerKind::apache);
std::string serverName(const ::testing::TestParamInfo<WebDavServerKind>& info) { return test::nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Servers, WebDavExchangeTest, servers, serverName);
INSTANTIATE_TEST_SUITE_P(Servers, WebDavEnginesTest, servers, serverName);

} // namespace
} // namespace zp
