#include "core_sync/PairingService.h"

#include "core_data/repositories/SyncStateStore.h"

#include "core_domain/Clock.h"
#include "core_sync/WebDavPairClient.h"
#include "core_sync/WebDavTransport.h"

#include <QDebug>

#include <openssl/evp.h>

#include <algorithm>
#include <regex>

namespace zp {

namespace {

constexpr std::size_t keyLength = 32;
// Fixed for every device of the system: both sides must derive the same bytes.
constexpr std::string_view webDavSaltLabel = "zenplot-wd-salt1";
constexpr std::string_view webDavKeyCheckMessage = "zenplot-keycheck-1";
const std::string pairSaltKey = "sync_pair_salt";
const std::string pairKeyKey = "sync_pair_key";

[[noreturn]] void refuse(const std::string& code, const std::string& message) {
    throw PairingException(code, message);
}

std::string address(const std::string& host, std::int64_t port) { return host + ":" + std::to_string(port); }

std::string peerFolder(const std::string& code) { return "zenplot/v1/peers/" + code; }

std::string textMember(const std::optional<SyncJson>& json, const char* key) {
    if (!json || !json->is_object()) return {};
    auto it = json->find(key);
    return it != json->end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

PairingException::PairingException(std::string code, std::string message)
    : ZenPlotException("PairingException(" + code + "): " + message), code_(std::move(code)),
      message_(std::move(message)) {}

std::string PeerCredential::toString() const {
    return "PeerCredential(peer: \"" + peerDeviceId + "\", at: \"" + address(host, port) + "\")";
}

PairingService::PairingService(ZenPlotDatabase& db, std::shared_ptr<OplogWriter> writer,
                               std::shared_ptr<PeerStore> peers, std::shared_ptr<PairingExchange> exchange,
                               std::shared_ptr<SecretProtector> protector)
    : db_(db), writer_(writer ? std::move(writer) : std::make_shared<OplogWriter>(db)),
      peers_(peers ? std::move(peers) : std::make_shared<PeerStore>(db, writer_)), exchange_(std::move(exchange)),
      protector_(protector ? std::move(protector) : SecretProtector::forCurrentUser()),
      context_(std::make_unique<QObject>()) {}

PairingService::~PairingService() = default;

// ---- stored keys ----

std::string PairingService::storedKeyText(const Bytes& key) { return base64Encode(protector_->protect(key)); }

std::optional<PairingService::StoredKey> PairingService::readStoredKeyText(const std::string& text,
                                                                           KeyReadFailure* why) const {
    const std::optional<Bytes> raw = base64DecodeStrict(text);
    if (!raw) {
        if (why) *why = KeyReadFailure::notBase64;
        return std::nullopt;
    }
    if (raw->size() == keyLength) return StoredKey{*raw, true};
    std::optional<Bytes> key = protector_->unprotect(*raw);
    if (!key || key->size() != keyLength) {
        if (why) *why = !key && SecretProtector::looksProtected(*raw) ? KeyReadFailure::locked : KeyReadFailure::unusable;
        return std::nullopt;
    }
    return StoredKey{std::move(*key), false};
}

// ---- local credential ----

std::optional<SyncLocalCredential> PairingService::loadLocalCredential() {
    SyncStateStore state(db_);
    auto valueOf = [&](const std::string& key) { return state.read(key).value_or(std::string()); };
    const std::string salt = valueOf(pairSaltKey);
    const std::string keyText = valueOf(pairKeyKey);
    if (salt.empty() || keyText.empty()) return std::nullopt;
    std::optional<StoredKey> stored = readStoredKeyText(keyText);
    if (!stored) return std::nullopt;
    if (stored->legacy) {
        try {
            const std::string deviceId = writer_->resolveDeviceId();
            const std::string text = storedKeyText(stored->key);
            writer_->writeLocal([&] { SyncStateStore(db_).write(pairKeyKey, text, deviceId); });
        } catch (const std::exception& e) {
            qWarning("[pairing] could not protect the stored pairing key: %s", e.what());
        }
    }
    return SyncLocalCredential{salt, std::move(stored->key)};
}

QFuture<SyncLocalCredential> PairingService::ensureLocalCredential(const std::string& password) {
    try {
        if (password.empty())
            refuse("bad_password", "a non-empty password is required to create a pairing credential");
        if (auto existing = loadLocalCredential()) return QtFuture::makeReadyFuture(*existing);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<SyncLocalCredential>(std::current_exception());
    }
    const std::string salt = generateSaltBase64();
    return deriveKey(password, *base64DecodeStrict(salt))
        .then(context_.get(), [this, salt](const Bytes& key) {
            // Another call may have stored one while this key was derived; the first one stays.
            if (auto existing = loadLocalCredential()) return *existing;
            const std::string deviceId = writer_->resolveDeviceId();
            const std::int64_t now = nowMillis();
            const std::string text = storedKeyText(key);
            writer_->writeLocal([&] {
                SyncStateStore state(db_);
                state.write(pairSaltKey, salt, deviceId, now);
                state.write(pairKeyKey, text, deviceId, now);
            });
            return SyncLocalCredential{salt, key};
        });
}

// ---- session keys ----

Bytes PairingService::sessionKeyFromPeer(const SyncPeerRow& peer) {
    const std::string quoted = "\"" + peer.id + "\"";
    if (peer.secretHash.empty()) refuse("bad_signature", "no stored session key for peer " + quoted + "; pair again");
    KeyReadFailure why = KeyReadFailure::unusable;
    std::optional<StoredKey> stored = readStoredKeyText(peer.secretHash, &why);
    if (!stored) {
        if (why == KeyReadFailure::notBase64)
            refuse("bad_signature", "stored session key for peer " + quoted + " is not base64");
        // The protector's key is gone (another user or computer, a wiped profile): only pairing
        // again helps, so the message says so.
        if (why == KeyReadFailure::locked)
            refuse("bad_signature", "stored session key for peer " + quoted + " cannot be opened on this device; pair again");
        refuse("bad_signature", "stored session key for peer " + quoted + " has the wrong length");
    }
    if (stored->legacy) {
        try {
            SyncPeerCompanion changes;
            changes.secretHash = storedKeyText(stored->key);
            writer_->writeLocal([&] { db_.syncPeer().updateById(changes, peer.id); });
        } catch (const std::exception& e) {
            qWarning("[pairing] could not protect the stored session key of a peer: %s", e.what());
        }
    }
    return stored->key;
}

// ---- scanned credential ----

SyncPeerRow PairingService::upsertPeerFromCredential(const PeerCredential& c) {
    if (c.peerDeviceId.empty()) refuse("bad_request", "a scanned credential needs the peer device id");
    if (c.host.empty()) refuse("bad_request", "a scanned credential needs the peer host");
    if (c.port < 1 || c.port > 65535) refuse("bad_request", "port " + std::to_string(c.port) + " is outside 1..65535");
    if (c.machineCode.empty()) refuse("bad_machine_code", "a scanned credential needs the peer machine code");
    const std::optional<Bytes> key = base64DecodeStrict(c.sessionKey);
    if (!key) refuse("bad_signature", "the scanned session key is not base64");
    if (key->size() != keyLength)
        refuse("bad_signature", "the scanned session key must be 32 bytes, got " + std::to_string(key->size()));
    const std::string deviceId = writer_->resolveDeviceId();
    if (c.peerDeviceId == deviceId)
        refuse("bad_request", "refusing to import device \"" + c.peerDeviceId + "\" as its own peer");

    const std::optional<SyncPeerRow> existing = peers_->findById(c.peerDeviceId);
    const std::int64_t now = nowMillis();
    SyncPeerRow row;
    row.id = c.peerDeviceId;
    row.displayName = c.displayName;
    row.machineCode = c.machineCode;
    row.secretHash = storedKeyText(*key);
    row.secretSalt = c.salt;
    row.transport = "lan";
    row.lastHost = c.host;
    row.lastPort = c.port;
    row.cursorLamport = existing ? existing->cursorLamport : 0;
    row.cursorDeviceId = existing ? existing->cursorDeviceId : std::string();
    row.lastSyncAt = existing ? existing->lastSyncAt : 0;
    row.createdAt = existing ? existing->createdAt : now;
    row.updatedAt = now;
    row.originDeviceId = deviceId;
    row.rev = existing ? existing->rev + 1 : 1;
    peers_->upsertPeer(row);
    return row;
}

// ---- LAN pairing ----

QFuture<PairOutcome> PairingService::pairWithPeer(const LanPairing& request) {
    std::string deviceId;
    QFuture<PairingReply> reply;
    try {
        if (!exchange_) throw ZenPlotException("no LAN pairing client");
        deviceId = writer_->resolveDeviceId();
        reply = exchange_->pair(deviceId, request.displayName, request.host, request.machineCode, request.password,
                                request.port);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<PairOutcome>(std::current_exception());
    }
    return reply
        .then(context_.get(),
              [this, request, deviceId](const PairingReply& r) {
                  const std::string at = address(request.host, request.port);
                  if (!r.ok)
                      refuse(r.error.empty() ? "bad_request" : r.error, "peer at " + at + " rejected pairing");
                  const std::string reported = normalizeMachineCode(r.machineCode);
                  const std::string entered = normalizeMachineCode(request.machineCode);
                  if (reported.empty() || !constantTimeEquals(reported, entered))
                      refuse("bad_machine_code",
                             "peer answered with machine code \"" + reported + "\", expected \"" + entered + "\"");
                  if (r.deviceId.empty()) refuse("bad_request", "peer at " + at + " did not report its device id");
                  if (r.deviceId == deviceId)
                      refuse("bad_request", "refusing to pair device \"" + deviceId + "\" with itself");
                  if (r.salt.empty() || r.key.size() != keyLength)
                      refuse("bad_request", "peer at " + at + " did not return usable credentials");

                  const std::int64_t now = nowMillis();
                  SyncPeerRow row;
                  row.id = r.deviceId;
                  row.displayName = request.peerName;
                  row.machineCode = r.machineCode;
                  row.secretHash = storedKeyText(r.key);
                  row.secretSalt = r.salt;
                  row.transport = "lan";
                  row.lastHost = request.host;
                  row.lastPort = request.port;
                  row.createdAt = now;
                  row.updatedAt = now;
                  row.originDeviceId = deviceId;
                  row.rev = 1;
                  peers_->upsertPeer(row);
                  applyWebDavSeed(request.webDavSeedSink, r.webDavSeed);

                  if (!request.webDavSeed || request.webDavSeed->isEmpty())
                      return QtFuture::makeReadyFuture(PairOutcome{row});
                  // The offer's outcome does not undo the pairing.
                  return exchange_
                      ->deliverWebDavSeed(deviceId, request.host, request.machineCode, request.port,
                                          *request.webDavSeed, r.key)
                      .then([row](QFuture<bool> offered) {
                          try {
                              offered.waitForFinished();
                          } catch (...) {
                          }
                          return PairOutcome{row};
                      });
              })
        .unwrap();
}

// ---- WebDAV pairing ----

QFuture<PairOutcome> PairingService::pairOverWebDav(const WebDavPairing& request) {
    Bytes salt;
    try {
        if (request.pairingPassword.empty())
            refuse("bad_password", "a non-empty password is required to pair over WebDAV");
        if (!isValidMachineCode(request.localMachineCode) || !isValidMachineCode(request.peerMachineCode))
            refuse("bad_machine_code", "both machine codes must have 16 characters");
        if (!isWebDavPathSegment(request.localMachineCode) || !isWebDavPathSegment(request.peerMachineCode))
            refuse("bad_machine_code", "machine codes may only contain A-Z a-z 0-9 _ - and be 1-64 chars long");
        if (normalizeMachineCode(request.localMachineCode) == normalizeMachineCode(request.peerMachineCode))
            refuse("bad_request", "refusing to pair a machine with itself");
        salt = webDavPairSalt(request.localMachineCode, request.peerMachineCode);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<PairOutcome>(std::current_exception());
    }
    return deriveKey(request.pairingPassword, salt)
        .then(context_.get(), [this, request, salt](const Bytes& key) { return finishWebDavPairing(request, salt, key); })
        .unwrap();
}

QFuture<PairOutcome> PairingService::finishWebDavPairing(const WebDavPairing& request, const Bytes& salt,
                                                         const Bytes& key) {
    const std::string keyCheck = webDavPairKeyCheck(key);
    const std::string own = request.localMachineCode;
    const std::string peer = request.peerMachineCode;
    const std::int64_t startedAt = nowMillis();
    auto client =
        std::make_shared<WebDavPairClient>(request.rootUri, request.remoteUser, request.remotePassword, request.timeoutMs);
    QObject* ctx = context_.get();

    SyncJson pairFile = SyncJson::object();
    pairFile["salt"] = base64Encode(salt);
    pairFile["keyCheck"] = keyCheck;
    pairFile["displayName"] = request.displayName;
    pairFile["updatedAt"] = startedAt;
    const QByteArray pairBody = QByteArray::fromStdString(encodeSyncJson(pairFile));

    QFuture<void> folders = client->makeCollection("zenplot");
    for (const std::string& path : {std::string("zenplot/v1"), std::string("zenplot/v1/peers"), peerFolder(own),
                                    peerFolder(own) + "/pair"})
        folders = folders.then(ctx, [client, path] { return client->makeCollection(path); }).unwrap();

    return folders
        .then(ctx,
              [client, own, peer, pairBody] {
                  return client->put(peerFolder(own) + "/pair/" + peer + ".json", pairBody,
                                     "application/json; charset=utf-8");
              })
        .unwrap()
        .then(ctx, [client, own, peer] { return client->getJson(peerFolder(peer) + "/pair/" + own + ".json"); })
        .unwrap()
        .then(ctx,
              [client, peer, keyCheck](const std::optional<SyncJson>& file) {
                  if (!file) refuse("bad_machine_code", "服务器上找不到这台设备");
                  const std::string theirs = textMember(file, "keyCheck");
                  if (theirs.empty()) refuse("bad_signature", "对端配对文件缺少 keyCheck");
                  if (!constantTimeEquals(lowerAscii(theirs), keyCheck)) refuse("bad_password", "配对口令不一致");
                  const std::string name = textMember(file, "displayName");
                  return client->getJson(peerFolder(peer) + "/device.json")
                      .then([name](const std::optional<SyncJson>& device) {
                          return std::make_pair(name, device);
                      });
              })
        .unwrap()
        .then(ctx,
              [this, request, salt, key, startedAt](
                  const std::pair<std::string, std::optional<SyncJson>>& found) {
                  const std::string deviceId = writer_->resolveDeviceId();
                  std::string peerId = textMember(found.second, "deviceId");
                  if (peerId.empty()) peerId = "webdav:" + normalizeMachineCode(request.peerMachineCode);
                  std::string peerCode = textMember(found.second, "machineCode");
                  if (peerCode.empty()) peerCode = request.peerMachineCode;
                  if (peerId == deviceId) refuse("bad_request", "refusing to pair device \"" + peerId + "\" with itself");

                  SyncPeerRow row;
                  row.id = peerId;
                  row.displayName = found.first;
                  row.machineCode = peerCode;
                  row.secretHash = storedKeyText(key);
                  row.secretSalt = base64Encode(salt);
                  row.transport = "webdav";
                  row.createdAt = startedAt;
                  row.updatedAt = startedAt;
                  row.originDeviceId = deviceId;
                  row.rev = 1;
                  row.endpoint = request.rootUri;
                  row.remoteUser = request.remoteUser;
                  peers_->upsertPeer(row);
                  peers_->saveWebDavCredentials(request.rootUri, peerId, request.remoteUser);
                  return PairOutcome{peers_->findById(peerId).value_or(row)};
              })
        .then(ctx, [client](QFuture<PairOutcome> done) {
            client->close();
            return done.result();
        });
}

// ---- derivations ----

Bytes webDavPairSalt(const std::string& codeA, const std::string& codeB) {
    std::string a = normalizeMachineCode(codeA);
    std::string b = normalizeMachineCode(codeB);
    if (b < a) std::swap(a, b);
    const std::string message = std::string(webDavSaltLabel) + a + "|" + b;
    Bytes digest(32);
    unsigned int length = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw ZenPlotException("SHA-256 failed");
    digest.resize(16);
    return digest;
}

std::string webDavPairKeyCheck(const Bytes& key) { return signBody(key, webDavKeyCheckMessage); }

} // namespace zp
