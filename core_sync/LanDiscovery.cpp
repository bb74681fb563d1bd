#include "core_sync/LanDiscovery.h"

#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncRecords.h"

#include <QNetworkDatagram>
#include <QPromise>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

#include <optional>

namespace zp {

namespace {

class UdpDiscoverySocket : public DiscoverySocket {
public:
    bool bind(const QHostAddress& address, quint16 port) override {
        if (!socket_.bind(address, port, QAbstractSocket::ShareAddress)) return false;
        socket_.setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
        return true;
    }
    // Qt turns broadcasting on for every UDP socket it opens.
    bool enableBroadcast() override { return socket_.state() == QAbstractSocket::BoundState; }
    bool send(const QByteArray& data, const QHostAddress& to, quint16 port) override {
        return socket_.writeDatagram(data, to, port) == data.size();
    }
    void setReadHandler(ReadHandler handler) override {
        QObject::disconnect(connection_);
        handler_ = std::move(handler);
        if (handler_) connection_ = QObject::connect(&socket_, &QUdpSocket::readyRead, [this] { drain(); });
    }
    void drain() override {
        while (handler_ && socket_.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket_.receiveDatagram();
            if (!datagram.isValid()) return; // a socket error stops the taking quietly
            handler_(datagram.data(), datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
        }
    }
    quint16 localPort() const override { return socket_.localPort(); }
    std::string errorString() const override { return socket_.errorString().toStdString(); }
    void close() override {
        setReadHandler({});
        socket_.close();
    }

private:
    QUdpSocket socket_;
    ReadHandler handler_;
    QMetaObject::Connection connection_;
};

std::optional<SyncJson> jsonObjectOf(const QByteArray& data) {
    try {
        SyncJson json = parseSyncJson(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
        if (json.is_object()) return json;
    } catch (const SyncJsonFormatError&) {
    }
    return std::nullopt;
}

std::optional<DiscoveredDevice> deviceOf(const QByteArray& data, const QHostAddress& from) {
    const std::optional<SyncJson> json = jsonObjectOf(data);
    if (!json) return std::nullopt;
    const DiscoveryResponse answer = DiscoveryResponse::fromJson(*json);
    if (answer.deviceId.empty() || answer.protocolVersion != 1) return std::nullopt;
    QHostAddress sender = from;
    bool mapped = false;
    const quint32 v4 = sender.toIPv4Address(&mapped);
    if (mapped) sender = QHostAddress(v4);
    return DiscoveredDevice{answer.deviceId, answer.machineCode, answer.displayName, answer.httpPort,
                            sender.toString().toStdString()};
}

QFuture<void> timerWait(std::chrono::milliseconds window) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(window, [promise] { promise->finish(); });
    return promise->future();
}

} // namespace

std::unique_ptr<DiscoverySocket> makeUdpDiscoverySocket() { return std::make_unique<UdpDiscoverySocket>(); }

DiscoveryException::DiscoveryException(DiscoveryFailureKind kind, std::string message)
    : ZenPlotException("DiscoveryException(" + std::string(name(kind)) + "): " + message), kind_(kind),
      message_(std::move(message)) {}

std::string DiscoveredDevice::toString() const {
    return "DiscoveredDevice(" + deviceId + " at " + address + ":" + std::to_string(httpPort) +
           ", machineCode: " + machineCode + ", name: " + name + ")";
}

// ---- responder ----

DiscoveryResponder::DiscoveryResponder(std::string deviceId, std::string machineCode, std::string displayName,
                                       std::int64_t httpPort, DiscoveryNetwork network)
    : deviceId_(std::move(deviceId)), machineCode_(std::move(machineCode)), displayName_(std::move(displayName)),
      httpPort_(httpPort), network_(std::move(network)) {}

DiscoveryResponder::~DiscoveryResponder() { stop(); }

void DiscoveryResponder::start() {
    if (socket_) return;
    std::unique_ptr<DiscoverySocket> socket = network_.newSocket();
    if (!socket->bind(network_.bindAddress, network_.discoveryPort))
        throw DiscoveryException(DiscoveryFailureKind::bindFailed, "could not bind discovery port " +
                                                                       std::to_string(network_.discoveryPort) + ": " +
                                                                       socket->errorString());
    socket->setReadHandler([this](const QByteArray& data, const QHostAddress& from, quint16 port) {
        answer(data, from, port);
    });
    socket_ = std::move(socket);
}

void DiscoveryResponder::stop() {
    if (!socket_) return;
    socket_->setReadHandler({});
    socket_->close();
    socket_.reset();
}

void DiscoveryResponder::answer(const QByteArray& data, const QHostAddress& from, quint16 port) {
    const std::optional<SyncJson> json = jsonObjectOf(data);
    if (!json || DiscoveryRequest::fromJson(*json).v != 1) return;
    const DiscoveryResponse reply{.v = 1, .deviceId = deviceId_, .machineCode = machineCode_,
                                  .displayName = displayName_, .httpPort = httpPort_, .protocolVersion = 1};
    socket_->send(QByteArray::fromStdString(encodeSyncJson(reply.toJson())), from, port);
}

LanDiscoveryResponder::LanDiscoveryResponder(std::string deviceId, std::string machineCode, std::string displayName,
                                             std::int64_t httpPort, DiscoveryNetwork network)
    : deviceId_(std::move(deviceId)), machineCode_(std::move(machineCode)), displayName_(std::move(displayName)),
      httpPort_(httpPort), network_(std::move(network)) {}

void LanDiscoveryResponder::start() {
    if (running_) return;
    auto responder = std::make_unique<DiscoveryResponder>(deviceId_, machineCode_, displayName_, httpPort_, network_);
    responder->start(); // a failure leaves this wrapper stopped
    running_ = std::move(responder);
}

void LanDiscoveryResponder::stop() { running_.reset(); }

std::unique_ptr<LanDiscoveryResponder> buildLanDiscoveryResponder(const std::string& deviceId,
                                                                  const std::string& displayName,
                                                                  std::int64_t httpPort, const std::string& machineCode,
                                                                  DiscoveryNetwork network) {
    return std::make_unique<LanDiscoveryResponder>(deviceId, machineCode, displayName, httpPort, std::move(network));
}

// ---- scan ----

QFuture<std::vector<DiscoveredDevice>> discoverLanDevices(std::chrono::milliseconds window, DiscoveryNetwork network) {
    using Devices = std::vector<DiscoveredDevice>;
    std::shared_ptr<DiscoverySocket> socket = network.newSocket();
    auto fail = [&](DiscoveryFailureKind kind, const std::string& message) {
        socket->close();
        return QtFuture::makeExceptionalFuture<Devices>(std::make_exception_ptr(DiscoveryException(kind, message)));
    };
    if (!socket->bind(network.bindAddress, 0))
        return fail(DiscoveryFailureKind::bindFailed, "could not bind discovery socket: " + socket->errorString());
    const bool broadcastOn = socket->enableBroadcast();

    auto found = std::make_shared<Devices>();
    socket->setReadHandler([found](const QByteArray& data, const QHostAddress& from, quint16) {
        std::optional<DiscoveredDevice> device = deviceOf(data, from);
        if (!device) return;
        for (const auto& known : *found)
            if (known.deviceId == device->deviceId) return;
        found->push_back(std::move(*device));
    });

    const DiscoveryRequest probe{.v = 1, .nonce = randomNonceHex()};
    const QByteArray bytes = QByteArray::fromStdString(encodeSyncJson(probe.toJson()));
    const bool broadcastSent = socket->send(bytes, network.broadcastTarget, network.discoveryPort);
    // Finds a responder on this computer; its failure does not count.
    socket->send(bytes, network.loopbackTarget, network.discoveryPort);
    if (!broadcastOn)
        return fail(DiscoveryFailureKind::broadcastDisabled, "broadcast is disabled for the discovery socket");
    if (!broadcastSent) return fail(DiscoveryFailureKind::sendFailed, "could not send the discovery broadcast probe");

    QFuture<void> waited = network.wait ? network.wait(window) : timerWait(window);
    return waited.then([socket, found](QFuture<void> done) {
        // Answers that arrived within the window but were not read yet still count.
        socket->drain();
        socket->close();
        done.waitForFinished();
        return *found;
    });
}

} // namespace zp
