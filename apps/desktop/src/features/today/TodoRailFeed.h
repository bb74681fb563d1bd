#pragma once

#include "core_data/repositories/TodoPoolQueries.h"
#include "core_db/sql/ChangeHub.h"

#include <QObject>

#include <set>
#include <string>
#include <vector>

namespace zp {

class ZenPlotDatabase;

// The Today rail's open to-dos in its order (by due date, the undated last), read a batch at a
// time as the list asks for more, with the ones a timed plan item holds. A write to the to-do
// or plan-item table reads again only what was read, so the first frame and every change cost
// what is on screen, not the whole pool.
class TodoRailFeed : public QObject {
    Q_OBJECT
public:
    // About two screens of the rail's list.
    static constexpr int batchSize = 40;

    explicit TodoRailFeed(ZenPlotDatabase& db, QObject* parent = nullptr);

    const std::vector<PoolTodo>& todos() const { return todos_; }
    bool isScheduled(const std::string& todoId) const { return scheduled_.count(todoId) > 0; }
    bool canFetchMore() const { return more_ && !failed_; }
    // True after a read failed, until a later one succeeds.
    bool failed() const { return failed_; }

    // The next batch; changed() follows when it brought any.
    void fetchMore();
    // Everything read so far, read again.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void onTablesChanged(const TableSet& tables);
    void reloadScheduled();
    template <class F> bool guarded(F&& read);

    TodoPoolQueries queries_;
    ChangeHub::Subscription subscription_;
    std::vector<PoolTodo> todos_;
    std::set<std::string> scheduled_;
    bool more_ = true;
    bool failed_ = false;
};

} // namespace zp
