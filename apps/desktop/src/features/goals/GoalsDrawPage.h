#pragma once

#include "core_data/stores/GoalStore.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;

namespace zp {

class GoalDropTarget;
class GoalsInputRow;
class GoalsSplitRow;
class ProviderContainer;
class SectionCard;

// What the week and month tabs share: the card of the period's goals that ends in the
// add-by-title row, beside the open goals one level up to draw from by click or drop.
class GoalsDrawPage : public QWidget {
public:
    GoalDropTarget& dropTarget() const { return *drop_; }

protected:
    GoalsDrawPage(ProviderContainer& container, QWidget* parent);

    // Called once from the subclass constructor, where the hooks below can be reached.
    void buildBlock(const QString& prefix, int bottomGap, std::function<bool(const QString&)> add,
                    std::function<std::vector<GoalRow>()> upstream, std::function<void(const GoalRow&)> onAdd);
    // Puts next in place of the card's content above the input row.
    void showContent(QWidget* next);
    void changeEvent(QEvent* event) override;

    virtual QString cardTitle() = 0;
    virtual void rebuildContent() = 0;
    virtual void rebuildPanel() = 0;
    // The input row's busy and error state, where the content does not set it.
    virtual void showState() {}

    ProviderContainer& container_;
    GoalsInputRow* input_ = nullptr;
    GoalsSplitRow* split_ = nullptr;

private:
    std::shared_ptr<GoalDropTarget> drop_;
    SectionCard* card_ = nullptr;
    QBoxLayout* cardColumn_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace zp
