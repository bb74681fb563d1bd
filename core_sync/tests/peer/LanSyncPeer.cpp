// A LAN sync peer in a process of its own, so that a test can kill the serving side outright.
//   zenplot_lan_sync_peer DB DEVICE-ID KEY-HEX PORT [STALL-AT]
// Prints "port N" once serving and ends when its standard input closes. With STALL-AT, the
// apply that inserts the STALL-AT-th todo row prints "stalled" and blocks inside its
// transaction until the process is killed.
//   zenplot_lan_sync_peer discover DEVICE-ID HTTP-PORT
// Answers discovery probes on 127.0.0.1 at a free port instead, printing "port N" for it.

#include "core_sync/LanDiscovery.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncEngine.h"
#include "core_sync/SyncServer.h"

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

zp::Bytes fromHex(const std::string& hex) {
    zp::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

void stall(sqlite3_context* context, int, sqlite3_value**) {
    std::printf("stalled\n");
    std::fflush(stdout);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    sqlite3_result_null(context);
}

void endWithInput(QCoreApplication& app, QSocketNotifier& input) {
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(0, buffer, sizeof buffer) <= 0) app.quit();
    });
}

// Only ever on loopback: the test that starts it probes 127.0.0.1 and nothing else.
int respond(QCoreApplication& app, const std::string& deviceId, int httpPort) {
    zp::DiscoveryNetwork network;
    network.bindAddress = QHostAddress(QHostAddress::LocalHost);
    network.discoveryPort = 0;
    network.broadcastTarget = QHostAddress(QHostAddress::LocalHost);
    zp::DiscoveryResponder responder(deviceId, "CODE-" + deviceId, "Peer " + deviceId, httpPort, network);
    responder.start();
    std::printf("port %d\n", responder.boundPort());
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    endWithInput(app, input);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "discover") {
        QCoreApplication app(argc, argv);
        return respond(app, argv[2], std::atoi(argv[3]));
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DB DEVICE-ID KEY-HEX PORT [STALL-AT]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::string deviceId = argv[2];
    auto db = zp::openZenPlotDatabase(argv[1]);
    auto writer = std::make_shared<zp::OplogWriter>(*db, deviceId);
    zp::PeerStore peers(*db, writer);
    zp::SyncEngine engine(*db, [&] { return "CODE-" + deviceId; }, writer, peers, nullptr, nullptr);
    if (argc > 5) {
        sqlite3_create_function(db->handle(), "zp_stall", 0, SQLITE_UTF8, nullptr, &stall, nullptr, nullptr);
        db->execute("CREATE TEMP TRIGGER stall_mid_batch AFTER INSERT ON todo WHEN (SELECT count(*) FROM todo) = " +
                    std::to_string(std::atoi(argv[5])) + " BEGIN SELECT zp_stall(); END");
    }

    zp::SyncServerConfig config;
    config.deviceId = deviceId;
    config.machineCode = "CODE-" + deviceId;
    config.sessionKey = fromHex(argv[3]);
    config.salt = "AAAAAAAAAAAAAAAAAAAAAA==";
    config.port = std::atoi(argv[4]);
    config.bindAddress = "127.0.0.1";
    config.handler = [&](const zp::SyncRequestWithCaller& request) {
        return QtFuture::makeReadyFuture(engine.handleIncoming(request, request.callerId));
    };
    config.callerRemoved = [&](const std::string& caller) { return peers.isRemoved(caller); };
    zp::SyncServer server(config);
    server.start();
    std::printf("port %d\n", server.port());
    std::fflush(stdout);

    QSocketNotifier input(0, QSocketNotifier::Read);
    endWithInput(app, input);
    return app.exec();
}
