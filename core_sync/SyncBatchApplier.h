#pragma once

#include "core_db/OplogWriter.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_sync/SyncRecords.h"
#include "core_sync/SyncTableShape.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

class SyncStateBuffer;

// Applies a peer's batches of operations to this device's rows, field by field, with the
// bookkeeping that lets a later batch weigh its writes: each row's applied version and field
// stamps, aliases of rows matched by natural key, refused operations kept to retry, conflicts.
// The engine decides which batches come and moves the cursors; this only applies them.
class SyncBatchApplier {
public:
    // A batch this long is taken as one of a run of full batches, with more to come.
    static constexpr std::size_t fullBatch = 500;
    // A connection's settings that a run of full batches changes, as they were before it.
    struct HeldStorage {
        SqlValue cacheSize, checkpointInterval, tempStore;
    };

    SyncBatchApplier(ZenPlotDatabase& db, std::shared_ptr<OplogWriter> writer);

    // One batch from peerId ("" when the caller cannot be named), in one transaction (a
    // savepoint inside the caller's). pendingAfter: this device's operations after it are not
    // with the peer yet. An operation above lamportCeiling is refused.
    RemoteApplyResult apply(const std::vector<SyncOp>& ops, const std::string& peerId,
                            const SyncCursor& pendingAfter, std::int64_t lamportCeiling);
    // The peer's open conflicts weighed again once its copy of this device's changes has
    // moved on: a field no longer pending takes the peer's later value.
    void reweighConflicts(const std::string& peerId, const SyncCursor& pendingAfter);
    // After a run's last batch committed inside the caller's transaction: copies the log back.
    void checkpointIfDue();

    const SyncTableShape& tableShape(const std::string& table) { return shapes_.of(table); }

private:
    struct Batch;
    struct BatchTable;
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
    BatchTable& batchTable(Batch& batch, const std::string& name);
    void prefetch(Batch& batch, const std::vector<const SyncOp*>& ops);
    void applyOne(Batch& batch, const SyncOp& op, bool retry);
    LocalRow findLocalRow(Batch& batch, BatchTable& table, const SyncTableShape& shape, const SyncOp& op);
    std::vector<std::string> insertRemoteRow(Batch& batch, BatchTable& table, const SyncTableShape& shape,
                                             const SyncOp& op, Outcome& out);
    bool mergeIntoRow(Batch& batch, const BatchTable& table, const SyncTableShape& shape, const SyncOp& op,
                      const LocalRow& local, Outcome& out);
    void retryDeadLetters(Batch& batch);
    std::string localDeviceId() { return writer_->resolveDeviceId(); }

    ZenPlotDatabase& db_;
    std::shared_ptr<OplogWriter> writer_;
    SyncTableShapes shapes_;
    // Per table, what an earlier batch found there: rows, applied versions, field stamps,
    // aliases, this device's op-log rows.
    struct SeenTable {
        bool aliases = false, rows = false, applied = false, fields = false, logged = false;
    };
    std::map<std::string, SeenTable> seen_;
    // What a run of full batches wrote into a table that held none of it when the run began:
    // a later batch of the run takes its rows and bookkeeping from here instead of looking
    // them up. It holds while nothing else adds rows there: each batch first reads what came
    // after the newest row the last one left (rowids only grow), and a row that no longer
    // stands where it was makes the table looked up again.
    struct Newest {
        std::int64_t rowid = 0; // 0: none
        std::string id;
    };
    // Hashes of texts, open addressed: a first sync adds some 100,000 of each kind, and a
    // node per hash cost more than the lookups it saves. Two texts of one hash only cost a
    // lookup.
    class HashSet {
    public:
        void insert(std::uint64_t hash);
        bool contains(std::uint64_t hash) const;
        void clear() { slots_.clear(), size_ = 0; }

    private:
        std::vector<std::uint64_t> slots_; // 0: empty
        std::size_t size_ = 0;
    };
    struct RunTable {
        bool rowsKnown = false, booksKnown = false;
        // The ids inserted, and the applied-version and field-stamp keys stored.
        HashSet rows, books;
        Newest newest;
    };
    void startRunTable(const std::string& name, const BatchTable& table);
    void checkRunTables();
    void noteRunBooks(SyncStateBuffer& state);
    void markRunTables(const Batch& batch);
    std::map<std::string, RunTable, std::less<>> run_;
    Newest stateNewest_; // of sync_state
    bool runGoesOn_ = false; // the batch being applied is full: more follow
    // The connection's own settings, held while full batches keep coming.
    std::optional<HeldStorage> heldStorage_;
    bool checkpointDue_ = false; // the run's last batch ended inside a transaction
};

} // namespace zp
