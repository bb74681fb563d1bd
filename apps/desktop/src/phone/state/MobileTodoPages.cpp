#include "apps/desktop/src/phone/state/MobileTodoPages.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "core_db/ZenPlotDatabase.h"

#include <iterator>
#include <utility>

namespace zp {

MobileTodoPages::MobileTodoPages(ZenPlotDatabase& db, QObject* parent) : QObject(parent), db_(db), queries_(db) {}

void MobileTodoPages::start() {
    if (active_) return;
    active_ = true;
    subscription_ = db_.changeHub().listen([this](const TableSet& tables) {
        if (tables.count("todo")) reload();
    });
    reload();
}

template <class F> bool MobileTodoPages::guarded(F&& read) {
    if (const std::exception_ptr failure = caught(std::forward<F>(read))) {
        error_ = thrownText(failure);
        // Nothing more is asked for until a write or a refresh brings the next read.
        more_ = false;
        return false;
    }
    error_.reset();
    return true;
}

void MobileTodoPages::take(std::vector<PoolTodo> rows, bool append) {
    if (!append) todos_.clear();
    if (!rows.empty()) last_ = rows.back().key();
    else if (!append) last_.reset();
    todos_.reserve(todos_.size() + rows.size());
    for (auto& row : rows) todos_.push_back(std::move(row.todo));
}

void MobileTodoPages::fetchMore() {
    if (!active_ || !more_) return;
    std::vector<PoolTodo> batch;
    const bool read = guarded([&] { batch = queries_.after(last_, batchSize + 1); });
    if (read) {
        more_ = int(batch.size()) > batchSize;
        if (more_) batch.pop_back();
        take(std::move(batch), true);
    }
    Q_EMIT changed();
}

void MobileTodoPages::reload() {
    if (!active_) return;
    const bool read = guarded([&] {
        open_ = queries_.countOpen();
        done_ = queries_.countDone();
    });
    if (!read) {
        Q_EMIT changed();
        return;
    }
    if (!last_) {
        // Nothing read yet, or the pool was empty: the first batch.
        more_ = true;
        todos_.clear();
        fetchMore();
        return;
    }
    // The rows already read, and a batch more for those a sync put among them.
    const int limit = int(todos_.size()) + batchSize;
    std::vector<PoolTodo> fresh;
    if (!guarded([&] { fresh = queries_.through(*last_, limit + 1); })) {
        Q_EMIT changed();
        return;
    }
    const PoolKey last = *last_;
    if (int(fresh.size()) > limit) {
        fresh.resize(std::size_t(limit));
        more_ = true;
    } else if (!more_) {
        // Everything had been read, so rows after the last one are new and shown at once.
        std::vector<PoolTodo> tail;
        if (guarded([&] { tail = queries_.after(last, batchSize + 1); })) {
            more_ = int(tail.size()) > batchSize;
            if (more_) tail.pop_back();
            std::move(tail.begin(), tail.end(), std::back_inserter(fresh));
        }
    }
    take(std::move(fresh), false);
    Q_EMIT changed();
}

} // namespace zp
