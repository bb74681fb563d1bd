/*
 * Serves the to-do pool to a view as a flat list that grows by batches and follows the database.
 * The constructor subscribes to table changes and reads the open count and first batch;
 * fetchMore() then appends, while a reported write leads to reload() or just reloadSlotted().
 * Reads go through guarded(), which alone sets and clears error_. more_ says whether rows may wait
 * beyond the last one read, and every path that reads rows keeps it up to date.
 */
#include "apps/desktop/src/features/todos/TodoPoolModel.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"
#include "core_db/ZenPlotDatabase.h"

#include <algorithm>

namespace zp {

TodoPoolModel::TodoPoolModel(ZenPlotDatabase& db, QObject* parent) : QAbstractListModel(parent), queries_(db) {
    // Subscribed before the first read, so a change reported from then on is not missed.
    subscription_ = db.changeHub().listen([this](const TableSet& tables) { onTablesChanged(tables); });
    readCounts();
    fetchMore();
}

// A valid parent means a child level, and a flat list has none.
int TodoPoolModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TodoPoolModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PoolRow& row = at(index.row());
    if (role == Qt::DisplayRole) return QString::fromStdString(row.todo().title);
    if (role == IdRole) return QString::fromStdString(row.todo().id);
    return {};
}

bool TodoPoolModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_; }

// Runs a read and turns an exception into error_ and a false result; rows already read stay. The
// next read that succeeds clears the error, and summaryChanged goes out only when there was one to
// clear.
template <class F> bool TodoPoolModel::guarded(F&& read) {
    if (const std::exception_ptr failure = caught(std::forward<F>(read))) {
        error_ = poolErrorText(failure, false, false);
        // Nothing more is asked for until a write brings the next read.
        more_ = false;
        Q_EMIT summaryChanged();
        return false;
    }
    if (error_) {
        error_.reset();
        Q_EMIT summaryChanged();
    }
    return true;
}

void TodoPoolModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !more_) return;
    std::optional<PoolKey> last;
    if (!rows_.empty()) last = rows_.back().item.key();
    std::vector<PoolTodo> batch;
    std::map<std::string, std::int64_t> starts;
    const bool read = guarded([&] {
        // The last row's key is the cursor, so rows added or removed earlier in the list do not
        // shift the next batch. One row beyond the batch is asked for: 65 results mean more wait
        // and the extra is dropped, 64 or fewer mean the end.
        batch = queries_.after(last, batchSize + 1);
        std::vector<std::string> ids;
        for (const PoolTodo& t : batch) ids.push_back(t.todo.id);
        // Both queries share one guard, so if this one fails no row is added without its start.
        starts = queries_.slottedStarts(ids);
    });
    if (!read) return;
    // Set before the insert signals, because a view may call canFetchMore() while handling them.
    more_ = int(batch.size()) > batchSize;
    if (more_) batch.pop_back();
    if (batch.empty()) {
        Q_EMIT summaryChanged(); // the pool may have turned out empty
        return;
    }
    const int first = rowCount();
    // Qt takes an inclusive last row: 10 new rows after 64 are announced as 64 to 73.
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    for (PoolTodo& t : batch) {
        PoolRow row{std::move(t), std::nullopt, {}};
        if (auto s = starts.find(row.todo().id); s != starts.end()) row.plannedStart = s->second;
        rows_.push_back(std::move(row));
    }
    endInsertRows();
}

int TodoPoolModel::rowOf(const std::string& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].todo().id == id) return int(i);
    return -1;
}

void TodoPoolModel::setBusy(const std::string& id, const PoolRow::Busy& busy) {
    const int row = rowOf(id);
    // A to-do that has not been read is ignored, and unchanged flags send no signal.
    if (row < 0 || rows_[std::size_t(row)].busy == busy) return;
    rows_[std::size_t(row)].busy = busy;
    Q_EMIT dataChanged(index(row), index(row));
}

void TodoPoolModel::onTablesChanged(const TableSet& tables) {
    // reload() refreshes the planned starts too, so a write to both tables needs just this branch.
    if (tables.count("todo")) reload();
    else if (tables.count("plan_item")) reloadSlotted(0, rowCount());
}

void TodoPoolModel::readCounts() {
    std::int64_t open = openCount_;
    if (!guarded([&] { open = queries_.countOpen(); })) return;
    if (open == openCount_) return;
    openCount_ = open;
    Q_EMIT summaryChanged();
}

void TodoPoolModel::reload() {
    readCounts();
    if (rows_.empty()) {
        more_ = true;
        fetchMore();
        return;
    }
    const PoolKey last = rows_.back().item.key();
    // Leaves room for one batch of new rows among the old ones. With 100 rows the limit is 164 and
    // 165 are asked for, so a 165th result shows that some were left out.
    const int limit = rowCount() + batchSize;
    std::vector<PoolTodo> fresh;
    if (!guarded([&] { fresh = queries_.through(last, limit + 1); })) return;
    if (int(fresh.size()) > limit) {
        // Many rows arrived among those read (a sync): the ones past the limit wait for a fetch.
        fresh.resize(std::size_t(limit));
        more_ = true;
    } else if (!more_) {
        // Everything had been read, so rows after the last one are new and shown at once.
        std::vector<PoolTodo> tail;
        if (!guarded([&] { tail = queries_.after(last, batchSize + 1); })) return;
        // This branch also recovers from a failed read, which had cleared more_: reading past the
        // last row finds out again whether others wait.
        more_ = int(tail.size()) > batchSize;
        if (more_) tail.pop_back();
        std::move(tail.begin(), tail.end(), std::back_inserter(fresh));
    }
    mergeFresh(std::move(fresh));
    // Runs after the merge because it works on the merged rows, and rows that just came in have no
    // start yet.
    reloadSlotted(0, rowCount());
    if (rows_.empty()) Q_EMIT summaryChanged();
}

// Example: rows A, C, D against fresh A, B, D keep A, insert B before C, remove C, then match D. A
// to-do whose key changed is removed at its old place and inserted at its new one. The order of
// both lists must agree with the key's operator<, or the walk mismatches.
void TodoPoolModel::mergeFresh(std::vector<PoolTodo> fresh) {
    // Both lists are in pool order: one walk finds what went, came or changed.
    std::size_t i = 0, j = 0;
    while (j < fresh.size()) {
        if (i < rows_.size() && rows_[i].item.key() == fresh[j].key()) {
            if (!(rows_[i].item == fresh[j])) {
                rows_[i].item = std::move(fresh[j]);
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            ++i, ++j;
            continue;
        }
        if (i < rows_.size() && rows_[i].item.key() < fresh[j].key()) {
            // Neighbouring rows are gathered into one range, so the view gets one signal pair for
            // the run.
            std::size_t end = i;
            while (end < rows_.size() && rows_[end].item.key() < fresh[j].key()) ++end;
            beginRemoveRows({}, int(i), int(end) - 1);
            rows_.erase(rows_.begin() + std::ptrdiff_t(i), rows_.begin() + std::ptrdiff_t(end));
            endRemoveRows();
            continue;
        }
        std::size_t end = j;
        while (end < fresh.size() && (i == rows_.size() || fresh[end].key() < rows_[i].item.key())) ++end;
        beginInsertRows({}, int(i), int(i + (end - j)) - 1);
        for (std::size_t k = j; k < end; ++k)
            rows_.insert(rows_.begin() + std::ptrdiff_t(i + (k - j)), PoolRow{std::move(fresh[k]), std::nullopt, {}});
        endInsertRows();
        i += end - j;
        j = end;
    }
    // The fresh list is used up, so whatever rows remain are no longer in it.
    if (i < rows_.size()) {
        beginRemoveRows({}, int(i), rowCount() - 1);
        rows_.erase(rows_.begin() + std::ptrdiff_t(i), rows_.end());
        endRemoveRows();
    }
}

// Covers rows from up to but not including to. An id missing from the result has no slotted start,
// which clears an old value; only rows whose start differs are reported.
void TodoPoolModel::reloadSlotted(int from, int to) {
    if (from >= to) return;
    std::vector<std::string> ids;
    for (int r = from; r < to; ++r) ids.push_back(at(r).todo().id);
    std::map<std::string, std::int64_t> starts;
    if (!guarded([&] { starts = queries_.slottedStarts(ids); })) return;
    for (int r = from; r < to; ++r) {
        PoolRow& row = rows_[std::size_t(r)];
        std::optional<std::int64_t> start;
        if (auto s = starts.find(row.todo().id); s != starts.end()) start = s->second;
        if (start == row.plannedStart) continue;
        row.plannedStart = start;
        Q_EMIT dataChanged(index(r), index(r));
    }
}

} // namespace zp
