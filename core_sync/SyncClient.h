#pragma once

#include "core_domain/Errors.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncRecords.h"
#include "core_sync/SyncTimer.h"
#include "core_sync/SyncTransport.h"
#include "core_sync/WebDavSeed.h"

#include <QFuture>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace zp {

// The peer could not be reached or its answer could not be read; what() is
// "SyncTransportException: " and the message, then " (status N)" when a reply came.
class SyncTransportException : public ZenPlotException {
public:
    explicit SyncTransportException(std::string message, std::optional<int> status = std::nullopt);
    const std::string& message() const { return message_; }
    const std::optional<int>& status() const { return status_; }

private:
    std::string message_;
    std::optional<int> status_;
};

// An exchange ran past its time limit; what() is "SyncTimeoutException: " and the message.
class SyncTimeoutException : public ZenPlotException {
public:
    explicit SyncTimeoutException(std::string message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

struct PairResult {
    bool ok = false;
    std::string deviceId;
    std::string machineCode;
    std::string salt;
    Bytes key;
    std::string error;
    std::optional<WebDavSeed> webDavSeed;
    bool operator==(const PairResult&) const = default;
};

// The calling side of LAN sync: one POST with a JSON body per exchange, each under a time
// limit for the whole exchange. Redirects are never followed. Lives on one thread's event loop.
class SyncClient {
public:
    static constexpr std::chrono::milliseconds normalLimit{5000};
    static constexpr std::chrono::milliseconds pairingLimit{20000};
    // How long a longer exchange waits for its connection.
    static constexpr std::chrono::milliseconds connectLimit{5000};

    // Real timers when empty.
    explicit SyncClient(SyncTimerFactory timers = {});
    ~SyncClient();
    SyncClient(const SyncClient&) = delete;
    SyncClient& operator=(const SyncClient&) = delete;

    // Fails with SyncTransportException or SyncTimeoutException; a refusal is a result that is not ok.
    QFuture<SyncResult> sync(const SyncCursor& cursor, const std::string& deviceId, const std::string& host,
                             const std::vector<SyncOp>& ops, int port, const Bytes& sessionKey);
    QFuture<PairResult> pair(const std::string& deviceId, const std::string& displayName, const std::string& host,
                             const std::string& machineCode, const std::string& password, int port);
    // True only when the peer acknowledged the seed; never fails.
    QFuture<bool> deliverWebDavSeed(const std::string& deviceId, const std::string& host,
                                    const std::string& machineCode, int port, const WebDavSeed& seed,
                                    const Bytes& sessionKey);

    struct Reply {
        int status = 0;
        SyncJson body;
    };

private:
    QFuture<Reply> post(const std::string& host, int port, const std::string& path, const std::string& body,
                        const std::map<std::string, std::string>& headers, std::chrono::milliseconds limit);
    QNetworkAccessManager& network();

    SyncTimerFactory timers_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace zp
