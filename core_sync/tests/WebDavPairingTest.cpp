/*
 * Runs pairing over WebDAV through PairingService, against a real rclone server for the files and
 * stored rows and against a scripted HTTP server for requests and failures. A device writes a pair
 * file into its own folder, then reads the one its peer wrote for it. The device that starts first
 * therefore fails and has to pair again once the other has run. The key check in the peer's file
 * shows whether the passwords agree, and the peer's device file, when present, supplies its id.
 * Refusals by the pairing rules arrive as PairingException, server and network trouble as
 * SyncChannelException.
 */
#include "core_sync/PairingService.h"

#include "core_sync/SyncTransport.h"
#include "core_sync/tests/EventLoopApp.h"
#include "core_sync/tests/WebDavServers.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <fstream>

namespace zp {
namespace {

using test::awaitResult;

// The salt, key check and session key expected below are fixed values for these two codes and the
// password used with them, so codes, password and values have to change together.
const std::string codeA = "W7WYDIWYRK7QQKYN";
const std::string codeB = "5RZPGFBUONFXG3VM";

// One device with its own folder, database and key file. Members are initialised in the order they
// are declared, and later ones use earlier ones: the database needs the folder, the writer needs
// the database and the id, and the service needs them all. Reordering them would hand over members
// not yet built.
struct PairDevice {
    test::TempDir dir;
    std::string id;
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    std::shared_ptr<OplogWriter> writer = std::make_shared<OplogWriter>(*db, id);
    std::shared_ptr<SecretProtector> protector = std::make_shared<SecretProtector>(dir.file("config/secret.key"));
    PairingService service{*db, writer, nullptr, nullptr, protector};

    explicit PairDevice(std::string deviceId) : id(std::move(deviceId)) {}

    // Blocks until pairing ends; a failure comes out as an exception.
    PairOutcome pair(const WebDavPairing& request) { return awaitResult(service.pairOverWebDav(request)); }
};

std::string failureCode(const std::function<void()>& action, std::string* message = nullptr) {
    try {
        action();
    } catch (const PairingException& e) {
        if (message) *message = e.message();
        return e.code();
    }
    return "<none>";
}

SyncJson readJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return SyncJson::parse(in);
}

void writeJsonFile(const std::filesystem::path& path, const SyncJson& json) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes with this statement, so the file is complete before the next
    // request reads it.
    std::ofstream(path) << json.dump();
}

class WebDavPairingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureEventLoopApp();
        if (!server.failure().empty()) GTEST_SKIP() << server.failure();
    }

    // Both devices use the same account and root and differ in whose code comes first. A peer's
    // request therefore swaps the two codes but must repeat the pairing password.
    WebDavPairing request(const std::string& own, const std::string& peer, const std::string& password,
                          const std::string& name) {
        return {.localMachineCode = own, .pairingPassword = password, .peerMachineCode = peer,
                .remotePassword = server.password, .remoteUser = server.user, .rootUri = url(),
                .displayName = name};
    }
    std::filesystem::path peersFolder() const { return server.files() / "zenplot" / "v1" / "peers"; }

    std::string url() const { return server.root().toString().toStdString(); }

    test::RcloneServer server;
    PairDevice a{"dev-a"};
    PairDevice b{"dev-b"};
};

TEST_F(WebDavPairingTest, SecondDeviceFindsTheFirstThenTheFirstFindsTheSecond) {
    std::string message;
    // A writes its pair file, then looks for B's and finds none. The failure is expected, and what
    // matters is the file left behind.
    EXPECT_EQ(failureCode([&] { a.pair(request(codeA, codeB, "secret", "Laptop")); }, &message), "bad_machine_code");
    EXPECT_EQ(message, "服务器上找不到这台设备");
    EXPECT_EQ(a.service.peers().listPeers().size(), 0u);
    // The folder is the writer's code and the file name is the code of the device it is meant for.
    const SyncJson fileA = readJsonFile(peersFolder() / codeA / "pair" / (codeB + ".json"));
    EXPECT_EQ(fileA["salt"], "StjohkVw+vjbHmjh1lquhg==");
    EXPECT_EQ(fileA["keyCheck"], "f24c10afd886b9fb2d858dc5bcabe3d7ce29c7be9bf519fa8cebafa68e090dab");
    EXPECT_EQ(fileA["displayName"], "Laptop");
    EXPECT_TRUE(fileA["updatedAt"].is_number_integer());

    // B finds A's file and succeeds at the first try, taking A's display name from it.
    const SyncPeerRow atB = b.pair(request(codeB, codeA, "secret", "Desk")).peer;
    EXPECT_EQ(atB.id, "webdav:" + codeA); // A has published no device file
    EXPECT_EQ(atB.displayName, "Laptop");
    EXPECT_EQ(atB.machineCode, codeA);
    EXPECT_EQ(atB.transport, "webdav");
    EXPECT_EQ(atB.endpoint, url());
    EXPECT_EQ(atB.remoteUser, server.user);
    // The same salt as in A's file, so both sides can derive the same key.
    EXPECT_EQ(atB.secretSalt, "StjohkVw+vjbHmjh1lquhg==");
    EXPECT_EQ(*b.service.peers().findById(atB.id), atB);

    // Once B's device file is there, A stores B under its device id and code.
    writeJsonFile(peersFolder() / codeB / "device.json", {{"deviceId", "dev-b"}, {"machineCode", codeB}});
    // A's second run finds B's pair file from the run above. The id now comes from B's device
    // file, while the name still comes from the pair file, as the device file has none.
    const SyncPeerRow atA = a.pair(request(codeA, codeB, "secret", "Laptop")).peer;
    EXPECT_EQ(atA.id, "dev-b");
    EXPECT_EQ(atA.displayName, "Desk");

    // Each side recovers the key from its own stored row, and the two must be equal.
    const Bytes keyA = a.service.sessionKeyFromPeer(atA);
    EXPECT_EQ(base64Encode(keyA), "biT0kMUxL60oGnu/7ue4/vZIIye5ey7nqs1+r+cQ5Ug=");
    EXPECT_EQ(b.service.sessionKeyFromPeer(atB), keyA);
    // The session key is 32 bytes long. A stored value of another length shows that the key is not
    // kept as it is.
    for (const std::string& stored : {atA.secretHash, atB.secretHash}) {
        auto raw = base64DecodeStrict(stored);
        ASSERT_TRUE(raw);
        EXPECT_NE(raw->size(), 32u);
    }
}

TEST_F(WebDavPairingTest, DifferentPasswordsFailOnTheSecondDevice) {
    // The first run fails, but leaves its pair file.
    EXPECT_EQ(failureCode([&] { a.pair(request(codeA, codeB, "one", "Laptop")); }), "bad_machine_code");
    std::string message;
    // B compares A's key check with its own and refuses. No row is stored, so a later try with the
    // right password starts afresh.
    EXPECT_EQ(failureCode([&] { b.pair(request(codeB, codeA, "two", "Desk")); }, &message), "bad_password");
    EXPECT_EQ(message, "配对口令不一致");
    EXPECT_TRUE(b.service.peers().listPeers().empty());
}

TEST_F(WebDavPairingTest, PeerCodeAsTypedNamesTheFolders) {
    const std::string typed = "5rzpgfbuonfxg3vm";
    // The folder has the lower-case code as typed, while the key check is the one that belongs to
    // the upper-case code, here in upper-case hex. Pairing succeeds, so the key does not depend on
    // how the code was typed, the hex case is ignored, and the peer's odd salt does no harm.
    writeJsonFile(peersFolder() / typed / "pair" / (codeA + ".json"),
                  {{"salt", "x"}, {"keyCheck", "F24C10AFD886B9FB2D858DC5BCABE3D7CE29C7BE9BF519FA8CEBAFA68E090DAB"},
                   {"displayName", "Phone"}});
    const SyncPeerRow row = a.pair(request(codeA, typed, "secret", "Laptop")).peer;
    EXPECT_EQ(row.machineCode, typed);
    // The id is built from the upper-case code, although row and folders keep the typed form.
    EXPECT_EQ(row.id, "webdav:" + codeB);
    EXPECT_EQ(row.displayName, "Phone");
    EXPECT_TRUE(std::filesystem::exists(peersFolder() / codeA / "pair" / (typed + ".json")));
    EXPECT_FALSE(std::filesystem::exists(peersFolder() / codeA / "pair" / (codeB + ".json")));
}

TEST_F(WebDavPairingTest, PeerFilesThatCannotBeTrustedAreRefused) {
    // A null deviceFile means that none is written.
    struct Case {
        SyncJson pairFile;
        SyncJson deviceFile;
        std::string code, message;
    };
    // The first two cases stop at the missing or empty key check. The third has the right one, so
    // it gets as far as the device file, which names A's own id.
    const std::vector<Case> cases = {
        {{{"displayName", "x"}}, nullptr, "bad_signature", "对端配对文件缺少 keyCheck"},
        {{{"keyCheck", ""}}, nullptr, "bad_signature", "对端配对文件缺少 keyCheck"},
        {{{"keyCheck", "f24c10afd886b9fb2d858dc5bcabe3d7ce29c7be9bf519fa8cebafa68e090dab"}},
         {{"deviceId", "dev-a"}},
         "bad_request",
         "refusing to pair device \"dev-a\" with itself"},
    };
    for (const Case& c : cases) {
        writeJsonFile(peersFolder() / codeB / "pair" / (codeA + ".json"), c.pairFile);
        // Files stay on the server between cases. The one case with a device file comes last, so
        // the earlier ones run without it.
        if (!c.deviceFile.is_null()) writeJsonFile(peersFolder() / codeB / "device.json", c.deviceFile);
        std::string message;
        EXPECT_EQ(failureCode([&] { a.pair(request(codeA, codeB, "secret", "Laptop")); }, &message), c.code);
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(a.service.peers().listPeers().empty());
}

TEST_F(WebDavPairingTest, WrongAccountFailsAsUnauthorized) {
    WebDavPairing req = request(codeA, codeB, "secret", "Laptop");
    req.remotePassword = "wrong";
    try {
        a.pair(req);
        // Reached only if pairing succeeds, which would otherwise pass silently.
        ADD_FAILURE();
    } catch (const SyncChannelException& e) {
        EXPECT_EQ(e.kind(), SyncErrorKind::unauthorized);
        EXPECT_EQ(e.message(), "账号或口令不对");
        EXPECT_EQ(e.status(), 401);
        // The failing request is the first one, which creates the top folder below the root.
        EXPECT_EQ(e.address(), url() + "zenplot/");
    }
}

TEST(WebDavPairingChecks, RefusedBeforeAnyRequest) {
    PairDevice a("dev-a");
    struct Case {
        std::string own, peer, password, code, message;
    };
    // The second code has 15 characters. The third has 16 once its spaces are dropped, so it
    // passes the length check and fails on the spaces. The last equals A's code after ignoring
    // case and dashes, so it counts as the same machine.
    const std::vector<Case> cases = {
        {codeA, codeB, "", "bad_password", "a non-empty password is required to pair over WebDAV"},
        {codeA, "5RZPGFBUONFXG3V", "pw", "bad_machine_code", "both machine codes must have 16 characters"},
        {"W7WY DIWY RK7Q QKYN", codeB, "pw", "bad_machine_code",
         "machine codes may only contain A-Z a-z 0-9 _ - and be 1-64 chars long"},
        {codeA, "w7wy-diwy-rk7q-qkyn", "pw", "bad_request", "refusing to pair a machine with itself"},
    };
    for (const Case& c : cases) {
        std::string message;
        // Port 9 of loopback: nothing may be sent there, and nothing is.
        EXPECT_EQ(failureCode([&] {
                      a.pair({.localMachineCode = c.own, .pairingPassword = c.password, .peerMachineCode = c.peer,
                              .remoteUser = "u", .rootUri = "http://127.0.0.1:9/dav"});
                  }, &message),
                  c.code);
        EXPECT_EQ(message, c.message);
    }
}

TEST(WebDavPairingChecks, SendsAuthorizationAndTheJsonContentType) {
    test::ensureEventLoopApp();
    test::LocalHttpServer server;
    // One folder per level from the top down, because MKCOL does not create missing parents.
    for (const char* path : {"/dav/zenplot/", "/dav/zenplot/v1/", "/dav/zenplot/v1/peers/",
                             "/dav/zenplot/v1/peers/W7WYDIWYRK7QQKYN/", "/dav/zenplot/v1/peers/W7WYDIWYRK7QQKYN/pair/"})
        server.route(path, {.status = 201});
    // Replaces the answer set in the loop, so it must follow it. 405 to MKCOL means the folder
    // exists, and pairing has to go on.
    server.route("/dav/zenplot/v1/", {.status = 405}); // already there
    server.route("/dav/zenplot/v1/peers/W7WYDIWYRK7QQKYN/pair/5RZPGFBUONFXG3VM.json", {.status = 204});
    PairDevice a("dev-a");
    std::string message;
    EXPECT_EQ(failureCode([&] {
                  a.pair({.localMachineCode = codeA, .pairingPassword = "secret", .peerMachineCode = codeB,
                          .remotePassword = std::nullopt, .remoteUser = "ann", .rootUri = server.url("/dav")});
              }, &message),
              "bad_machine_code");
    const auto requests = server.requests();
    // Five folders, one upload of the own pair file and one read of the peer's.
    ASSERT_EQ(requests.size(), 7u);
    std::vector<std::string> methods;
    for (const auto& r : requests) {
        methods.push_back(r.method);
        // A user without a password still sends the header, with nothing after the colon.
        EXPECT_EQ(r.headers.at("authorization"), "Basic " + base64Encode(bytesFromText("ann:")));
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"MKCOL", "MKCOL", "MKCOL", "MKCOL", "MKCOL", "PUT", "GET"}));
    EXPECT_EQ(requests[5].headers.at("content-type"), "application/json; charset=utf-8");
    // The read swaps the roles of the upload: the peer's folder, with a file named after this
    // device.
    EXPECT_EQ(requests[6].path, "/dav/zenplot/v1/peers/5RZPGFBUONFXG3VM/pair/W7WYDIWYRK7QQKYN.json");
}

TEST(WebDavPairingChecks, MissingParentFolderFailsWithItsStatus) {
    test::ensureEventLoopApp();
    test::LocalHttpServer server;
    // The first folder request is answered with 409, and pairing stops there, as the count of one
    // request below confirms.
    server.route("/zenplot/", {.status = 409});
    PairDevice a("dev-a");
    try {
        a.pair({.localMachineCode = codeA, .pairingPassword = "secret", .peerMachineCode = codeB,
                .remoteUser = "", .rootUri = server.url("")});
        ADD_FAILURE();
    } catch (const SyncChannelException& e) {
        EXPECT_EQ(e.kind(), SyncErrorKind::protocol);
        EXPECT_EQ(e.message(), "创建目录失败：父目录缺失");
        EXPECT_EQ(e.status(), 409);
    }
    // Neither user nor password: no authorization header at all.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].headers.count("authorization"), 0u);
}

TEST(WebDavPairingChecks, SilentOrAbsentServersFailAsChannelFailures) {
    test::ensureEventLoopApp();
    test::LocalHttpServer silent;
    // Accepts the request but never answers, so just the time limit can end it.
    silent.route("/zenplot/", {.hang = true});
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port was free a moment ago and has no listener after close(). It is read before closing,
    // since a closed server reports port 0.
    const std::string nobody = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
    closed.close();
    struct Case {
        std::string root;
        SyncErrorKind kind;
        std::string message;
    };
    for (const Case& c : {Case{silent.url("/"), SyncErrorKind::timeout, "服务器响应太慢"},
                          Case{nobody, SyncErrorKind::unreachable, "连不上服务器"}}) {
        PairDevice a("dev-a");
        try {
            // The short limit of 200 ms keeps the silent case quick.
            a.pair({.localMachineCode = codeA, .pairingPassword = "secret", .peerMachineCode = codeB,
                    .remoteUser = "u", .rootUri = c.root, .timeoutMs = 200});
            ADD_FAILURE() << c.root;
        } catch (const SyncChannelException& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.message(), c.message);
            // No HTTP answer arrived in either case, so there is no status to report.
            EXPECT_EQ(e.status(), std::nullopt);
        }
    }
}

} // namespace
} // namespace zp
