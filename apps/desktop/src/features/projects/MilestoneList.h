#pragma once

#include "core_data/stores/ProjectStore.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

namespace zp {

// A card's tasks with what a line shows besides the row itself: selected, overdue.
class MilestoneListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SelectedRole, OverdueRole, AchievedRole };
    using QAbstractListModel::QAbstractListModel;

    // The same ids in the same order change only the rows that differ; anything else resets.
    void setTasks(const std::vector<MilestoneRow>& tasks, const QString& today,
                  const std::optional<std::string>& selectedId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const MilestoneRow& task(int row) const { return rows_[static_cast<std::size_t>(row)].task; }
    bool selected(int row) const { return rows_[static_cast<std::size_t>(row)].selected; }
    bool overdue(int row) const { return rows_[static_cast<std::size_t>(row)].overdue; }
    int rowOf(const std::string& id) const;
    int count() const { return static_cast<int>(rows_.size()); }

private:
    struct Line {
        MilestoneRow task;
        bool selected = false;
        bool overdue = false;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> rows_;
};

// The parts of a task line that show something or take a click.
enum class MilestonePart { line, marker, done, title, overdue, achieved, range, reschedule };

// A task's dates as a line shows them: "start → target", the target alone, or nothing.
QString milestoneDateText(const MilestoneRow& task);

} // namespace zp
