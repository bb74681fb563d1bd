#pragma once

#include "core_sync/PairingExchange.h"
#include "core_sync/SyncClient.h"

#include <memory>

namespace zp {

// Pairing over the LAN client: the pairing rules stay in PairingService, the HTTP here.
class LanPairingExchange : public PairingExchange {
public:
    explicit LanPairingExchange(std::shared_ptr<SyncClient> client);

    QFuture<PairingReply> pair(const std::string& deviceId, const std::string& displayName, const std::string& host,
                               const std::string& machineCode, const std::string& password,
                               std::int64_t port) override;
    QFuture<bool> deliverWebDavSeed(const std::string& deviceId, const std::string& host,
                                    const std::string& machineCode, std::int64_t port, const WebDavSeed& seed,
                                    const Bytes& key) override;

private:
    std::shared_ptr<SyncClient> client_;
};

} // namespace zp
