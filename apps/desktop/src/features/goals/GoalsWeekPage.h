#pragma once

#include "apps/desktop/src/features/goals/GoalsDrawPage.h"
#include "apps/desktop/src/state/GoalsTabState.h"

namespace zp {

class GoalWeekTable;

// The week tab: this week's goals as a table with their figures, the add-by-title row, and
// the open monthly goals to draw from by click or drop.
class GoalsWeekPage : public GoalsDrawPage {
    Q_OBJECT
public:
    explicit GoalsWeekPage(ProviderContainer& container, QWidget* parent = nullptr);

    // Shown again by the goals page: starts as a new visit would, on the rows already built.
    void startVisit();

    GoalsWeekState& state() { return state_; }

protected:
    QString cardTitle() override;
    void rebuildContent() override;
    void rebuildPanel() override;
    void showState() override;

private:
    GoalsWeekState state_;
    GoalWeekTable* table_ = nullptr;
};

} // namespace zp
