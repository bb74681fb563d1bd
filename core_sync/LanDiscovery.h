#pragma once

#include "core_domain/EnumTraits.h"
#include "core_domain/Errors.h"

#include <QByteArray>
#include <QFuture>
#include <QHostAddress>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zp {

enum class DiscoveryFailureKind { broadcastDisabled, sendFailed, bindFailed };

template <>
struct EnumTraits<DiscoveryFailureKind> {
    static constexpr std::string_view typeName = "DiscoveryFailureKind";
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<DiscoveryFailureKind>, 3> entries{{
        {DiscoveryFailureKind::broadcastDisabled, "broadcastDisabled", ""},
        {DiscoveryFailureKind::sendFailed, "sendFailed", ""},
        {DiscoveryFailureKind::bindFailed, "bindFailed", ""},
    }};
};

class DiscoveryException : public ZenPlotException {
public:
    DiscoveryException(DiscoveryFailureKind kind, std::string message);
    DiscoveryFailureKind kind() const { return kind_; }
    const std::string& message() const { return message_; }

private:
    DiscoveryFailureKind kind_;
    std::string message_;
};

struct DiscoveredDevice {
    std::string deviceId;
    std::string machineCode;
    std::string name;
    std::int64_t httpPort = 0;
    std::string address;
    std::string toString() const;
    bool operator==(const DiscoveredDevice&) const = default;
};

// The few things discovery does with a datagram socket, so that tests can make them fail.
class DiscoverySocket {
public:
    using ReadHandler = std::function<void(const QByteArray& data, const QHostAddress& from, quint16 port)>;
    virtual ~DiscoverySocket() = default;
    // Address reuse on, port reuse off, multicast time-to-live 1. False with errorString set.
    virtual bool bind(const QHostAddress& address, quint16 port) = 0;
    virtual bool enableBroadcast() = 0;
    virtual bool send(const QByteArray& data, const QHostAddress& to, quint16 port) = 0;
    // Called for each datagram as it is taken from the socket; an empty handler unsubscribes.
    virtual void setReadHandler(ReadHandler handler) = 0;
    // Hands waiting datagrams to the handler now.
    virtual void drain() = 0;
    virtual quint16 localPort() const = 0;
    virtual std::string errorString() const = 0;
    virtual void close() = 0;
};

std::unique_ptr<DiscoverySocket> makeUdpDiscoverySocket();

// Where discovery binds and sends; tests point everything at loopback and free ports.
struct DiscoveryNetwork {
    static constexpr quint16 defaultPort = 41337;
    QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 discoveryPort = defaultPort;
    QHostAddress broadcastTarget = QHostAddress(QHostAddress::Broadcast);
    QHostAddress loopbackTarget = QHostAddress(QHostAddress::LocalHost);
    // Empty: real UDP sockets.
    std::function<std::unique_ptr<DiscoverySocket>()> sockets;
    // How a scan waits for its window; empty: a timer on the event loop.
    std::function<QFuture<void>(std::chrono::milliseconds)> wait;

    std::unique_ptr<DiscoverySocket> newSocket() const { return sockets ? sockets() : makeUdpDiscoverySocket(); }
};

// Answers every probe with this device's id, code, name and LAN server port.
class DiscoveryResponder {
public:
    DiscoveryResponder(std::string deviceId, std::string machineCode, std::string displayName, std::int64_t httpPort,
                       DiscoveryNetwork network = {});
    ~DiscoveryResponder();
    // Throws DiscoveryException bindFailed; does nothing while running.
    void start();
    void stop();
    bool isRunning() const { return socket_ != nullptr; }
    // The port actually bound (the given one, or the free one picked for port 0); 0 when stopped.
    quint16 boundPort() const { return socket_ ? socket_->localPort() : 0; }

private:
    void answer(const QByteArray& data, const QHostAddress& from, quint16 port);

    std::string deviceId_, machineCode_, displayName_;
    std::int64_t httpPort_;
    DiscoveryNetwork network_;
    std::unique_ptr<DiscoverySocket> socket_;
};

// The application's responder: stopped until started, stopped again when a start fails.
class LanDiscoveryResponder {
public:
    LanDiscoveryResponder(std::string deviceId, std::string machineCode, std::string displayName,
                          std::int64_t httpPort, DiscoveryNetwork network = {});
    void start();
    void stop();
    bool isRunning() const { return running_ != nullptr; }
    quint16 discoveryPort() const { return network_.discoveryPort; }

private:
    std::string deviceId_, machineCode_, displayName_;
    std::int64_t httpPort_;
    DiscoveryNetwork network_;
    std::unique_ptr<DiscoveryResponder> running_;
};

std::unique_ptr<LanDiscoveryResponder> buildLanDiscoveryResponder(const std::string& deviceId,
                                                                  const std::string& displayName,
                                                                  std::int64_t httpPort, const std::string& machineCode,
                                                                  DiscoveryNetwork network = {});

// One probe, then the answers of the window, first answer per device, in arrival order.
// Fails with DiscoveryException; the socket is released either way.
QFuture<std::vector<DiscoveredDevice>> discoverLanDevices(std::chrono::milliseconds window,
                                                          DiscoveryNetwork network = {});

} // namespace zp
