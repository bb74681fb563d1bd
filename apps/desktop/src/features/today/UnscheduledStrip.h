#pragma once

#include "core_db/tables/PlanItemTable.h"
#include "core_domain/Enums.h"

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace zp {

class FlowLayout;
class PriorityHoverBubble;
class ProviderContainer;
class ShellLabel;

// The selected date's plan items without a time range, as chips above the grid: a tap opens
// the item's details, the badge regrades it, and a drag carries "plan:<id>" to the grid.
// Nothing shows while every item has times.
class UnscheduledStrip : public QWidget {
    Q_OBJECT
public:
    explicit UnscheduledStrip(ProviderContainer& container, QWidget* parent = nullptr);

    // The items shown, in the list's order.
    const std::vector<PlanItemData>& items() const { return items_; }
    void openDetail(const std::string& planItemId);
    void setQuadrant(const std::string& planItemId, std::optional<Quadrant> quadrant);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuild();

    ProviderContainer& container_;
    std::vector<PlanItemData> items_;
    ShellLabel* title_;
    QWidget* chipBox_;
    FlowLayout* chips_;
    bool busy_ = false;
};

} // namespace zp
