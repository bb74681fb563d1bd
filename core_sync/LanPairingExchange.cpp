#include "core_sync/LanPairingExchange.h"

#include <limits>

namespace zp {

namespace {

// A stored port beyond int would wrap to some other port instead of failing.
bool fitsInt(std::int64_t port) {
    return port >= std::numeric_limits<int>::min() && port <= std::numeric_limits<int>::max();
}

} // namespace

LanPairingExchange::LanPairingExchange(std::shared_ptr<SyncClient> client) : client_(std::move(client)) {}

QFuture<PairingReply> LanPairingExchange::pair(const std::string& deviceId, const std::string& displayName,
                                               const std::string& host, const std::string& machineCode,
                                               const std::string& password, std::int64_t port) {
    if (!fitsInt(port))
        return QtFuture::makeExceptionalFuture<PairingReply>(std::make_exception_ptr(
            SyncTransportException("could not reach " + host + ":" + std::to_string(port))));
    return client_->pair(deviceId, displayName, host, machineCode, password, static_cast<int>(port))
        .then(QtFuture::Launch::Sync, [](const PairResult& r) {
            return PairingReply{.ok = r.ok,
                                .deviceId = r.deviceId,
                                .machineCode = r.machineCode,
                                .salt = r.salt,
                                .key = r.key,
                                .error = r.error,
                                .webDavSeed = r.webDavSeed};
        });
}

QFuture<bool> LanPairingExchange::deliverWebDavSeed(const std::string& deviceId, const std::string& host,
                                                    const std::string& machineCode, std::int64_t port,
                                                    const WebDavSeed& seed, const Bytes& key) {
    if (!fitsInt(port)) return QtFuture::makeReadyFuture(false);
    return client_->deliverWebDavSeed(deviceId, host, machineCode, static_cast<int>(port), seed, key);
}

} // namespace zp
