/*
 * Turns a peer row into the transport that reaches it, either for one call or through a factory
 * that keeps the shared client, the credentials provider and the database pointer. LAN batches go
 * straight to the client with the row's host and port, while a WebDAV row has its endpoint checked
 * before a transport is built.
 */
#include "core_sync/SyncTransportSelection.h"

#include "core_sync/WebDavTransport.h"

#include <QUrl>

namespace zp {

LanSyncTransport::LanSyncTransport(SyncPeerRow peer, std::string deviceId, Bytes sessionKey,
                                   std::shared_ptr<SyncClient> client)
    : peer_(std::move(peer)), deviceId_(std::move(deviceId)), sessionKey_(std::move(sessionKey)),
      client_(std::move(client)) {}

// Host and port come from the row copied at construction, so a later change to the stored peer
// reaches only a transport built afterwards.
QFuture<SyncResult> LanSyncTransport::sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) {
    return client_->sync(pullCursor, deviceId_, peer_.lastHost, ops, static_cast<int>(peer_.lastPort), sessionKey_);
}

std::unique_ptr<SyncTransport> createSyncTransport(const SyncPeerRow& peer, std::shared_ptr<SyncClient> client,
                                                   const std::string& deviceId, const std::string& machineCode,
                                                   const Bytes& sessionKey,
                                                   WebDavCredentialsProvider credentials, Database* localState) {
    if (peer.transport == "lan") return std::make_unique<LanSyncTransport>(peer, deviceId, sessionKey, std::move(client));
    if (peer.transport == "webdav") {
        // Tested before parsing, because an empty QUrl is also invalid and would otherwise be
        // reported as InvalidArgumentError.
        if (peer.endpoint.empty())
            throw SyncChannelException(SyncErrorKind::protocol,
                                       "peer \"" + peer.id + "\" has no WebDAV endpoint; pair over WebDAV first");
        // StrictMode refuses malformed text, such as a stray percent sign, which the default
        // tolerant mode would repair.
        const QUrl root(QString::fromStdString(peer.endpoint), QUrl::StrictMode);
        if (!root.isValid())
            throw InvalidArgumentError(std::string("endpoint"),
                                       "not a WebDAV address: " + root.errorString().toStdString(), peer.endpoint);
        auto transport = std::make_unique<WebDavTransport>(std::move(credentials), deviceId, machineCode,
                                                           peer.machineCode, root, sessionKey);
        if (localState) transport->setLocalState(webDavLocalState(*localState, peer.id, deviceId));
        return transport;
    }
    throw SyncChannelException(SyncErrorKind::protocol, "unknown sync transport \"" + peer.transport +
                                                            "\" for peer \"" + peer.id +
                                                            "\"; expected \"lan\" or \"webdav\"");
}

SyncTransportFactory syncTransportFactory(std::shared_ptr<SyncClient> client, WebDavCredentialsProvider credentials,
                                          Database* localState) {
    // client and credentials are copied on each call, not moved, since one factory serves many
    // peers. localState is held as a plain pointer, so a database given here must outlive the
    // factory's use.
    return [client = std::move(client), credentials = std::move(credentials), localState](
               const SyncPeerRow& peer, const std::string& deviceId, const std::string& machineCode,
               const Bytes& sessionKey) {
        return createSyncTransport(peer, client, deviceId, machineCode, sessionKey, credentials, localState);
    };
}

} // namespace zp
