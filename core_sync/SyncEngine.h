#pragma once

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Errors.h"
#include "core_sync/PeerStore.h"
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

struct RemoteApplyResult {
    std::int64_t applied = 0;
    std::int64_t conflicts = 0;
    std::int64_t skipped = 0;
    // Just before the earliest operation of the batch that met a conflict; reported only,
    // no cursor is held by it.
    std::optional<SyncCursor> heldCursor;
    std::string toString() const;
    bool operator==(const RemoteApplyResult&) const = default;
};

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

// Moves changes between this device and one peer per run and merges the peer's operations
// field by field. All progress is in the database; only the table shapes are cached.
class SyncEngine {
public:
    static constexpr int batchLimit = 500;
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

    struct TableColumn {
        std::string name;
        bool notNull = false;
        std::optional<std::string> defaultValue;
        std::optional<SqlValue> clientDefault;
        bool meta = false; // never taken from a payload
        bool plainName = true; // written into JSON text as it is
        std::optional<SqlType> type; // as the table is declared; none: not declared
        bool nullable = true;
        std::optional<SqlValue> ruleDefault; // what an insert that leaves it out holds, for the rules
    };
    // A CHECK rule of the declared table, with the columns it names.
    struct TableRule {
        std::string name;
        std::string expression;
        std::vector<std::size_t> columns;
    };
    struct TableShape {
        std::string table;
        std::vector<TableColumn> columns;
        std::vector<std::vector<std::string>> naturalKeys;
        std::unordered_map<std::string, std::size_t> columnIndex; // into columns
        std::string selectById;
        std::vector<std::string> selectByKey; // per natural key
        std::vector<std::size_t> stampColumns; // created_at, updated_at, origin_device_id, deleted_at
        std::vector<TableRule> rules;
        std::vector<std::vector<std::size_t>> rulesOf; // column -> rules naming it
        // Statement texts by the columns they name, in order, each built once.
        mutable std::map<std::vector<std::size_t>, std::string> insertSql, updateSql, selectSql, ruleSql;
        bool hasColumn(const std::string& name) const { return columnIndex.count(name) > 0; }
    };

private:
    struct Batch;
    struct BatchTable;
    BatchTable& batchTable(Batch& batch, const std::string& name);
    void prefetch(Batch& batch, const std::vector<const SyncOp*>& ops);
    RemoteApplyResult applyBatch(const std::vector<SyncOp>& ops, const std::string& peerId,
                                 const SyncCursor& pendingAfter, std::int64_t lamportCeiling);
    // The highest Lamport number a remote operation may carry now.
    std::int64_t lamportCeiling();
    SyncRunResult finishRun(const SyncPeerRow& peer, const SyncCursor& delivered, std::int64_t pushed,
                            const SyncResult& reply);
    // What one operation did.
    struct Outcome {
        std::int64_t applied = 0, conflicts = 0, skipped = 0;
        bool deadLetter = false;
        bool conflicted = false; // a field met an unsent local change: the batch holds its cursor
    };
    struct LocalRow {
        std::optional<Row> row;
        std::string id;
    };
    void applyOne(Batch& batch, const SyncOp& op, bool retry);
    LocalRow findLocalRow(Batch& batch, BatchTable& table, const TableShape& shape, const SyncOp& op);
    std::vector<std::string> insertRemoteRow(Batch& batch, BatchTable& table, const TableShape& shape,
                                             const SyncOp& op, Outcome& out);
    bool mergeIntoRow(Batch& batch, const BatchTable& table, const TableShape& shape, const SyncOp& op,
                      const LocalRow& local, Outcome& out);
    void retryDeadLetters(Batch& batch);
    void reweighConflicts(const std::string& peerId, const SyncCursor& pendingAfter);
    void raiseDelivered(const std::string& peerId, const SyncCursor& cursor);
    const TableShape& tableShape(const std::string& table);

    ZenPlotDatabase& db_;
    std::function<std::string()> machineCode_;
    std::shared_ptr<OplogWriter> writer_;
    PeerStore& peers_;
    SyncTransportFactory transports_;
    SessionKeySource sessionKeys_;
    std::map<std::string, TableShape> shapes_;
    // The connection's cache size and checkpoint interval while full batches keep coming.
    std::optional<std::pair<SqlValue, SqlValue>> heldStorage_;
    bool checkpointDue_ = false; // the run's last batch ended inside a transaction
    void checkpointIfDue();
};

} // namespace zp
