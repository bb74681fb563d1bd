#pragma once

#include "apps/desktop/src/features/goals/GoalsPeriodTable.h"
#include "apps/desktop/src/state/GoalsTabState.h"

#include <QWidget>

class QVBoxLayout;

namespace zp {

class ProviderContainer;
class SectionCard;
class ShellLabel;

// The year tab: this year's goals by category with their methods and period; "New goal" opens
// the goal form with the year's bounds. Each visit loads afresh.
class GoalsYearPage : public QWidget {
    Q_OBJECT
public:
    explicit GoalsYearPage(ProviderContainer& container, QWidget* parent = nullptr);

    // Shown again by the goals page: starts as a new visit would, on the rows already built.
    void startVisit();

    GoalsYearState& state() { return state_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    GoalsPeriodTable::Config tableConfig(const std::vector<GoalRow>& goals);
    void createGoal();
    void editPeriod(const GoalRow& goal);

    ProviderContainer& container_;
    GoalsYearState state_;
    ShellLabel* error_;
    SectionCard* card_;
    QVBoxLayout* cardColumn_;
    QWidget* body_ = nullptr;
    GoalsPeriodTable* table_ = nullptr;
};

} // namespace zp
