#pragma once

#include "core_domain/Errors.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncRecords.h"
#include "core_sync/SyncTimer.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct MHD_Daemon;
struct MHD_Connection;
class QSocketNotifier;
class QTimer;

namespace zp {

// The listener could not be bound, not even on a port the system picks.
class SyncServerBindError : public ZenPlotException {
public:
    explicit SyncServerBindError(const std::string& text) : ZenPlotException(text) {}
};

// Answers one sync request; callerId in the request names the calling device.
using SyncRequestHandler = std::function<QFuture<SyncResponse>(const SyncRequestWithCaller& request)>;

struct SyncServerConfig {
    std::string deviceId;
    // As displayed, grouped with "-".
    std::string machineCode;
    // The local pairing credential: its 32-byte key and the base64 of its salt.
    Bytes sessionKey;
    std::string salt;
    int port = 41338;
    std::string bindAddress = "0.0.0.0";
    SyncRequestHandler handler;
    // True for a device whose peer row the user removed: it is refused from then on.
    std::function<bool(const std::string& callerId)> callerRemoved;
    // The waits after wrong passwords; real timers when empty.
    SyncTimerFactory timers;
};

// The HTTP side of LAN sync: hello, pairing and sealed, signed sync requests. libmicrohttpd
// runs without threads of its own, driven from the event loop of the thread that starts it.
class SyncServer : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t nonceMemory = 1024;
    // Large enough for a 500-operation request with big payloads.
    static constexpr std::size_t bodyLimit = 16u << 20;
    static constexpr unsigned connectionLimit = 64, connectionsPerAddress = 8, idleSeconds = 30;

    explicit SyncServer(SyncServerConfig config, QObject* parent = nullptr);
    ~SyncServer() override;

    // Binds the configured port, or one the system picks when that fails; throws
    // SyncServerBindError when neither binds. Does nothing while running.
    void start();
    // Aborts open connections and forgets the nonces. Safe when stopped.
    void stop();
    bool isRunning() const { return daemon_ != nullptr; }
    // The port bound, 0 while stopped.
    int port() const { return port_; }

    // Connections open now, 0 while stopped.
    unsigned connectionCount() const;

    // The wait before the next pairing answer to that address.
    std::chrono::milliseconds pairingDelay(const std::string& address) const;

private:
    struct Exchange;
    struct PairJob;
    friend struct SyncServerCallbacks;

    int onRequest(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                  std::size_t* uploadSize, void** context);
    void onCompleted(void* context);
    void answer(const std::shared_ptr<Exchange>& exchange);
    void answerSync(const std::shared_ptr<Exchange>& exchange);
    void answerPair(const std::shared_ptr<Exchange>& exchange);
    void pairAnswered(const std::shared_ptr<Exchange>& exchange, bool wrongPassword);
    void startNextDerivation();
    void respond(const std::shared_ptr<Exchange>& exchange, int status, const SyncJson& body);
    void respondLater(const std::shared_ptr<Exchange>& exchange, int status, const SyncJson& body);
    void suspend(const std::shared_ptr<Exchange>& exchange);
    void pump();
    bool dropClosedBeforeTheirRequest();

    SyncServerConfig config_;
    MHD_Daemon* daemon_ = nullptr;
    int port_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* mhdTimer_ = nullptr;
    std::optional<Bytes> activeKey_;
    std::string activeSalt_;
    std::deque<std::string> nonces_;
    std::set<std::shared_ptr<Exchange>> suspended_;
    std::deque<std::shared_ptr<PairJob>> pairQueue_;
    bool deriving_ = false;
    std::map<std::string, int> wrongPasswords_;
    std::map<Exchange*, std::unique_ptr<SyncTimer>> waits_;
    // Open connections whose request head has not arrived yet, with their sockets.
    std::map<MHD_Connection*, int> awaitingHead_;
    // Lets continuations that outlive a stop (or the server) see that their exchange is gone.
    std::shared_ptr<int> generation_;
};

} // namespace zp
