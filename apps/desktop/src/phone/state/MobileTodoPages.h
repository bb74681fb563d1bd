#pragma once

#include "core_data/repositories/TodoPoolQueries.h"
#include "core_db/sql/ChangeHub.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zp {

class ZenPlotDatabase;

// The open and done to-dos in pool order, read a batch at a time as the list nears its end,
// with their two counts. Years of done to-dos are many: only what was scrolled to is read. A
// write to the to-do table reads again the rows already read (and new ones after them when
// everything was read), so the list keeps its place and re-measures only what changed.
class MobileTodoPages : public QObject {
    Q_OBJECT
public:
    static constexpr int batchSize = 64;

    explicit MobileTodoPages(ZenPlotDatabase& db, QObject* parent = nullptr);

    // Reading begins (counts and the first batch) and follows the table.
    void start();

    const std::vector<Todo>& todos() const { return todos_; }
    std::int64_t openCount() const { return open_; }
    std::int64_t doneCount() const { return done_; }
    // True while rows after the last one read may exist.
    bool hasMore() const { return more_; }
    // The text of the last failed read, if the last read failed.
    const std::optional<QString>& error() const { return error_; }

    void fetchMore();
    void reload();

Q_SIGNALS:
    void changed();

private:
    template <class F> bool guarded(F&& read);
    void take(std::vector<PoolTodo> rows, bool append);

    ZenPlotDatabase& db_;
    TodoPoolQueries queries_;
    ChangeHub::Subscription subscription_;
    bool active_ = false;
    std::vector<Todo> todos_;
    std::optional<PoolKey> last_;
    bool more_ = true;
    std::int64_t open_ = 0;
    std::int64_t done_ = 0;
    std::optional<QString> error_;
};

} // namespace zp
