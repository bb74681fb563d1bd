#pragma once

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_sync/SyncRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// One paired device, field for field as the sync_peer table holds it.
struct SyncPeerRow {
    ZP_SYNC_PEER_COLUMNS(ZP_DATA_FIELD)

    struct Changes {
        std::optional<std::string> endpoint;
        std::optional<std::string> remoteUser;
        std::optional<std::int64_t> rev;
        std::optional<std::int64_t> updatedAt;
    };

    static SyncPeerRow fromData(const SyncPeerData& data);
    SyncPeerData toData() const;
    SyncCursor pullCursor() const { return {cursorLamport, cursorDeviceId}; }
    // A copy with the given WebDAV fields, rev and update time; the rest unchanged.
    SyncPeerRow copyWith(const Changes& changes) const;
    bool isLive() const { return !deletedAt; }
    // Shows neither the session key nor the salt.
    std::string toString() const;
    bool operator==(const SyncPeerRow&) const = default;
};

// The paired devices. sync_peer is local to this device, so writes add no op-log rows.
class PeerStore {
public:
    explicit PeerStore(ZenPlotDatabase& db, std::shared_ptr<OplogWriter> writer = nullptr)
        : db_(db), writer_(std::move(writer)) {}

    // Live peers, oldest first, then by id.
    std::vector<SyncPeerRow> listPeers();
    std::optional<SyncPeerRow> findById(const std::string& id);
    // The user removed this peer; its hidden row is still there.
    bool isRemoved(const std::string& id);
    // Only WebDAV peers match, by normalised machine code.
    std::optional<SyncPeerRow> findByMachineCode(const std::string& code);
    // Replaces every column of the row with that id; a row of the same machine code and
    // transport under another id (a device paired again under a new id) is taken over.
    void upsertPeer(const SyncPeerRow& row);

    // These change only their columns, of a removed row too, and never rev or the origin.
    void markSynced(const std::string& peerId, std::int64_t time, const std::string& host, std::int64_t port);
    void savePullCursor(const std::string& peerId, const SyncCursor& cursor);
    void saveWebDavCredentials(const std::string& endpoint, const std::string& peerId, const std::string& remoteUser);
    // Hides the peer; the row stays so that pairing the same code again revives it.
    void removePeer(const std::string& peerId);

private:
    template <class F> void write(F&& action);
    void update(const std::string& peerId, SyncPeerCompanion changes);

    ZenPlotDatabase& db_;
    std::shared_ptr<OplogWriter> writer_;
};

} // namespace zp
