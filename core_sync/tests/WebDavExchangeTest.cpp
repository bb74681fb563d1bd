// The WebDAV transport against real servers on loopback: folders, device file, batches,
// inbox, acknowledgement, and two engines syncing through one share.

#include "core_sync/WebDavTransport.h"

#include "core_sync/SyncCrypto.h"
#include "core_sync/tests/SyncDevices.h"
#include "core_sync/tests/WebDavServers.h"
#include "core_sync/tests/ChannelFailure.h"
#include "tests/support/AwaitFuture.h"
#include "tests/support/CoreApp.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultProxy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zp {
namespace {

namespace fs = std::filesystem;
using test::WebDavServerKind;

// The codes name the folders under the share's peers folder, and the tests build the same paths by
// hand.
const std::string codeA = "AAAABBBBCCCCDDDD";
const std::string codeB = "EEEEFFFFGGGGHHHH";
// Both ends use this one key, so a test can open a batch the transport wrote and plant one the
// transport can read.
const Bytes sharedKey(32, 0x5a);

// A wait that runs out is recorded as a failure but does not end the test; result() then blocks
// until the future finishes. A failed run comes out of result() as its exception.
template <class T> T resultOf(const QFuture<T>& future) {
    EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(60)));
    return future.result();
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Everything follows from the arguments: op(5, "dev-a") has id t5, title "n" and time
// 1750000000005. Two calls with the same arguments therefore compare equal, which lets a test
// check pulled operations against freshly built ones. The padding goes into the title and serves
// to reach a wanted batch size.
SyncOp op(std::int64_t lamport, const std::string& device, std::size_t padding = 0) {
    return {"todo", "t" + std::to_string(lamport), "upsert", {{"title", std::string(padding, 'x') + "n"}}, lamport,
            device, 1'750'000'000'000LL + lamport};
}

// Lamport numbers run without gaps from the first one: ops(1, 1001, d) ends at 1001, and a count
// of 0 gives an empty list.
std::vector<SyncOp> ops(std::int64_t from, std::int64_t count, const std::string& device, std::size_t padding = 0) {
    std::vector<SyncOp> out;
    for (std::int64_t i = 0; i < count; ++i) out.push_back(op(from + i, device, padding));
    return out;
}

// Undoes sealedText() from the outside in: decode the text envelope, decrypt with the shared key,
// parse the JSON, build the request. It throws on a file that does not open, and
// expectWholeBatches() relies on that.
SyncRequest openBatchFile(const fs::path& path) {
    return SyncRequest::fromJson(parseSyncJson(textFromBytes(open(sharedKey, EncryptedPayload::decode(readFile(path))))));
}

// Produces what a peer would leave in its outbox, so a planted file passes decryption and the test
// reaches the checks behind it.
std::string sealedText(const SyncRequest& request) {
    return seal(sharedKey, bytesFromText(encodeSyncJson(request.toJson()))).encode();
}

// Directory iteration has no fixed order, hence the sort. A missing folder gives an empty list,
// the same as an empty one.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WebDavExchangeTest : public ::testing::TestWithParam<WebDavServerKind> {
protected:
    // Starts a new server for the test, so batch numbers and device files begin from an empty
    // share.
    void SetUp() override {
        test::ensureCoreApplication();
        // A skip keeps the suite usable on a machine that has just one of the server programs.
        if (!fs::exists(test::programOf(GetParam())))
            GTEST_SKIP() << test::programOf(GetParam()) << " is not installed";
        server = test::startWebDavServer(GetParam());
        // The assertion returns from this function alone; a derived SetUp has to look for the
        // fatal failure itself before it goes on.
        ASSERT_TRUE(server->failure().empty()) << server->failure();
    }

    // Builds a transport for one side. The root address and the time limit are read here, so
    // throughProxy() and a change of phaseLimit must come before this call to have an effect on
    // the transport.
    std::unique_ptr<WebDavTransport> transport(const std::string& device, const std::string& own,
                                               const std::string& peer) {
        // Captured by value below, so the callback stays valid whatever happens to the fixture's
        // server pointer.
        const WebDavCredentials creds{server->user, server->password};
        auto t = std::make_unique<WebDavTransport>([creds] { return creds; }, device, own, peer,
                                                   proxy ? proxy->root() : server->root(), sharedKey);
        t->setPhaseLimit(phaseLimit);
        return t;
    }
    std::unique_ptr<WebDavTransport> fromA() { return transport("dev-a", codeA, codeB); }
    std::unique_ptr<WebDavTransport> fromB() { return transport("dev-b", codeB, codeA); }

    fs::path peerFolder(const std::string& code) const { return server->files() / "zenplot/v1/peers" / code; }
    // The batches a device wrote for its peer. The peer copies them from here into its own inbox
    // under the same file names.
    fs::path outboxOf(const std::string& own, const std::string& peer) const { return peerFolder(own) / "out" / peer; }
    // The copies a device made of its peer's batches: inboxOf(A, B) mirrors outboxOf(B, A).
    fs::path inboxOf(const std::string& own, const std::string& peer) const { return peerFolder(own) / "in" / peer; }

    // Files planted on disk belong to whoever owns the share, so the server can still write beside them.
    void plant(const fs::path& path, const std::string& bytes) {
        // The parents may not exist yet, since a test can plant a file before any transport has
        // made the folders.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a server can read it.
        std::ofstream(path, std::ios::binary) << bytes;
        struct stat share {};
        ::stat(server->files().c_str(), &share);
        // Climbs from the file to the share's root and hands over each level, because
        // create_directories() may have made several of them. The path must lie below the root, as
        // reaching it is what ends the loop.
        for (fs::path p = path; p != server->files(); p = p.parent_path())
            if (::chown(p.c_str(), share.st_uid, share.st_gid) != 0) ADD_FAILURE() << "chown " << p;
    }

    // From now on every transport goes through a relay that the test scripts.
    test::FaultProxy& throughProxy() {
        // Transports built earlier keep the address they were given; those built from here on use
        // the relay.
        proxy = std::make_unique<test::FaultProxy>(server->port());
        return *proxy;
    }

    std::unique_ptr<test::WebDavServer> server;
    // Null means a direct connection. Being declared after the server it forwards to, the relay is
    // destroyed first.
    std::unique_ptr<test::FaultProxy> proxy;
    // Applies to transports built after a change. The slow listing case lowers it for a single
    // run.
    std::chrono::milliseconds phaseLimit{20000};
};

TEST_P(WebDavExchangeTest, HelloPublishesTheDeviceFileAndListsItsFolder) {
    // The updatedAt value expected in the device file below is this clock's time.
    test::FakeClock clock{1'750'000'000'123LL};
    auto a = fromA();
    // On an untouched share the peers folder does not exist, and that counts as no peers, not as a
    // failure.
    EXPECT_TRUE(resultOf(a->listPeers()).empty());
    resultOf(a->hello());
    // Compared as text, so the order of the keys is pinned too. There is no pullCursor key yet,
    // because nothing has been pulled.
    EXPECT_EQ(readFile(peerFolder(codeA) / "device.json"),
              R"({"deviceId":"dev-a","machineCode":"AAAABBBBCCCCDDDD","displayName":"","protocolVersion":1,)"
              R"("spoolVersion":1,"updatedAt":1750000000123})");
    for (const char* sub : {"out", "in", "pair"}) EXPECT_TRUE(fs::is_directory(peerFolder(codeA) / sub)) << sub;
    resultOf(fromB()->hello());
    EXPECT_EQ(resultOf(a->listPeers()), (std::vector<std::string>{codeA, codeB}));
}

TEST_P(WebDavExchangeTest, WrongPasswordIsUnauthorized) {
    // Built by hand because transport() would pass the right password.
    WebDavTransport t([this] { return WebDavCredentials{server->user, "wrong"}; }, "dev-a", codeA, codeB,
                      server->root(), sharedKey);
    const SyncChannelException e = test::channelFailureOf(t.hello());
    EXPECT_EQ(e.kind(), SyncErrorKind::unauthorized);
    EXPECT_EQ(e.status(), 401);
    // The refused run left nothing on the share, not even the top folder.
    EXPECT_FALSE(fs::exists(server->files() / "zenplot"));
}

TEST_P(WebDavExchangeTest, PushNumbersBatchesOnFromTheHighestInTheOutbox) {
    auto a = fromA();
    // 1001 operations go out as 500, 500 and 1, which shows the limit of 500 per batch and a
    // remainder getting its own file.
    const SyncResult first = resultOf(a->sync({4, "dev-b"}, ops(1, 1001, "dev-a")));
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)), (std::vector<std::string>{"000001.zenops", "000002.zenops", "000003.zenops"}));
    std::vector<std::size_t> sizes;
    for (const char* name : {"000001.zenops", "000002.zenops", "000003.zenops"}) {
        const SyncRequest batch = openBatchFile(outboxOf(codeA, codeB) / name);
        EXPECT_EQ(batch.v, 1);
        // The cursor given to sync() travels in every one of the three batches, so the peer can
        // read the acknowledgement from whichever it opens.
        EXPECT_EQ(batch.cursor, (SyncCursor{4, "dev-b"}));
        sizes.push_back(batch.ops.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 1}));
    // Splitting keeps the order: the last batch holds the operation with the highest Lamport
    // number.
    EXPECT_EQ(openBatchFile(outboxOf(codeA, codeB) / "000003.zenops").ops.front(), op(1001, "dev-a"));

    // The next number is the highest one present plus one: after 1, 2, 3 and 7 comes 8, and the
    // gap from 4 to 6 stays open. The planted text is no valid batch, so the name alone decides.
    // The stray text file does not disturb the count.
    plant(outboxOf(codeA, codeB) / "000007.zenops", "old");
    plant(outboxOf(codeA, codeB) / "notes.txt", "stray");
    resultOf(fromA()->sync({}, ops(2000, 1, "dev-a")));
    EXPECT_TRUE(fs::exists(outboxOf(codeA, codeB) / "000008.zenops"));
    // The upload goes to a .part name first; once the batch has its final name, the .part file
    // must be gone.
    EXPECT_FALSE(fs::exists(outboxOf(codeA, codeB) / "000008.zenops.part"));

    // Nothing to send writes nothing, yet the run still publishes.
    fs::remove(peerFolder(codeA) / "device.json");
    resultOf(fromA()->sync({}, {}));
    // Batches 1, 2, 3, 7 and 8 plus the stray text file make six.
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

    // 3,300,000 characters are fewer than the 4,194,304 bytes allowed, yet the operation is
    // refused: the limit applies to the sealed text, which is longer than what it encloses. One
    // operation cannot be halved, so the run fails.
    const SyncChannelException e = test::channelFailureOf(fromA()->sync({}, ops(900, 1, "dev-a", 3'300'000)));
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    // rfind() from position 0 tests for a prefix. The sealed size in the middle of the message is
    // left open.
    EXPECT_EQ(e.message().rfind("单条记录超过 4 MiB 上限（密文 ", 0), 0u) << e.message();
    EXPECT_NE(e.message().find(" 字节，上限 4194304 字节）"), std::string::npos);
    // The two batches from the first run are still the sole files, so the refused one left no
    // partial upload.
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)).size(), 2u);
}

TEST_P(WebDavExchangeTest, PeerBatchesArriveOnceAndTheAcknowledgementFollows) {
    // The cursor in B's batch says how far B has read A's operations. A gets it back below as its
    // acknowledgement.
    resultOf(fromB()->sync({1, "dev-a"}, ops(1, 3, "dev-b")));
    // No device file of the peer: the acknowledgement comes from the batches alone.
    fs::remove(peerFolder(codeB) / "device.json");
    auto a = fromA();
    // One run does both directions: it sends A's two operations and pulls B's three.
    const SyncResult got = resultOf(a->sync({}, ops(1, 2, "dev-a")));
    EXPECT_EQ(got.ops, ops(1, 3, "dev-b"));
    EXPECT_EQ(got.ackCursor, (SyncCursor{1, "dev-a"}));
    EXPECT_EQ(got.cursor, (SyncCursor{1, "dev-a"}));
    EXPECT_FALSE(got.pullLimit);
    // The published cursor is the last operation pulled, written as Lamport number, bar, device: 3
    // from dev-b.
    EXPECT_EQ(parseSyncJson(readFile(peerFolder(codeA) / "device.json"))["pullCursor"], "3|dev-b");
    // The inbox copy is byte for byte the peer's file; it is not sealed anew.
    EXPECT_EQ(readFile(inboxOf(codeA, codeB) / "000001.zenops"), readFile(outboxOf(codeB, codeA) / "000001.zenops"));

    // B reads A's operations and acknowledges them in its batch and its device file.
    const SyncResult atB = resultOf(fromB()->sync({2, "dev-a"}, ops(4, 1, "dev-b")));
    EXPECT_EQ(atB.ops, ops(1, 2, "dev-a"));
    // A sent its batch with an empty cursor, so this 3 can come only from the pullCursor in A's
    // device file.
    EXPECT_EQ(atB.ackCursor, (SyncCursor{3, "dev-b"}));

    // A changed peer batch already in the inbox is not copied again.
    const std::string copied = readFile(inboxOf(codeA, codeB) / "000001.zenops");
    // Validly sealed and holding operation 50, so a second copy would go unnoticed by decryption
    // and show up in the comparison of the bytes and in the operations below.
    plant(outboxOf(codeB, codeA) / "000001.zenops", sealedText({1, {}, ops(50, 1, "dev-b")}));
    // This transport has no local state, so it reads the inbox from the start; the newest
    // operation is B's number 4 from the second batch.
    const SyncResult again = resultOf(fromA()->sync({3, "dev-b"}, {}));
    EXPECT_EQ(readFile(inboxOf(codeA, codeB) / "000001.zenops"), copied);
    EXPECT_EQ(again.ops.back(), op(4, "dev-b"));
    // B's second batch carries cursor 2, and B's device file says the same after pulling A's two
    // operations.
    EXPECT_EQ(again.ackCursor, (SyncCursor{2, "dev-a"}));
    EXPECT_EQ(again.cursor, (SyncCursor{3, "dev-b"})); // the given cursor is later than any batch's
    EXPECT_EQ(parseSyncJson(readFile(peerFolder(codeA) / "device.json"))["pullCursor"], "4|dev-b");
    resultOf(fromA()->hello()); // keeps what the file already published
    EXPECT_EQ(parseSyncJson(readFile(peerFolder(codeA) / "device.json"))["pullCursor"], "4|dev-b");
}

TEST_P(WebDavExchangeTest, ForeignCursorInThePeerFileIsNoAcknowledgement) {
    // Creates A's folders first, so that the runs below differ just in what B's device file says.
    resultOf(fromA()->hello());
    plant(peerFolder(codeB) / "device.json",
          R"({"deviceId":"dev-b","machineCode":"EEEEFFFFGGGGHHHH","displayName":"","protocolVersion":1,"spoolVersion":1,"pullCursor":"9|dev-c","updatedAt":1})");
    // The cursor names dev-c, while A is dev-a. Taking the 9 as an acknowledgement would make A
    // treat operations as delivered that B never confirmed.
    EXPECT_EQ(resultOf(fromA()->sync({}, {})).ackCursor, SyncCursor{});
    // The cursor alone is enough; the other keys may be absent from the peer's file.
    plant(peerFolder(codeB) / "device.json", R"({"pullCursor":"9|dev-a"})");
    EXPECT_EQ(resultOf(fromA()->sync({}, {})).ackCursor, (SyncCursor{9, "dev-a"}));
}

TEST_P(WebDavExchangeTest, InboxBatchOfAnotherVersionFailsTheRun) {
    resultOf(fromA()->hello());
    // Sealed with the right key and well formed apart from version 2. Such a batch fails the whole
    // run, unlike an unreadable one, which is set aside.
    plant(inboxOf(codeA, codeB) / "000001.zenops", sealedText({2, {}, ops(1, 1, "dev-b")}));
    const SyncChannelException e = test::channelFailureOf(fromA()->sync({}, {}));
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(e.message(), "对端协议版本 2 与本机 1 不一致");
}

TEST_P(WebDavExchangeTest, UnreadableInboxBatchIsSetAsideAndHoldsTheCursor) {
    // Stands in for the device's stored state and outlives the transports, as it would across
    // separate runs.
    std::map<std::string, std::string> kept;
    // Gives a new transport on the same stored state at each call. The callbacks hold a reference
    // to the map, so it must live longer than the transports.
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
    // These bytes are not valid UTF-8, so the file fails before decryption is even tried.
    plant(inboxOf(codeA, codeB) / "000002.zenops", "\xff\xfe not text");
    plant(inboxOf(codeA, codeB) / "000003.zenops", sealedText({1, {}, ops(3, 1, "dev-b")}));
    auto first = withState();
    const SyncResult got = resultOf(first->sync({}, {}));
    // Two operations from batch 1 and one from batch 3: the unreadable batch in the middle does
    // not stop those behind it.
    EXPECT_EQ(got.ops.size(), 3u);
    // The limit is the last operation before the gap. Operation 3 arrived, but acknowledging it
    // would also cover whatever batch 2 held, and the peer would never send that again.
    EXPECT_EQ(got.pullLimit, (SyncCursor{2, "dev-b"}));
    EXPECT_EQ(parseSyncJson(readFile(peerFolder(codeA) / "device.json"))["pullCursor"], "2|dev-b");
    // The mark names the peer and the file, so a later batch with a new number is not affected by
    // it.
    EXPECT_TRUE(kept.count("sync_quarantine|dev-b|000002.zenops"));
    first->exchangeApplied();
    // The mark counts files, not operations: it stands at 3, past the batch that was set aside.
    EXPECT_EQ(kept["sync_inbox|dev-b"], "3");

    // Later runs skip it and read only what is new.
    plant(inboxOf(codeA, codeB) / "000004.zenops", sealedText({1, {}, ops(2, 1, "dev-b")}));
    // With the mark at 3, batch 4 is the first one read. Its operation 2 comes back although the
    // given cursor is already there, and the old gap no longer limits the cursor.
    const SyncResult later = resultOf(withState()->sync({2, "dev-b"}, {}));
    EXPECT_EQ(later.ops, ops(2, 1, "dev-b"));
    EXPECT_FALSE(later.pullLimit);
}

TEST_P(WebDavExchangeTest, MoveRefusedFallsBackToPutForTheRestOfTheRun) {
    // A default ProxyFault lets the request pass; here just MOVE is answered with 405.
    throughProxy().script([](const test::ProxyRequest& r) {
        return r.method == "MOVE" ? test::ProxyFault{test::ProxyFault::answer, 405} : test::ProxyFault{};
    });
    resultOf(fromA()->sync({}, ops(1, 1001, "dev-a")));
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)), (std::vector<std::string>{"000001.zenops", "000002.zenops", "000003.zenops"}));
    EXPECT_EQ(openBatchFile(outboxOf(codeA, codeB) / "000002.zenops").ops.size(), 500u);
    // Keeps the method and the last path segment of the writing requests; folder creation,
    // listings and reads are left out.
    std::vector<std::string> writes;
    for (const auto& r : proxy->requests())
        if (r.method == "MOVE" || r.method == "PUT" || r.method == "DELETE")
            writes.push_back(r.method.toStdString() + " " + r.path.mid(r.path.lastIndexOf('/') + 1).toStdString());
    // The first batch tries MOVE, is refused, and is then written directly and its .part file
    // deleted. Batches 2 and 3 still upload a .part file but skip the MOVE. The device file comes
    // last, after the batches.
    const std::vector<std::string> expected = {
        "PUT 000001.zenops.part", "MOVE 000001.zenops.part", "PUT 000001.zenops", "DELETE 000001.zenops.part",
        "PUT 000002.zenops.part", "PUT 000002.zenops",       "DELETE 000002.zenops.part",
        "PUT 000003.zenops.part", "PUT 000003.zenops",       "DELETE 000003.zenops.part", "PUT device.json"};
    EXPECT_EQ(writes, expected);
}

TEST_P(WebDavExchangeTest, ExistingBatchCountsAsWrittenOnlyWithTheSameBytes) {
    // With fixed random bytes, the same operations and cursor seal to the same text. Without this,
    // a repeated push would never match the file already there.
    setRandomSource([](unsigned char* out, std::size_t n) { std::fill(out, out + n, 7); });
    resultOf(fromA()->sync({}, ops(1, 2, "dev-a")));
    const std::string first = readFile(outboxOf(codeA, codeB) / "000001.zenops");
    // Hiding the outbox's listing makes the next push pick number 1 again.
    throughProxy().script([](const test::ProxyRequest& r) {
        // The trailing slash selects the listing of this one folder. An empty but well-formed
        // answer reads as an empty outbox.
        if (r.method == "PROPFIND" && r.path.endsWith("/out/" + QByteArray::fromStdString(codeB) + "/"))
            return test::ProxyFault{test::ProxyFault::rewrite, 0, 0,
                                    [](const QByteArray&) { return QByteArray("<d:multistatus xmlns:d=\"DAV:\"/>"); }};
        return test::ProxyFault{};
    });
    // Number 1 is taken by identical bytes, as after a push whose answer got lost, so the run
    // succeeds without a second file.
    resultOf(fromA()->sync({}, ops(1, 2, "dev-a")));
    EXPECT_EQ(namesIn(outboxOf(codeA, codeB)), std::vector<std::string>{"000001.zenops"});
    // Number 1 again, but with another operation. Overwriting would lose the first batch, so the
    // run fails with 412.
    const SyncChannelException e = test::channelFailureOf(fromA()->sync({}, ops(5, 1, "dev-a")));
    setRandomSource(nullptr);
    EXPECT_EQ(e.status(), 412);
    EXPECT_EQ(e.message(), "批次 000001.zenops 已存在且内容不同（可能是并发写入或序号冲突）");
    EXPECT_EQ(readFile(outboxOf(codeA, codeB) / "000001.zenops"), first);
}

TEST_P(WebDavExchangeTest, RewrittenDeviceFileFailsHello) {
    // hello() reads the device file back after writing it. The relay alters just that answer, so
    // the comparison fails although the file on disk is right.
    throughProxy().script([](const test::ProxyRequest& r) {
        if (r.method == "GET" && r.path.endsWith("/device.json"))
            return test::ProxyFault{test::ProxyFault::rewrite, 0, 0,
                                    [](const QByteArray& body) { return QByteArray(body).replace("dev-a", "dev-x"); }};
        return test::ProxyFault{};
    });
    const SyncChannelException e = test::channelFailureOf(fromA()->hello());
    EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
    EXPECT_EQ(e.message().rfind("device.json 读回与写入不一致（写入 ", 0), 0u) << e.message();
}

// Two engines, each with its own database, syncing only through the share.
class WebDavEnginesTest : public WebDavExchangeTest {
protected:
    // A skip or failed assertion in the base SetUp returns only from there, so it has to be
    // checked before devices are built on a server that may be missing.
    void SetUp() override {
        WebDavExchangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        a = std::make_unique<test::SyncDevice>(net, "dev-a", factory());
        b = std::make_unique<test::SyncDevice>(net, "dev-b", factory());
        // Both directions are needed, as each engine looks up the other side in its own peers
        // table.
        a->pairWith(*b, "webdav");
        b->pairWith(*a, "webdav");
    }

    // The returned function reads the devices when a run creates its transport, not now: the first
    // call comes while both pointers are still null. The key argument is ignored, because
    // transport() uses the fixture's shared key on both sides.
    SyncTransportFactory factory() {
        return [this](const SyncPeerRow& peer, const std::string& deviceId, const std::string& code,
                      const Bytes&) -> std::unique_ptr<SyncTransport> {
            auto t = transport(deviceId, code, peer.machineCode);
            test::SyncDevice& self = deviceId == a->id ? *a : *b;
            // Inbox and quarantine marks live in the device's own database, so they carry over
            // from one transport to the next.
            t->setLocalState(webDavLocalState(*self.db, peer.id, deviceId));
            return t;
        };
    }

    // The peer must already be paired, since the lookup result is dereferenced unchecked.
    SyncRunResult run(test::SyncDevice& from, test::SyncDevice& to) {
        return resultOf(from.engine.syncWithPeer(*from.peers.findById(to.id)));
    }

    // Returns the message of a failed run. A run that succeeds gives "no failure", which contains
    // none of the expected kinds, so the caller's check fails then.
    std::string failedRun(test::SyncDevice& from, test::SyncDevice& to) {
        auto future = from.engine.syncWithPeer(*from.peers.findById(to.id));
        EXPECT_TRUE(test::awaitFuture(future, std::chrono::seconds(60)));
        try {
            future.result();
        } catch (const SyncRunException& e) {
            return e.message();
        }
        return "no failure";
    }

    std::vector<std::string> titles(test::SyncDevice& d) {
        std::vector<std::string> out;
        for (const auto& row : d.db->select("SELECT id, title FROM todo ORDER BY id"))
            out.push_back(row.text("id") + "=" + row.text("title"));
        return out;
    }

    // Three runs are the least that carry changes both ways: a publishes, b pulls that and
    // publishes its own, a pulls b's.
    void converge() {
        run(*a, *b);
        run(*b, *a);
        run(*a, *b);
        EXPECT_EQ(titles(*a), titles(*b));
    }

    // Every batch under a final name opens: a fault never leaves a half-written one.
    void expectWholeBatches() {
        for (const auto& entry : fs::recursive_directory_iterator(server->files()))
            if (entry.path().extension() == ".zenops") {
                EXPECT_NO_THROW(openBatchFile(entry.path())) << entry.path();
            }
    }

    // Declared before the devices that are built on it, so it is destroyed after them.
    test::SyncNetwork net;
    std::unique_ptr<test::SyncDevice> a, b;
};

TEST_P(WebDavEnginesTest, EditsOnBothSidesArriveInBothDatabases) {
    a->write("todo", "t1", {{"title", "from a"}});
    b->write("todo", "t2", {{"title", "from b"}});
    EXPECT_EQ(run(*a, *b).pushed, 1);
    // b pulls t1 and in the same run sends t2, which the next run of a applies.
    EXPECT_EQ(run(*b, *a).applied, 1);
    EXPECT_EQ(run(*a, *b).applied, 1);
    // Lets b see that a has taken t2; without this run, b would still have t2 to send.
    run(*b, *a);
    const std::vector<std::string> both = {"t1=from a", "t2=from b"};
    EXPECT_EQ(titles(*a), both);
    EXPECT_EQ(titles(*b), both);
    // Once acknowledged, nothing is pushed again.
    EXPECT_EQ(run(*a, *b).pushed, 0);
    EXPECT_EQ(run(*b, *a).pushed, 0);
    a->write("todo", "t1", {{"title", "edited on a"}});
    run(*a, *b);
    run(*b, *a);
    EXPECT_EQ(b->row("todo", "t1")->text("title"), "edited on a");
}

TEST_P(WebDavEnginesTest, EachFaultFailsWithItsKindAndLosesNothing) {
    test::FaultProxy& relay = throughProxy();
    // Method and path ending pick the requests to strike, and kind is the text the failure message
    // must contain. PUT and MOVE on a .part file hit a's upload, GET hits the copying of b's
    // batch, and the /in/ listing is a's inbox for b.
    struct Case {
        const char* name;
        QByteArray method, pathEnd;
        test::ProxyFault fault;
        const char* kind;
    } cases[] = {
        {"dropped put", "PUT", ".zenops.part", {test::ProxyFault::drop}, "(unreachable)"},
        {"503 on move", "MOVE", ".zenops.part", {test::ProxyFault::answer, 503}, "(protocol)"},
        {"cut batch", "GET", ".zenops", {test::ProxyFault::cutBody, 0, 40}, "(unreachable)"},
        {"slow listing", "PROPFIND", "/in/CODE-dev-b/", {test::ProxyFault::hold}, "(timeout)"},
        {"garbled listing", "PROPFIND", "/in/CODE-dev-b/",
         {test::ProxyFault::rewrite, 0, 0, [](const QByteArray&) { return QByteArray("<d:multistatus xmlns:d="); }},
         "(protocol)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string t = std::to_string(++n);
        b->write("todo", "b" + t, {{"title", c.name}});
        a->write("todo", "a" + t, {{"title", c.name}});
        run(*b, *a); // b's batch waits in its outbox for a
        // Every matching request, since the network layer may repeat a dropped one once.
        bool struck = false;
        // Holds references to locals of this loop pass, so the script is cleared before the pass
        // ends.
        relay.script([&](const test::ProxyRequest& r) {
            if (r.method != c.method || !r.path.endsWith(c.pathEnd)) return test::ProxyFault{};
            struck = true;
            return c.fault;
        });
        // Only the held request should run out of time, so only that run gets a short limit.
        if (c.fault.kind == test::ProxyFault::hold) phaseLimit = std::chrono::milliseconds(1000);
        const std::string failure = failedRun(*a, *b);
        phaseLimit = std::chrono::seconds(20);
        // Without this, a path that no longer matches would let the case go by with its fault
        // never applied.
        EXPECT_TRUE(struck);
        EXPECT_NE(failure.find(c.kind), std::string::npos) << failure;
        relay.script(nullptr);
        // Checked before the share recovers, while the files are still as the fault left them.
        expectWholeBatches();
        // With the fault gone, ordinary runs must bring both databases level without any repair
        // step.
        converge();
        EXPECT_NE(std::find(titles(*b).begin(), titles(*b).end(), "a" + t + "=" + c.name), titles(*b).end());
    }
}

TEST_P(WebDavEnginesTest, ChangedInboxBatchIsSetAsideUntilThePeerSendsAgain) {
    a->write("todo", "t1", {{"title", "from a"}});
    run(*a, *b);
    // Planted under the number of a's batch before b has copied it. Since a file already in the
    // inbox is not fetched again, b reads this one, which cannot be opened.
    plant(inboxOf("CODE-dev-b", "CODE-dev-a") / "000001.zenops", "{\"iv\":\"AAAA\"}");
    EXPECT_EQ(run(*b, *a).applied, 0);
    EXPECT_FALSE(b->row("todo", "t1"));
    EXPECT_TRUE(b->db->selectFirst("SELECT 1 FROM sync_state WHERE id = 'sync_quarantine|dev-a|000001.zenops'"));
    // Nothing acknowledged it, so a sends it again and it arrives.
    EXPECT_EQ(run(*a, *b).pushed, 1);
    EXPECT_EQ(run(*b, *a).applied, 1);
    EXPECT_EQ(b->row("todo", "t1")->text("title"), "from a");
    converge();
    EXPECT_EQ(run(*a, *b).pushed, 0);
}

// Both suites run with each of these kinds; a kind whose program is absent is skipped in SetUp.
const auto servers = ::testing::Values(WebDavServerKind::rclone, WebDavServerKind::apache);
// Supplies the readable suffix in the test names, so it must be unique for each kind.
std::string serverName(const ::testing::TestParamInfo<WebDavServerKind>& info) { return test::nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Servers, WebDavExchangeTest, servers, serverName);
INSTANTIATE_TEST_SUITE_P(Servers, WebDavEnginesTest, servers, serverName);

} // namespace
} // namespace zp
