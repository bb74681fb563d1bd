/*
 * Keeps the first part of the open to-dos, in due order, in step with the database. fetchMore()
 * appends a batch after the last key held; a change to the to-do table rereads the held range
 * through reload(), and a change to plan items alone refreshes scheduled_. Rows are read into
 * locals inside guarded(), so a failed read leaves the held ones in place, and changed() tells
 * listeners to look again.
 */
#include "apps/desktop/src/features/today/TodoRailFeed.h"

#include "core_db/ZenPlotDatabase.h"

#include <QDebug>

#include <exception>

namespace zp {

TodoRailFeed::TodoRailFeed(ZenPlotDatabase& db, QObject* parent) : QObject(parent), queries_(db) {
    subscription_ = db.changeHub().listen([this](const TableSet& tables) { onTablesChanged(tables); });
    fetchMore();
}

// Runs a read and turns an exception into failed_ and a false return, so no database error leaves
// the feed. Callers that compare with the earlier state must save failed_ first, since a success
// clears it.
template <class F> bool TodoRailFeed::guarded(F&& read) {
    try {
        read();
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("today.todo_rail: read failed ") + QString::fromUtf8(e.what());
        failed_ = true;
        return false;
    }
    failed_ = false;
    return true;
}

void TodoRailFeed::reloadScheduled() {
    std::vector<std::string> ids;
    ids.reserve(todos_.size());
    for (const PoolTodo& t : todos_) ids.push_back(t.todo.id);
    std::set<std::string> scheduled;
    const bool wasFailed = failed_;
    const bool read = guarded([&] {
        for (const auto& [id, start] : queries_.slottedStarts(ids)) scheduled.insert(id);
    });
    // An unchanged set is still announced after a failure, because failed() has just turned false
    // and listeners need to see that.
    if (read && !wasFailed && scheduled == scheduled_) return;
    if (read) scheduled_ = std::move(scheduled);
    Q_EMIT changed();
}

void TodoRailFeed::fetchMore() {
    // A failed feed may try again even with more_ false: the slot query can throw after more_ was
    // already set from a batch that was then dropped.
    if (!more_ && !failed_) return;
    std::optional<DueKey> last;
    if (!todos_.empty()) last = todos_.back().dueKey();
    std::vector<PoolTodo> batch;
    std::set<std::string> scheduled;
    const std::size_t before = todos_.size();
    const bool read = guarded([&] {
        // One row beyond the batch tells whether more follow: 41 rows back means yes and the last
        // is dropped for the next fetch, 40 or fewer means the end.
        batch = queries_.openByDueAfter(last, batchSize + 1);
        more_ = int(batch.size()) > batchSize;
        if (more_) batch.pop_back();
        std::vector<std::string> ids;
        for (const PoolTodo& t : batch) ids.push_back(t.todo.id);
        for (const auto& [id, start] : queries_.slottedStarts(ids)) scheduled.insert(id);
    });
    if (!read) {
        Q_EMIT changed();
        return;
    }
    todos_.insert(todos_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    scheduled_.insert(scheduled.begin(), scheduled.end());
    // The first read says what there is even when it is nothing.
    if (todos_.size() != before || before == 0) Q_EMIT changed();
}

void TodoRailFeed::reload() {
    if (todos_.empty()) {
        more_ = true;
        fetchMore();
        return;
    }
    const DueKey last = todos_.back().dueKey();
    // One batch of slack lets new rows appear among those held: with 80 held the limit is 120 and
    // 121 are asked for, the extra one again telling whether more remain.
    const int limit = int(todos_.size()) + batchSize;
    std::vector<PoolTodo> fresh;
    std::set<std::string> scheduled;
    bool more = more_;
    const bool wasFailed = failed_;
    const bool read = guarded([&] {
        fresh = queries_.openByDueThrough(last, limit + 1);
        if (int(fresh.size()) > limit) {
            // Many arrived among those read (a sync): the ones past the limit wait for a fetch.
            fresh.resize(std::size_t(limit));
            more = true;
        } else if (!more_) {
            // Everything had been read, so what follows the last one is new and shown at once.
            auto tail = queries_.openByDueAfter(last, batchSize + 1);
            more = int(tail.size()) > batchSize;
            if (more) tail.pop_back();
            fresh.insert(fresh.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
        }
        std::vector<std::string> ids;
        for (const PoolTodo& t : fresh) ids.push_back(t.todo.id);
        for (const auto& [id, start] : queries_.slottedStarts(ids)) scheduled.insert(id);
    });
    // Most of the state can survive a write untouched; staying silent then spares listeners a
    // rebuild.
    if (read && !wasFailed && fresh == todos_ && scheduled == scheduled_ && more == more_) return;
    if (read) {
        todos_ = std::move(fresh);
        scheduled_ = std::move(scheduled);
        more_ = more;
    }
    Q_EMIT changed();
}

void TodoRailFeed::onTablesChanged(const TableSet& tables) {
    // reload() reads the slots as well, so a change to both tables needs only the one call.
    if (tables.count("todo")) reload();
    else if (tables.count("plan_item")) reloadScheduled();
}

} // namespace zp
