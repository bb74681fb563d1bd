#pragma once

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Errors.h"
#include "core_sync/PairingExchange.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SecretProtector.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/WebDavSeed.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zp {

// A refused pairing; code is one of the protocol's error codes or the one a peer answered.
class PairingException : public ZenPlotException {
public:
    PairingException(std::string code, std::string message);
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    std::string code_;
    std::string message_;
};

// The salt and key of this device's LAN pairing password.
struct SyncLocalCredential {
    std::string salt;
    Bytes key;
    bool operator==(const SyncLocalCredential&) const = default;
};

// A peer as read from a pairing link.
struct PeerCredential {
    std::string peerDeviceId;
    std::string machineCode;
    std::string displayName;
    std::string host;
    std::int64_t port = 0;
    std::string sessionKey; // base64
    std::string salt;
    // Shows neither key nor salt.
    std::string toString() const;
};

struct PairOutcome {
    SyncPeerRow peer;
};

struct LanPairing {
    std::string displayName; // this device's name, sent to the peer
    std::string peerName;    // the peer's own name where known (from discovery); stored
    std::string host;
    std::string machineCode; // the peer's, as entered
    std::string password;
    std::int64_t port = 0;
    std::optional<WebDavSeed> webDavSeed; // this device's settings to offer
    WebDavSeedSink* webDavSeedSink = nullptr;
};

struct WebDavPairing {
    std::string localMachineCode;
    std::string pairingPassword;
    std::string peerMachineCode;
    std::optional<std::string> remotePassword;
    std::string remoteUser;
    std::string rootUri;
    std::string displayName; // this device's name, published in its pair file
    int timeoutMs = 15000;
};

// Makes two devices share a session key and records the other one as a peer. Keys are kept
// only in their protected form. Database work runs on the thread that owns the service.
class PairingService {
public:
    PairingService(ZenPlotDatabase& db, std::shared_ptr<OplogWriter> writer, std::shared_ptr<PeerStore> peers = nullptr,
                   std::shared_ptr<PairingExchange> exchange = nullptr,
                   std::shared_ptr<SecretProtector> protector = nullptr);
    ~PairingService();

    QFuture<SyncLocalCredential> ensureLocalCredential(const std::string& password);
    std::optional<SyncLocalCredential> loadLocalCredential();

    QFuture<PairOutcome> pairWithPeer(const LanPairing& request);
    SyncPeerRow upsertPeerFromCredential(const PeerCredential& credential);
    QFuture<PairOutcome> pairOverWebDav(const WebDavPairing& request);

    // Throws PairingException "bad_signature" when the stored key is missing or unusable.
    Bytes sessionKeyFromPeer(const SyncPeerRow& peer);

    // The base64 text a key is stored as, and back. A stored plain 32-byte key reads as itself,
    // with legacy set, so the caller can protect it.
    std::string storedKeyText(const Bytes& key);
    struct StoredKey {
        Bytes key;
        bool legacy = false;
    };
    // locked: protected, but not by a key this user has here (the key file is gone).
    enum class KeyReadFailure { notBase64, unusable, locked };
    std::optional<StoredKey> readStoredKeyText(const std::string& text, KeyReadFailure* why = nullptr) const;

    PeerStore& peers() { return *peers_; }

private:
    QFuture<PairOutcome> finishWebDavPairing(const WebDavPairing& request, const Bytes& salt, const Bytes& key);

    ZenPlotDatabase& db_;
    std::shared_ptr<OplogWriter> writer_;
    std::shared_ptr<PeerStore> peers_;
    std::shared_ptr<PairingExchange> exchange_;
    std::shared_ptr<SecretProtector> protector_;
    // Continuations of network and worker steps come back to the owner's thread through it.
    std::unique_ptr<QObject> context_;
};

// The WebDAV pairing salt of two machine codes, the same whichever side asks.
Bytes webDavPairSalt(const std::string& codeA, const std::string& codeB);
// The check both sides publish: 64 lower-case hex digits.
std::string webDavPairKeyCheck(const Bytes& key);

} // namespace zp
