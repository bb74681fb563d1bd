#pragma once

#include "core_sync/WebDavSeed.h"

#include <QFuture>

#include <cstdint>
#include <optional>
#include <string>

namespace zp {

// What a LAN server answered to a pairing request.
struct PairingReply {
    bool ok = false;
    std::string deviceId;    // "" when the reply had none
    std::string machineCode; // as the peer reported it, "" when absent
    std::string salt;
    Bytes key;               // derived from the password and the peer's salt
    std::string error;       // the peer's code when not ok
    std::optional<WebDavSeed> webDavSeed;
};

// The LAN side of pairing, so that the pairing rules do not depend on the HTTP client.
class PairingExchange {
public:
    virtual ~PairingExchange() = default;
    // deviceId and displayName are this device's; machineCode is the peer's as entered.
    // Transport failures finish the future with their exception.
    virtual QFuture<PairingReply> pair(const std::string& deviceId, const std::string& displayName,
                                       const std::string& host, const std::string& machineCode,
                                       const std::string& password, std::int64_t port) = 0;
    // True only when the peer took the seed; never fails.
    virtual QFuture<bool> deliverWebDavSeed(const std::string& deviceId, const std::string& host,
                                            const std::string& machineCode, std::int64_t port,
                                            const WebDavSeed& seed, const Bytes& key) = 0;
};

} // namespace zp
