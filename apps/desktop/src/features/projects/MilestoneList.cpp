/*
 * Holds a card's tasks as list rows, each with its selected and overdue marks worked out in
 * advance. setTasks builds the new rows and compares them with the old: changed ids or order reset
 * the model, anything less is reported as runs of changed rows, so views keep their place. data
 * and rowOf read the same rows.
 */
#include "apps/desktop/src/features/projects/MilestoneList.h"


namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

QString milestoneDateText(const MilestoneRow& m) {
    if (!m.startDate) return m.targetDate ? qs(*m.targetDate) : QString();
    // A start without a target shows the start on both sides of the arrow.
    return qs(*m.startDate) + QStringLiteral(" → ") + qs(m.targetDate.value_or(*m.startDate));
}

namespace {

bool isOverdue(const MilestoneRow& m, const QString& today) {
    // Compared as text, which follows the calendar for "YYYY-MM-DD". A task due today is not
    // overdue yet.
    return !m.achievedAt && m.targetDate && qs(*m.targetDate) < today;
}

} // namespace

// ---- model

void MilestoneListModel::setTasks(const std::vector<MilestoneRow>& tasks, const QString& today,
                                  const std::optional<std::string>& selectedId) {
    std::vector<Line> next;
    next.reserve(tasks.size());
    for (const auto& t : tasks) next.push_back({t, selectedId == t.id, isOverdue(t, today)});
    bool sameIds = next.size() == rows_.size();
    // Stops at the first difference; the size test before it keeps rows_[i] in range.
    for (std::size_t i = 0; sameIds && i < next.size(); ++i) sameIds = next[i].task.id == rows_[i].task.id;
    if (!sameIds) {
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    // Runs of changed rows, each reported once.
    for (std::size_t i = 0; i < next.size();) {
        if (next[i] == rows_[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < next.size() && !(next[j] == rows_[j])) {
            rows_[j] = next[j];
            ++j;
        }
        // j stands one past the run, so changed rows 2, 3 and 4 are reported as 2 to 4. The rows
        // are already written, as views read them on this signal.
        Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(j - 1)));
        i = j;
    }
}

int MilestoneListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MilestoneListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Line& line = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return qs(line.task.title);
    case IdRole: return qs(line.task.id);
    case SelectedRole: return line.selected;
    case OverdueRole: return line.overdue;
    case AchievedRole: return line.task.achievedAt.has_value();
    default: return {};
    }
}

int MilestoneListModel::rowOf(const std::string& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].task.id == id) return static_cast<int>(i);
    return -1;
}

} // namespace zp
