#pragma once

#include "apps/desktop/src/features/goals/GoalsDrawPage.h"
#include "apps/desktop/src/state/GoalsTabState.h"

namespace zp {

class GoalsPeriodTable;

// The month tab: this month's goals by category, the add-by-title row, and the open yearly
// goals to draw from by click or drop. Each visit loads afresh.
class GoalsMonthPage : public GoalsDrawPage {
    Q_OBJECT
public:
    explicit GoalsMonthPage(ProviderContainer& container, QWidget* parent = nullptr);

    // Shown again by the goals page: starts as a new visit would, on the rows already built.
    void startVisit();

    GoalsMonthState& state() { return state_; }

protected:
    QString cardTitle() override;
    void rebuildContent() override;
    void rebuildPanel() override;

private:
    GoalsMonthState state_;
    GoalsPeriodTable* table_ = nullptr;
};

} // namespace zp
