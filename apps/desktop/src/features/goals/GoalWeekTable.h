#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/features/goals/GoalPaintedList.h"
#include "apps/desktop/src/features/goals/GoalWeekColumns.h"

#include <functional>
#include <optional>
#include <vector>

namespace zp {

// The weekly goals of one week with their execution figures, by category, painted as one view.
// It holds no data of its own: every action goes back to the page, which hands it the new view.
// Cells keep their keys ("goal-week-title-" + id and so on) as parts of the view.
class GoalWeekTable : public GoalPaintedList {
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

    // Shows another view or edit state; an editor that stays on the same goal keeps its text.
    void setConfig(const AppLocalizations& l10n, Config config);

    // The widths applied at the last layout.
    const WeekColumns& columns() const { return columns_; }
    // The texts the measured columns are fitted to.
    const WeekColumnTexts& columnTexts() const { return texts_; }

protected:
    int arrange(int width, std::vector<Part>* parts) const override;

private:
    struct Labels {
        QString goalHeader, completion, planItems, unplaced, edit, remove, markDone;
        std::vector<QString> quadrants, dues, dones, completions;
    };
    void take(const AppLocalizations& l10n, Config config);
    double measureUnit(const QString& unit, WeekCellStyle style) const;

    Config config_;
    Labels labels_;
    WeekColumnTexts texts_;
    mutable WeekColumns columns_;
    const AppLocalizations* l10n_ = nullptr;
};

} // namespace zp
