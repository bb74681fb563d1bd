#pragma once

#include "core_sync/PeerStore.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncEngine.h"
#include "core_sync/SyncTransport.h"
#include "core_sync/WebDavSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zp {

using WebDavCredentialsProvider = std::function<std::optional<WebDavCredentials>()>;

// Hands one batch to the peer's LAN server through the client; its failures pass unchanged.
class LanSyncTransport : public SyncTransport {
public:
    LanSyncTransport(SyncPeerRow peer, std::string deviceId, Bytes sessionKey, std::shared_ptr<SyncClient> client);
    QFuture<SyncResult> sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) override;

private:
    SyncPeerRow peer_;
    std::string deviceId_;
    Bytes sessionKey_;
    std::shared_ptr<SyncClient> client_;
};

// The transport the peer row names, compared exactly: "lan" or "webdav". Anything else, and a
// WebDAV row without endpoint, fails with SyncChannelException of kind protocol; an endpoint
// that is not an address with InvalidArgumentError. A WebDAV transport keeps how far it read the
// peer's batches in localState's sync_state when one is given.
std::unique_ptr<SyncTransport> createSyncTransport(const SyncPeerRow& peer, std::shared_ptr<SyncClient> client,
                                                   const std::string& deviceId, const std::string& machineCode,
                                                   const Bytes& sessionKey,
                                                   WebDavCredentialsProvider credentials,
                                                   Database* localState = nullptr);

// The engine's transports: createSyncTransport over one shared client.
SyncTransportFactory syncTransportFactory(std::shared_ptr<SyncClient> client, WebDavCredentialsProvider credentials,
                                          Database* localState = nullptr);

} // namespace zp
