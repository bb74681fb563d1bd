#pragma once

#include "core_db/sql/SqlValue.h"
#include "core_sync/SyncTransport.h"
#include "core_sync/WebDavSession.h"

#include <QByteArray>
#include <QFuture>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace zp {

class Database;

// One response element of a PROPFIND answer.
struct WebDavListingEntry {
    std::string name;
    bool collection = false;
    bool operator==(const WebDavListingEntry&) const = default;
};

struct HelloResult {};

// What the transport remembers on this device between runs: how far it has read the inbox
// and which batches it set aside. Without it every run reads the whole inbox.
struct WebDavLocalState {
    std::string peerId;
    std::function<std::optional<std::string>(const std::string& key)> read;
    std::function<void(const std::string& key, const std::string& value)> write;
};
// Kept in sync_state, written as this device.
WebDavLocalState webDavLocalState(Database& db, std::string peerId, std::string deviceId);

// 1 to 64 characters of A-Z, a-z, 0-9, "_" and "-".
bool isWebDavPathSegment(const std::string& text);
// The fixed user text of a failure kind.
std::string webDavKindText(SyncErrorKind kind);
// The entries of a PROPFIND answer in order; XML that does not parse fails with kind protocol.
std::vector<WebDavListingEntry> parseWebDavListing(const QByteArray& body);
// A device file's "pullCursor"; anything unusable reads as the zero cursor.
SyncCursor readDevicePullCursor(const SyncJson& value);
// The root as a folder: its path ending in "/", without query or fragment.
QUrl webDavFolder(const QUrl& root);
// The address of a path under the root (ending in "/" when it names a folder); a "." or ".."
// segment or one with a backslash fails with kind protocol before anything is sent.
QUrl webDavAddress(const QUrl& root, const std::string& path, bool collection);
// "000001.zenops" for 1; none for a name that is not a batch.
std::string webDavBatchName(std::int64_t number);
std::optional<std::int64_t> webDavBatchNumber(const std::string& name);

// Exchanges sealed batch files with one peer through a shared WebDAV folder. Requests run one
// after another on the event loop; redirects are never followed, so credentials reach only
// the configured address.
class WebDavTransport : public SyncTransport {
public:
    static constexpr std::int64_t batchByteLimit = 4'194'304;

    // Throws SyncChannelException (protocol) for a machine code that is not a path segment or
    // a root that carries user information.
    WebDavTransport(std::function<std::optional<WebDavCredentials>()> credentials, std::string deviceId,
                    std::string machineCode, std::string peerMachineCode, QUrl root, Bytes sessionKey);
    // Without a session key: only for checking the share (hello, listPeers), never sealing or
    // opening a batch, so sync fails before anything is sent.
    static std::unique_ptr<WebDavTransport> withoutKey(std::function<std::optional<WebDavCredentials>()> credentials,
                                                       std::string deviceId, std::string machineCode, QUrl root);
    ~WebDavTransport() override;
    WebDavTransport(const WebDavTransport&) = delete;
    WebDavTransport& operator=(const WebDavTransport&) = delete;

    // Each of opening, the reply head and the body gets this long (15 s unless set).
    void setPhaseLimit(std::chrono::milliseconds limit);
    // Not owned; without one the transport makes its own on first use.
    void setNetworkAccessManager(QNetworkAccessManager* manager);
    void setLocalState(WebDavLocalState state);

    // Makes this device's folders and publishes its device file; the connection test.
    QFuture<HelloResult> hello();
    // Machine codes that have a folder on the share, as folder names, sorted.
    QFuture<std::vector<std::string>> listPeers();
    // Every later request fails; a request under way is cut off.
    void close();

    QFuture<SyncResult> sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) override;
    // Remembers how far the inbox was read, now that its operations are applied.
    void exchangeApplied() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zp
