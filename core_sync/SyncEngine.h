#pragma once

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Errors.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncBatchApplier.h"
#include "core_sync/SyncRecords.h"
#include "core_sync/SyncTransport.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

namespace zp {

struct SyncRunResult {
    std::int64_t applied = 0;
    std::int64_t conflicts = 0;
    std::int64_t skipped = 0;
    std::int64_t pulled = 0;
    std::int64_t pushed = 0;
    SyncCursor cursor;
    std::string toString() const;
    bool operator==(const SyncRunResult&) const = default;
};

class SyncRunException : public ZenPlotException {
public:
    SyncRunException(std::string code, std::string message);
    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    std::string code_;
    std::string message_;
};

struct SyncConflictRow {
    std::string peerId;
    std::string entityTable;
    std::string entityId;
    std::string fieldName;
    std::optional<std::string> localValue;
    std::optional<std::string> remoteValue;
    // Throws SyncRecordTypeError when a value column holds something other than text.
    static SyncConflictRow fromRow(const Row& row);
    std::string toString() const;
    bool operator==(const SyncConflictRow&) const = default;
};

// What the engine needs to reach one peer: the peer row, this device's id and machine code,
// and the peer's session key. Throws whatever building the transport fails with. An engine
// given none uses createSyncTransport over a LAN client of its own.
using SyncTransportFactory = std::function<std::unique_ptr<SyncTransport>(
    const SyncPeerRow& peer, const std::string& deviceId, const std::string& machineCode, const Bytes& sessionKey)>;
// Reads the peer's stored session key; throws when it is unusable.
using SessionKeySource = std::function<Bytes(const SyncPeerRow& peer)>;

// Moves changes between this device and one peer per run: reads what the peer lacks, hands
// what it sends to the batch applier, and moves the cursors. All progress is in the database;
// only the table shapes are cached.
class SyncEngine {
public:
    static constexpr int batchLimit = static_cast<int>(SyncBatchApplier::fullBatch);
    // No honest device gets near these: its Lamport number grows by one per write. An
    // operation above them is refused, so that it cannot raise this device's counter to where
    // no local write gets a number any more.
    static constexpr std::int64_t lamportLimit = std::int64_t(1) << 53;
    static constexpr std::int64_t lamportLead = std::int64_t(1) << 32; // above this device's counter

    SyncEngine(ZenPlotDatabase& db, std::function<std::string()> machineCode, std::shared_ptr<OplogWriter> writer,
               PeerStore& peers, SyncTransportFactory transports, SessionKeySource sessionKeys);

    std::string localDeviceId();
    std::string resolveLocalMachineCode();

    std::vector<SyncOp> collectUnsentOps();
    std::vector<SyncOp> readLocalOps(const SyncCursor& after);
    void markSyncedUpTo(const SyncCursor& cursor);

    // How far the peer has taken this device's operations.
    SyncCursor deliveredTo(const std::string& peerId);

    RemoteApplyResult applyRemoteOps(const std::vector<SyncOp>& ops, const std::string& peerId);
    std::vector<SyncConflictRow> listConflicts();

    // The client side of one run. Never waits: the run finishes on the thread that finishes
    // the transport's future (the event loop for network transports). Every failure, also one
    // before any exchange, finishes the future: channel and transport failures as
    // SyncRunException, a LAN time-out as SyncTimeoutException, others unchanged. The engine
    // must outlive the run.
    QFuture<SyncRunResult> syncWithPeer(const SyncPeerRow& peer);
    // The server side; callerId is the caller's device id, or "" when it cannot be named.
    SyncResponse handleIncoming(const SyncRequest& request, const std::string& callerId);

private:
    // The highest Lamport number a remote operation may carry now.
    std::int64_t lamportCeiling();
    SyncRunResult finishRun(const SyncPeerRow& peer, const SyncCursor& delivered, std::int64_t pushed,
                            const SyncResult& reply);
    void raiseDelivered(const std::string& peerId, const SyncCursor& cursor);

    ZenPlotDatabase& db_;
    std::function<std::string()> machineCode_;
    std::shared_ptr<OplogWriter> writer_;
    PeerStore& peers_;
    SyncTransportFactory transports_;
    SessionKeySource sessionKeys_;
    SyncBatchApplier applier_;
};

} // namespace zp
