#pragma once

#include "core_db/tables/RecurringTables.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace zp {

class ProviderContainer;
class RecurringTaskRepository;

// The Today rail's "Recurring tasks" body: every rule with enable, disable and delete. It is
// the view that keeps the selected day filled from the rules: it follows the materialising
// provider, so the rules due that day get their plan items.
class RecurringRailPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecurringRailPanel(ProviderContainer& container, QWidget* parent = nullptr);

    void toggleActive(const RecurringTaskData& rule);
    void archive(const RecurringTaskData& rule);
    bool isBusy() const { return busy_; }

private:
    void runRuleAction(const std::function<void(RecurringTaskRepository&)>& action);
    void rebuild();

    ProviderContainer& container_;
    QVBoxLayout* rules_;
    QLabel* actionError_;
    QLabel* autoError_;
    bool busy_ = false;
    bool confirming_ = false;
};

} // namespace zp
