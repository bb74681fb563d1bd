#include "core_sync/SyncEngine.h"

#include "core_sync/FieldStamps.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncStateRows.h"
#include "core_sync/SyncTransportSelection.h"
#include "core_sync/SyncValues.h"

#include "core_domain/Clock.h"

#include <algorithm>

namespace zp {

namespace {

bool plausibleLamport(std::int64_t lamport, std::int64_t ceiling) { return lamport <= ceiling; }

// Refused operations with an implausible Lamport number move no cursor: one that did would
// pass over every later operation of the peer.
SyncCursor newestCursor(SyncCursor start, const std::vector<SyncOp>& ops, std::int64_t ceiling) {
    for (const auto& op : ops)
        if (plausibleLamport(op.lamport, ceiling) && isBefore(start, {op.lamport, op.deviceId}))
            start = {op.lamport, op.deviceId};
    return start;
}


const std::string& syncedTableListSql() {
    static const std::string sql = [] {
        std::string out;
        for (const auto& t : OplogWriter::syncedTables()) out += (out.empty() ? "'" : ", '") + t + "'";
        return out;
    }();
    return sql;
}

SyncOp opFromRow(const Row& row) {
    SyncOp op;
    op.entityTable = asText(row.at("entity_table"));
    op.entityId = asText(row.at("entity_id"));
    op.op = asText(row.at("op"));
    const std::string payload = asText(row.at("payload"));
    if (!payload.empty()) {
        try {
            auto parsed = parseSyncJson(payload);
            if (parsed.is_object()) op.payload = std::move(parsed);
        } catch (const SyncJsonFormatError&) {
        }
    }
    op.lamport = asInt(row.at("lamport"));
    op.deviceId = asText(row.at("device_id"));
    op.createdAt = asInt(row.at("created_at"));
    return op;
}


std::string deliveredKey(const std::string& peer) { return "sync_delivered|" + peer; }

} // namespace

std::string SyncRunResult::toString() const {
    return "SyncRunResult(applied: " + std::to_string(applied) + ", conflicts: " + std::to_string(conflicts) +
           ", skipped: " + std::to_string(skipped) + ", pulled: " + std::to_string(pulled) +
           ", pushed: " + std::to_string(pushed) + ", cursor: " + cursor.toString() + ")";
}

SyncRunException::SyncRunException(std::string code, std::string message)
    : ZenPlotException("SyncRunException(" + code + "): " + message), code_(std::move(code)),
      message_(std::move(message)) {}

SyncConflictRow SyncConflictRow::fromRow(const Row& row) {
    auto text = [&](const char* name) {
        const SqlValue* v = row.find(name);
        return v ? asText(*v) : std::string();
    };
    auto optional = [&](const char* name) -> std::optional<std::string> {
        const SqlValue* v = row.find(name);
        if (!v || isNull(*v)) return std::nullopt;
        if (auto s = std::get_if<std::string>(v)) return *s;
        throw SyncRecordTypeError(std::string("sync_conflict.") + name + " is not text");
    };
    return {text("peer_id"), text("entity_table"), text("entity_id"), text("field_name"), optional("local_value"),
            optional("remote_value")};
}

std::string SyncConflictRow::toString() const {
    return "SyncConflictRow(" + entityTable + "/" + entityId + "." + fieldName + " from \"" + peerId + "\")";
}

SyncEngine::SyncEngine(ZenPlotDatabase& db, std::function<std::string()> machineCode,
                       std::shared_ptr<OplogWriter> writer, PeerStore& peers, SyncTransportFactory transports,
                       SessionKeySource sessionKeys)
    : db_(db), machineCode_(std::move(machineCode)), writer_(std::move(writer)), peers_(peers),
      transports_(std::move(transports)), sessionKeys_(std::move(sessionKeys)), applier_(db_, writer_) {
    // Without a factory of its own the engine reaches peers over LAN (and WebDAV) through its
    // own client; WebDAV runs then have no credentials.
    if (!transports_) transports_ = syncTransportFactory(std::make_shared<SyncClient>(), {}, &db_);
}

std::string SyncEngine::localDeviceId() { return writer_->resolveDeviceId(); }

std::string SyncEngine::resolveLocalMachineCode() { return machineCode_ ? machineCode_() : std::string(); }

SyncCursor SyncEngine::deliveredTo(const std::string& peerId) {
    if (peerId.empty()) return {};
    auto value = readSyncState(db_, deliveredKey(peerId));
    if (!value) return {};
    auto s = FieldStamp::parse(*value);
    return s ? SyncCursor{s->time, s->device} : SyncCursor{};
}

void SyncEngine::raiseDelivered(const std::string& peerId, const SyncCursor& cursor) {
    if (peerId.empty() || !isBefore(deliveredTo(peerId), cursor)) return;
    writeSyncState(db_, deliveredKey(peerId), std::to_string(cursor.lamport) + "|" + cursor.deviceId, localDeviceId());
}

// ---- op-log reads ----

std::vector<SyncOp> SyncEngine::collectUnsentOps() {
    std::vector<SyncOp> out;
    for (const auto& row : db_.select("SELECT entity_table, entity_id, op, payload, lamport, device_id, created_at "
                                      "FROM oplog WHERE synced = 0 AND entity_table IN (" +
                                          syncedTableListSql() +
                                          ") ORDER BY lamport ASC, device_id ASC, id ASC LIMIT ?1",
                                      {std::int64_t(batchLimit)}))
        out.push_back(opFromRow(row));
    return out;
}

// A range of the Lamport index: the table list would otherwise pick the entity index, which
// reads and sorts the whole log on every run.
std::vector<SyncOp> SyncEngine::readLocalOps(const SyncCursor& after) {
    std::vector<SyncOp> out;
    for (const auto& row : db_.select("SELECT entity_table, entity_id, op, payload, lamport, device_id, created_at "
                                      "FROM oplog WHERE +entity_table IN (" +
                                          syncedTableListSql() +
                                          ") AND lamport >= ?1 AND (lamport > ?1 OR device_id > ?2) "
                                          "ORDER BY lamport ASC, device_id ASC, id ASC LIMIT ?3",
                                      {after.lamport, after.deviceId, std::int64_t(batchLimit)}))
        out.push_back(opFromRow(row));
    return out;
}

void SyncEngine::markSyncedUpTo(const SyncCursor& cursor) {
    if (cursor.lamport <= 0) return;
    writer_->writeLocal([&] {
        db_.execute("UPDATE oplog SET synced = 1 WHERE synced = 0 AND (lamport < ?1 OR (lamport = ?1 AND "
                    "device_id <= ?2))",
                    {cursor.lamport, cursor.deviceId});
    });
}


RemoteApplyResult SyncEngine::applyRemoteOps(const std::vector<SyncOp>& ops, const std::string& peerId) {
    return applier_.apply(ops, peerId, deliveredTo(peerId), lamportCeiling());
}

std::int64_t SyncEngine::lamportCeiling() {
    const std::int64_t current = writer_->currentLamport();
    return current >= lamportLimit - lamportLead ? lamportLimit : std::max<std::int64_t>(current, 0) + lamportLead;
}

std::vector<SyncConflictRow> SyncEngine::listConflicts() {
    std::vector<SyncConflictRow> out;
    for (const auto& row : db_.select(
             "SELECT id, peer_id, entity_table, entity_id, field_name, local_value, remote_value, local_updated_at, "
             "remote_updated_at, local_device_id, remote_device_id, resolved, created_at, updated_at, deleted_at, "
             "origin_device_id, rev FROM sync_conflict WHERE resolved = 0 ORDER BY created_at ASC, id ASC"))
        out.push_back(SyncConflictRow::fromRow(row));
    return out;
}

// ---- runs ----

QFuture<SyncRunResult> SyncEngine::syncWithPeer(const SyncPeerRow& peer) {
    auto channelFailure = [id = peer.id](const SyncChannelException& e) {
        return SyncRunException("internal_error", "sync with peer \"" + id + "\" failed (" +
                                                      std::string(zp::name(e.kind())) + "): " + e.message());
    };
    auto transportFailure = [id = peer.id](const SyncTransportException& e) {
        return SyncRunException("internal_error", "sync with peer \"" + id + "\" failed: " + e.message());
    };
    SyncCursor delivered;
    std::int64_t pushed = 0;
    std::shared_ptr<SyncTransport> transport;
    QFuture<SyncResult> exchange;
    try {
        if (peer.transport == "lan" && (peer.lastHost.empty() || peer.lastPort <= 0))
            throw SyncRunException("bad_request",
                                   "peer \"" + peer.id + "\" has no known address; pair or rediscover first");
        const Bytes key = sessionKeys_ ? sessionKeys_(peer) : Bytes{};
        const std::string device = localDeviceId();
        const std::string code = resolveLocalMachineCode();
        delivered = deliveredTo(peer.id);
        const std::vector<SyncOp> ops = readLocalOps(delivered);
        pushed = static_cast<std::int64_t>(ops.size());
        transport = transports_(peer, device, code, key);
        exchange = transport->sync(peer.pullCursor(), ops);
    } catch (const SyncChannelException& e) {
        return QtFuture::makeExceptionalFuture<SyncRunResult>(std::make_exception_ptr(channelFailure(e)));
    } catch (const SyncTransportException& e) {
        return QtFuture::makeExceptionalFuture<SyncRunResult>(std::make_exception_ptr(transportFailure(e)));
    } catch (...) {
        return QtFuture::makeExceptionalFuture<SyncRunResult>(std::current_exception());
    }
    // The transport lives until its answer has been handled.
    return exchange.then(QtFuture::Launch::Sync, [this, peer, delivered, pushed, transport, channelFailure,
                                                  transportFailure](QFuture<SyncResult> done) {
        SyncResult reply;
        try {
            reply = done.result();
        } catch (const SyncChannelException& e) {
            throw channelFailure(e);
        } catch (const SyncTransportException& e) {
            // A time-out passes as it is.
            throw transportFailure(e);
        }
        SyncRunResult result = finishRun(peer, delivered, pushed, reply);
        transport->exchangeApplied();
        return result;
    });
}

SyncRunResult SyncEngine::finishRun(const SyncPeerRow& peer, const SyncCursor& delivered, std::int64_t pushed,
                                    const SyncResult& reply) {
    if (!reply.ok)
        throw SyncRunException(reply.error.value_or("internal_error"), "peer \"" + peer.id + "\" rejected the batch");

    // The batch and every cursor and peer row it moves commit together, once per batch.
    SyncRunResult result = writer_->writeLocal([&] {
        const std::int64_t ceiling = lamportCeiling();
        const RemoteApplyResult applied = applier_.apply(reply.ops, peer.id, delivered, ceiling);
        SyncCursor pull = newestCursor(peer.pullCursor(), reply.ops, ceiling);
        if (reply.pullLimit && isBefore(*reply.pullLimit, pull))
            pull = isBefore(*reply.pullLimit, peer.pullCursor()) ? peer.pullCursor() : *reply.pullLimit;
        if (pull != peer.pullCursor()) peers_.savePullCursor(peer.id, pull);
        const SyncCursor ack = reply.ackCursor.value_or(reply.cursor);
        markSyncedUpTo(ack);
        raiseDelivered(peer.id, ack);
        applier_.reweighConflicts(peer.id, deliveredTo(peer.id));
        peers_.markSynced(peer.id, nowMillis(), peer.lastHost, peer.lastPort);
        return SyncRunResult{applied.applied, applied.conflicts, applied.skipped,
                             static_cast<std::int64_t>(reply.ops.size()), pushed, ack};
    });
    applier_.checkpointIfDue();
    return result;
}

SyncResponse SyncEngine::handleIncoming(const SyncRequest& request, const std::string& callerId) {
    std::int64_t ceiling = 0;
    SyncCursor reply;
    const RemoteApplyResult applied = writer_->writeLocal([&] {
        SyncCursor pendingAfter = request.cursor;
        if (!callerId.empty()) {
            // The caller's cursor says how far it has taken this device's operations.
            raiseDelivered(callerId, request.cursor);
            pendingAfter = deliveredTo(callerId);
            applier_.reweighConflicts(callerId, pendingAfter);
        }
        ceiling = lamportCeiling();
        const RemoteApplyResult result = applier_.apply(request.ops, callerId, pendingAfter, ceiling);
        reply = newestCursor({}, request.ops, ceiling);
        if (!callerId.empty())
            if (auto peer = peers_.findById(callerId); peer && peer->isLive()) {
                reply = newestCursor(peer->pullCursor(), request.ops, ceiling);
                if (reply != peer->pullCursor()) peers_.savePullCursor(callerId, reply);
            }
        return result;
    });
    applier_.checkpointIfDue();
    SyncResponse response;
    response.v = 1;
    response.ok = true;
    response.cursor = reply;
    response.applied = applied.applied;
    response.conflicts = applied.conflicts;
    response.ops = readLocalOps(request.cursor);
    return response;
}

} // namespace zp