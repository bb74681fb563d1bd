// The LAN server as a peer or a stranger reaches it: one HTTP request of any bytes, over
// loopback, to a running server whose sync handler is the engine on a scratch database.
// Input: a first line "METHOD PATH", header lines "Name: value", an empty line, the body.
// A sync request without an "X-Zenplot-Sig" header is sealed and signed with the server's key
// first, so that its JSON reaches the engine.
// After every request the server must still answer a hello, and the database must still read.
#include "tests/fuzz/FuzzSupport.h"

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncEngine.h"
#include "core_sync/SyncServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace zp;

namespace {

const Bytes serverKey(32, 9);

struct Served {
    std::unique_ptr<ZenPlotDatabase> db;
    std::shared_ptr<OplogWriter> writer;
    std::unique_ptr<PeerStore> peers;
    std::unique_ptr<SyncEngine> engine;
    std::unique_ptr<SyncServer> server;

    Served() {
        static int argc = 1;
        static char name[] = "zenplot_fuzz_lan_request";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        const auto file = fuzz::scratchFolder() / "lan_request.db";
        fuzz::removeDatabaseFiles(file);
        db = openZenPlotDatabase(file);
        writer = std::make_shared<OplogWriter>(*db, "dev-server");
        peers = std::make_unique<PeerStore>(*db, writer);
        engine = std::make_unique<SyncEngine>(*db, [] { return std::string("CODE-SERVER"); }, writer, *peers, nullptr,
                                              nullptr);
        SyncServerConfig config;
        config.deviceId = "dev-server";
        config.machineCode = "ABCD-EFGH-JKLM-NPQR";
        config.sessionKey = serverKey;
        config.salt = base64Encode(Bytes(16, 3));
        config.port = 0;
        config.bindAddress = "127.0.0.1";
        config.handler = [this](const SyncRequestWithCaller& request) {
            return QtFuture::makeReadyFuture(engine->handleIncoming(request, request.callerId));
        };
        config.callerRemoved = [this](const std::string& caller) { return peers->isRemoved(caller); };
        // Wrong passwords earn waits; here they pass at once so that no input waits seconds.
        config.timers = [] {
            struct Immediate : SyncTimer {
                QTimer timer;
                void start(std::chrono::milliseconds, std::function<void()> fire) override {
                    timer.setSingleShot(true);
                    QObject::connect(&timer, &QTimer::timeout, std::move(fire));
                    timer.start(0);
                }
            };
            return std::make_unique<Immediate>();
        };
        server = std::make_unique<SyncServer>(config);
        server->start();
    }
};

Served& served() {
    static Served s;
    return s;
}

// Sends the bytes and reads until the server closes, or until the limit. The reply's bytes.
std::string exchange(const std::string& request, int port) {
    QTcpSocket socket;
    std::string reply;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(request.data(), request.size()); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] { reply += socket.readAll().toStdString(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(3000);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    loop.exec();
    reply += socket.readAll().toStdString();
    socket.abort();
    return reply;
}

std::string build(std::string_view input) {
    const std::vector<std::string_view> all = fuzz::lines(input);
    std::string method = "GET", path = "/zenplot/hello";
    if (!all.empty()) {
        const std::string_view first = all[0];
        const auto space = first.find(' ');
        if (space != std::string_view::npos) {
            method = std::string(first.substr(0, space));
            path = std::string(first.substr(space + 1));
        }
    }
    std::string headers;
    bool signature = false, length = false;
    std::size_t at = all.empty() ? input.size() : all[0].size() + 1;
    for (std::size_t i = 1; i < all.size(); ++i) {
        at += all[i].size() + 1;
        if (all[i].empty()) break;
        std::string lower(all[i]);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        signature = signature || lower.starts_with("x-zenplot-sig:");
        length = length || lower.starts_with("content-length:");
        headers += std::string(all[i]) + "\r\n";
    }
    std::string body(at < input.size() ? input.substr(at) : std::string_view());
    if (path == "/zenplot/sync" && !signature) {
        body = seal(serverKey, bytesFromText(body)).encode();
        headers += "X-Zenplot-Nonce: " + randomNonceHex() + "\r\nX-Zenplot-Sig: " + signBody(serverKey, body) + "\r\n";
    }
    if (!length) headers += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Served& s = served();
    const int port = s.server->port();
    exchange(build(std::string_view(reinterpret_cast<const char*>(data), size)), port);
    const std::string hello = exchange("GET /zenplot/hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", port);
    if (!hello.starts_with("HTTP/1.1 200")) fuzz::finding("the server stopped answering: " + hello.substr(0, 80));
    try {
        s.db->selectFirst("SELECT count(*) AS n FROM oplog", {});
    } catch (const std::exception& e) {
        fuzz::finding(std::string("the database no longer reads: ") + e.what());
    }
    return 0;
}
