#pragma once

#include "core_data/repositories/TodoPoolQueries.h"
#include "core_db/sql/ChangeHub.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

namespace zp {

class ZenPlotDatabase;

// One row of the pool table: the to-do, the start of its slotted plan item, and which of the
// row's actions run.
struct PoolRow {
    struct Busy {
        bool planning = false, deleting = false, completing = false, editing = false;
        bool operator==(const Busy&) const = default;
    };
    PoolTodo item;
    std::optional<std::int64_t> plannedStart;
    Busy busy;

    const Todo& todo() const { return item.todo; }
    bool done() const { return item.todo.status == TodoStatus::done; }
};

// The pool in list order, read a batch at a time as the view asks for more. A write to the
// to-do or plan-item table re-reads only the rows already read and reports each row that came,
// went or changed, so a view keeps its editor and position.
class TodoPoolModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int batchSize = 64;
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit TodoPoolModel(ZenPlotDatabase& db, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    const PoolRow& at(int row) const { return rows_[std::size_t(row)]; }
    // The row of the to-do among those read, or -1.
    int rowOf(const std::string& id) const;
    std::int64_t openCount() const { return openCount_; }
    // True once a read found no to-do at all.
    bool isEmpty() const { return rows_.empty() && !more_ && !error_; }
    // The full text of the last failed read, if it failed.
    const std::optional<QString>& error() const { return error_; }

    void setBusy(const std::string& id, const PoolRow::Busy& busy);
    // Reads the rows already read again, and the next ones when everything was read.
    void reload();

Q_SIGNALS:
    // The open count or the error changed.
    void summaryChanged();

private:
    void onTablesChanged(const TableSet& tables);
    void reloadSlotted(int from, int to);
    void mergeFresh(std::vector<PoolTodo> fresh);
    void readCounts();
    template <class F> bool guarded(F&& read);

    TodoPoolQueries queries_;
    ChangeHub::Subscription subscription_;
    std::vector<PoolRow> rows_;
    bool more_ = true;
    std::int64_t openCount_ = 0;
    std::optional<QString> error_;
};

} // namespace zp
