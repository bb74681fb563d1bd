#include "core_sync/LanDiscovery.h"

#include "core_sync/SyncRecords.h"
#include "core_sync/tests/CountingDiscoverySocket.h"
#include "core_sync/tests/EventLoopApp.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPromise>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace zp {
namespace {

using test::awaitResult;

const QHostAddress loopback(QHostAddress::LocalHost);

// Runs the event loop until the condition holds; false when it never did.
bool runUntil(const std::function<bool()>& done, int limitMs = 5000) {
    test::ensureEventLoopApp();
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A scan window that closes once the test has seen what it waits for, not after a time.
std::function<QFuture<void>(std::chrono::milliseconds)> windowUntil(std::function<bool()> done) {
    return [done](std::chrono::milliseconds) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [promise, poll, done] {
            if (!done()) return;
            promise->finish();
            poll->deleteLater();
        });
        poll->start(1);
        return promise->future();
    };
}

DiscoveryNetwork loopbackNetwork(quint16 port) {
    DiscoveryNetwork net;
    net.bindAddress = loopback;
    net.discoveryPort = port;
    net.broadcastTarget = loopback;
    net.loopbackTarget = loopback;
    return net;
}

QByteArray json(const SyncJson& value) { return QByteArray::fromStdString(encodeSyncJson(value)); }

TEST(DiscoveryResponderTest, AnswersValidProbesOnlyAndKeepsRunning) {
    test::ensureEventLoopApp();
    DiscoveryResponder responder("dev-b", "5RZP-GFBU-ONFX-G3VM", "Desk", 41338, loopbackNetwork(0));
    responder.start();
    ASSERT_NE(responder.boundPort(), 0);

    QUdpSocket client;
    ASSERT_TRUE(client.bind(loopback, 0));
    for (const QByteArray& probe : {QByteArray("not json"), QByteArray("\xff\xfe"), json(SyncJson::array()),
                                    json({{"v", 2}, {"nonce", "n"}}), json({{"v", 1}, {"nonce", "n"}})})
        client.writeDatagram(probe, loopback, responder.boundPort());
    ASSERT_TRUE(runUntil([&] { return client.hasPendingDatagrams(); }));
    const QNetworkDatagram answer = client.receiveDatagram();
    EXPECT_EQ(answer.data().toStdString(),
              R"({"v":1,"deviceId":"dev-b","machineCode":"5RZP-GFBU-ONFX-G3VM","displayName":"Desk","httpPort":41338,"protocolVersion":1})");
    // Only the last probe was answered: the bad ones came first and left nothing behind.
    EXPECT_FALSE(client.hasPendingDatagrams());

    responder.stop();
    EXPECT_FALSE(responder.isRunning());
    responder.stop();
}

TEST(DiscoveryResponderTest, TakenPortFailsAndLeavesTheWrapperStopped) {
    test::ensureEventLoopApp();
    QUdpSocket blocker;
    ASSERT_TRUE(blocker.bind(loopback, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = blocker.localPort();
    auto wrapper = buildLanDiscoveryResponder("dev-b", "Desk", 41338, "CODE", loopbackNetwork(port));
    try {
        wrapper->start();
        ADD_FAILURE() << "bound a taken port";
    } catch (const DiscoveryException& e) {
        EXPECT_EQ(e.kind(), DiscoveryFailureKind::bindFailed);
        const std::string lead = "could not bind discovery port " + std::to_string(port) + ": ";
        EXPECT_EQ(e.message().rfind(lead, 0), 0u) << e.message();
        EXPECT_GT(e.message().size(), lead.size());
        EXPECT_EQ(std::string(e.what()).rfind("DiscoveryException(bindFailed): ", 0), 0u);
    }
    EXPECT_FALSE(wrapper->isRunning());
    EXPECT_EQ(buildLanDiscoveryResponder("d", "n", 0, "c")->discoveryPort(), 41337);
}

TEST(DiscoveryScanTest, KeepsTheFirstValidAnswerOfEachDevice) {
    test::ensureEventLoopApp();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(loopback, 0));
    int probes = 0;
    bool answered = false;
    QObject::connect(&peer, &QUdpSocket::readyRead, [&] {
        while (peer.hasPendingDatagrams()) {
            const QNetworkDatagram probe = peer.receiveDatagram();
            if (++probes > 1) continue;
            auto reply = [&](const SyncJson& body) { peer.writeDatagram(json(body), probe.senderAddress(), probe.senderPort()); };
            reply({{"v", 1}, {"deviceId", ""}, {"protocolVersion", 1}});
            reply({{"v", 1}, {"deviceId", "dev-x"}, {"httpPort", 1}, {"protocolVersion", 2}});
            peer.writeDatagram("garbage", probe.senderAddress(), probe.senderPort());
            reply({{"v", 7}, {"deviceId", "dev-b"}, {"machineCode", "MC-B"}, {"displayName", "first"}, {"httpPort", 41338}, {"protocolVersion", 1}});
            reply({{"v", 1}, {"deviceId", "dev-b"}, {"machineCode", "MC-B"}, {"displayName", "second"}, {"httpPort", 9}, {"protocolVersion", 1}});
            reply({{"v", 1}, {"deviceId", "dev-c"}, {"displayName", "Phone"}, {"protocolVersion", 1}});
            answered = true;
        }
    });
    DiscoveryNetwork net = loopbackNetwork(peer.localPort());
    net.wait = windowUntil([&] { return answered && probes == 2; });
    const auto devices = awaitResult(discoverLanDevices(std::chrono::milliseconds(1500), net));
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], (DiscoveredDevice{"dev-b", "MC-B", "first", 41338, "127.0.0.1"}));
    EXPECT_EQ(devices[1].deviceId, "dev-c");
    EXPECT_EQ(devices[0].toString(), "DiscoveredDevice(dev-b at 127.0.0.1:41338, machineCode: MC-B, name: first)");
}

TEST(DiscoveryScanTest, FindsAResponderOnThisComputer) {
    test::ensureEventLoopApp();
    int answers = 0;
    DiscoveryNetwork served = loopbackNetwork(0);
    served.sockets = [&] { return std::make_unique<test::CountingDiscoverySocket>([&] { ++answers; }); };
    DiscoveryResponder responder("dev-b", "MC-B", "Desk", 41338, served);
    responder.start();

    DiscoveryNetwork net = loopbackNetwork(responder.boundPort());
    net.wait = windowUntil([&] { return answers == 2; });
    const auto devices = awaitResult(discoverLanDevices(std::chrono::milliseconds(1500), net));
    EXPECT_EQ(devices, (std::vector<DiscoveredDevice>{{"dev-b", "MC-B", "Desk", 41338, "127.0.0.1"}}));
}

// A socket whose broadcast can be refused, as on a computer that does not allow it.
class RefusingSocket : public DiscoverySocket {
public:
    struct Log {
        std::vector<std::string> sent;
        bool closed = false;
    };
    RefusingSocket(Log& log, bool broadcastOn, bool broadcastSends) : log_(log), on_(broadcastOn), sends_(broadcastSends) {}
    bool bind(const QHostAddress&, quint16) override { return true; }
    bool enableBroadcast() override { return on_; }
    bool send(const QByteArray&, const QHostAddress& to, quint16 port) override {
        log_.sent.push_back(to.toString().toStdString() + ":" + std::to_string(port));
        return to != QHostAddress(QHostAddress::Broadcast) || sends_;
    }
    void setReadHandler(ReadHandler) override {}
    void drain() override {}
    quint16 localPort() const override { return 5; }
    std::string errorString() const override { return "refused"; }
    void close() override { log_.closed = true; }

private:
    Log& log_;
    bool on_, sends_;
};

TEST(DiscoveryScanTest, BroadcastFailuresAreReportedAfterTheLoopbackProbeAndReleaseTheSocket) {
    struct Case {
        bool on, sends;
        DiscoveryFailureKind kind;
        std::string message;
    };
    for (const Case& c : {Case{false, true, DiscoveryFailureKind::broadcastDisabled,
                                "broadcast is disabled for the discovery socket"},
                          Case{false, false, DiscoveryFailureKind::broadcastDisabled,
                                "broadcast is disabled for the discovery socket"},
                          Case{true, false, DiscoveryFailureKind::sendFailed,
                                "could not send the discovery broadcast probe"}}) {
        RefusingSocket::Log log;
        DiscoveryNetwork net;
        net.sockets = [&] { return std::make_unique<RefusingSocket>(log, c.on, c.sends); };
        try {
            awaitResult(discoverLanDevices(std::chrono::milliseconds(1500), net));
            ADD_FAILURE() << c.message;
        } catch (const DiscoveryException& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(log.sent, (std::vector<std::string>{"255.255.255.255:41337", "127.0.0.1:41337"}));
        EXPECT_TRUE(log.closed);
    }
}

// A real socket that reports each datagram it takes, so a scan can end at the first answer.
class ReceivingSocket : public DiscoverySocket {
public:
    explicit ReceivingSocket(std::shared_ptr<int> received) : inner_(makeUdpDiscoverySocket()), received_(std::move(received)) {}
    bool bind(const QHostAddress& a, quint16 p) override { return inner_->bind(a, p); }
    bool enableBroadcast() override { return inner_->enableBroadcast(); }
    bool send(const QByteArray& d, const QHostAddress& to, quint16 p) override { return inner_->send(d, to, p); }
    void setReadHandler(ReadHandler h) override {
        if (!h) return inner_->setReadHandler(nullptr);
        inner_->setReadHandler([h, received = received_](const QByteArray& d, const QHostAddress& from, quint16 p) {
            h(d, from, p);
            ++*received;
        });
    }
    void drain() override { inner_->drain(); }
    quint16 localPort() const override { return inner_->localPort(); }
    std::string errorString() const override { return inner_->errorString(); }
    void close() override { inner_->close(); }

private:
    std::unique_ptr<DiscoverySocket> inner_;
    std::shared_ptr<int> received_;
};

TEST(DiscoveryScanTest, FindsAResponderInAnotherProcess) {
    test::ensureEventLoopApp();
    QProcess child;
    std::string output;
    QObject::connect(&child, &QProcess::readyReadStandardOutput,
                     [&] { output += child.readAllStandardOutput().toStdString(); });
    child.start(ZENPLOT_LAN_SYNC_PEER, {"discover", "dev-child", "45123"});
    ASSERT_TRUE(runUntil([&] { return output.find('\n') != std::string::npos; }))
        << child.readAllStandardError().toStdString();
    const auto port = static_cast<quint16>(std::atoi(output.c_str() + output.find("port ") + 5));
    ASSERT_NE(port, 0);

    auto received = std::make_shared<int>(0);
    DiscoveryNetwork net = loopbackNetwork(port);
    net.sockets = [received] { return std::make_unique<ReceivingSocket>(received); };
    net.wait = windowUntil([received] { return *received > 0; });
    auto scan = discoverLanDevices(std::chrono::milliseconds(5000), net);
    ASSERT_TRUE(runUntil([&] { return scan.isFinished(); }, 10000));
    const std::vector<DiscoveredDevice> found = scan.result();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].deviceId, "dev-child");
    EXPECT_EQ(found[0].machineCode, "CODE-dev-child");
    EXPECT_EQ(found[0].httpPort, 45123);
    EXPECT_EQ(found[0].address, "127.0.0.1");

    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
} // namespace zp
