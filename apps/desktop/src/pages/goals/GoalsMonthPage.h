#pragma once

#include "apps/desktop/src/pages/goals/GoalsTabState.h"

#include <QWidget>

#include <memory>

class QBoxLayout;

namespace zp {

class GoalDropTarget;
class GoalsInputRow;
class GoalsSplitRow;
class ProviderContainer;
class SectionCard;

// The month tab: this month's goals by category, the add-by-title row, and the open yearly
// goals to draw from by click or drop. Each visit loads afresh.
class GoalsMonthPage : public QWidget {
    Q_OBJECT
public:
    explicit GoalsMonthPage(ProviderContainer& container, QWidget* parent = nullptr);

    GoalsMonthState& state() { return state_; }
    GoalDropTarget& dropTarget() const { return *drop_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildList();
    void rebuildPanel();

    ProviderContainer& container_;
    GoalsMonthState state_;
    std::shared_ptr<GoalDropTarget> drop_;
    SectionCard* card_;
    QBoxLayout* cardColumn_;
    QWidget* list_ = nullptr;
    GoalsInputRow* input_;
    GoalsSplitRow* split_;
};

} // namespace zp
