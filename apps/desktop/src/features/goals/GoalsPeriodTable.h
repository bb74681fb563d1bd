#pragma once

#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/features/goals/GoalCategories.h"
#include "apps/desktop/src/features/goals/GoalPaintedList.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

// The month and year tabs' goals by category, painted as one view: the columns goal (3 parts),
// methods (2 parts), with openPeriod also the period (96 px), and the row buttons (52 px). Keys
// start with the prefix ("goal-month", "goal-year"): "-title-" + id is the title's tap area,
// "-row-" + id its text, "-row-edit-" + id the methods cell, "-period-" + id the period cell.
class GoalsPeriodTable : public GoalPaintedList {
    Q_OBJECT
public:
    struct Config {
        QString prefix;
        std::vector<GoalRow> goals;
        std::optional<std::string> editingId;
        QString editingText;
        GoalsRowCalls calls;
    };
    GoalsPeriodTable(const AppLocalizations& l10n, Config config, QWidget* parent = nullptr);

    // Shows other goals or another edit state; an editor that stays on its goal keeps its text.
    void setConfig(const AppLocalizations& l10n, Config config);

protected:
    int arrange(int width, std::vector<Part>* parts) const override;

private:
    void take(const AppLocalizations& l10n, Config config);

    Config config_;
    const AppLocalizations* l10n_ = nullptr;
    std::vector<GoalSectionGroup<std::size_t>> groups_;
};

} // namespace zp
