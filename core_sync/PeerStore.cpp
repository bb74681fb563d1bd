#include "core_sync/PeerStore.h"

#include "core_domain/Clock.h"

namespace zp {

#define ZP_PEER_COPY_FIELD(req, type, nul, field, sql, ...) to.field = from.field;

SyncPeerRow SyncPeerRow::fromData(const SyncPeerData& from) {
    SyncPeerRow to;
    ZP_SYNC_PEER_COLUMNS(ZP_PEER_COPY_FIELD)
    return to;
}

SyncPeerData SyncPeerRow::toData() const {
    const SyncPeerRow& from = *this;
    SyncPeerData to;
    ZP_SYNC_PEER_COLUMNS(ZP_PEER_COPY_FIELD)
    return to;
}

#undef ZP_PEER_COPY_FIELD

SyncPeerRow SyncPeerRow::copyWith(const Changes& changes) const {
    SyncPeerRow out = *this;
    if (changes.endpoint) out.endpoint = *changes.endpoint;
    if (changes.remoteUser) out.remoteUser = *changes.remoteUser;
    if (changes.rev) out.rev = *changes.rev;
    if (changes.updatedAt) out.updatedAt = *changes.updatedAt;
    return out;
}

std::string SyncPeerRow::toString() const {
    return "SyncPeerRow(id: \"" + id + "\", machineCode: \"" + machineCode + "\", last: \"" + lastHost + ":" +
           std::to_string(lastPort) + "\", cursor: " + pullCursor().toString() + ")";
}

// The writer's local transaction when there is a writer; one transaction of its own otherwise,
// so that the rename and the insert of an upsert never come apart.
template <class F> void PeerStore::write(F&& action) {
    if (writer_) writer_->writeLocal(std::forward<F>(action));
    else db_.transaction(std::forward<F>(action));
}

std::vector<SyncPeerRow> PeerStore::listPeers() {
    std::vector<SyncPeerRow> out;
    for (const auto& data : db_.syncPeer().select({.where = "deleted_at IS NULL", .orderBy = "created_at ASC, id ASC"}))
        out.push_back(SyncPeerRow::fromData(data));
    return out;
}

std::optional<SyncPeerRow> PeerStore::findById(const std::string& id) {
    auto data = db_.syncPeer().findById(id);
    if (!data || data->deletedAt) return std::nullopt;
    return SyncPeerRow::fromData(*data);
}

bool PeerStore::isRemoved(const std::string& id) {
    auto data = db_.syncPeer().findById(id);
    return data && data->deletedAt;
}

std::optional<SyncPeerRow> PeerStore::findByMachineCode(const std::string& code) {
    const std::string wanted = normalizeMachineCode(code);
    for (auto& peer : listPeers())
        if (peer.transport == "webdav" && normalizeMachineCode(peer.machineCode) == wanted) return peer;
    return std::nullopt;
}

void PeerStore::upsertPeer(const SyncPeerRow& row) {
    write([&] {
        SyncPeerTable& table = db_.syncPeer();
        if (!table.findById(row.id)) {
            auto sameDevice = table.selectSingle(
                {.where = "machine_code = ? AND transport = ?", .params = {row.machineCode, row.transport}});
            if (sameDevice) db_.execute("UPDATE sync_peer SET id = ?1 WHERE id = ?2", {row.id, sameDevice->id});
        }
        table.insertOnConflictUpdate(SyncPeerCompanion::fromData(row.toData()));
    });
}

void PeerStore::update(const std::string& peerId, SyncPeerCompanion changes) {
    if (!changes.updatedAt.present()) changes.updatedAt = nowMillis();
    write([&] { db_.syncPeer().updateById(changes, peerId); });
}

void PeerStore::markSynced(const std::string& peerId, std::int64_t time, const std::string& host,
                           std::int64_t port) {
    SyncPeerCompanion c;
    c.lastSyncAt = time;
    c.lastHost = host;
    c.lastPort = port;
    update(peerId, std::move(c));
}

void PeerStore::savePullCursor(const std::string& peerId, const SyncCursor& cursor) {
    SyncPeerCompanion c;
    c.cursorLamport = cursor.lamport;
    c.cursorDeviceId = cursor.deviceId;
    update(peerId, std::move(c));
}

void PeerStore::saveWebDavCredentials(const std::string& endpoint, const std::string& peerId,
                                      const std::string& remoteUser) {
    SyncPeerCompanion c;
    c.endpoint = endpoint;
    c.remoteUser = remoteUser;
    c.remoteSecret = std::nullopt;
    c.remoteSecretSalt = std::nullopt;
    update(peerId, std::move(c));
}

void PeerStore::removePeer(const std::string& peerId) {
    const std::int64_t now = nowMillis();
    SyncPeerCompanion c;
    c.deletedAt = now;
    c.updatedAt = now;
    update(peerId, std::move(c));
}

} // namespace zp
