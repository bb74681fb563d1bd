#pragma once

#include "apps/desktop/src/l10n/AppLocalizations.h"
#include "apps/desktop/src/widgets/goals/GoalWeekColumns.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zp {

// The weekly goals of one week with their execution figures, by category. It holds no data of
// its own: every action goes back to the page, which rebuilds it with the new view.
class GoalWeekTable : public QWidget {
    Q_OBJECT
public:
    struct Config {
        GoalWeekView view;
        std::function<void(const GoalRow&)> onEdit;
        std::function<void(const GoalRow&)> onDelete;
        std::function<void(const GoalRow&)> onToggleDone;
        // The goal whose title is edited inline, and the text its editor starts with.
        std::optional<QString> editingId;
        QString editingText;
        std::function<void(const GoalRow&)> onStartTitleEdit;
        std::function<void(const GoalRow&, const QString&)> onSubmitTitleEdit;
        std::function<void()> onCancelTitleEdit;
        // Unit widths; empty measures with the table's own fonts.
        WeekMeasure measure;
    };
    GoalWeekTable(const AppLocalizations& l10n, Config config, QWidget* parent = nullptr);

    // The widths applied at the last layout.
    const WeekColumns& columns() const { return columns_; }
    // The texts the measured columns are fitted to.
    const WeekColumnTexts& columnTexts() const { return texts_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The six column cells of one line (the header or a row).
    struct Cells {
        QWidget* order;
        QWidget* goal;
        QWidget* quadrant;
        QWidget* due;
        QWidget* done;
        QWidget* serves;
    };
    QWidget* buildRow(const AppLocalizations& l10n, const GoalWeekItem& item);
    Cells line(QWidget* parent, QWidget* order, QWidget* goal, QWidget* quadrant, QWidget* due, QWidget* done,
               QWidget* serves, QWidget* actions);
    void applyColumns(double width);
    double measureUnit(const QString& unit, WeekCellStyle style) const;

    Config config_;
    WeekColumnTexts texts_;
    WeekColumns columns_;
    std::vector<Cells> lines_;
};

} // namespace zp
