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

// The week tab: this week's goals as a table with their figures, the add-by-title row, and
// the open monthly goals to draw from by click or drop.
class GoalsWeekPage : public QWidget {
    Q_OBJECT
public:
    explicit GoalsWeekPage(ProviderContainer& container, QWidget* parent = nullptr);

    GoalsWeekState& state() { return state_; }
    GoalDropTarget& dropTarget() const { return *drop_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildTable();
    void rebuildPanel();
    void showState();

    ProviderContainer& container_;
    GoalsWeekState state_;
    std::shared_ptr<GoalDropTarget> drop_;
    SectionCard* card_;
    QBoxLayout* cardColumn_;
    QWidget* table_ = nullptr;
    GoalsInputRow* input_;
    GoalsSplitRow* split_;
};

} // namespace zp
