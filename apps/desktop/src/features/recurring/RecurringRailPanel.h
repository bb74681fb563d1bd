#pragma once

#include "core_db/tables/RecurringTables.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QVBoxLayout;

namespace zp {

class ProviderContainer;
class RecurringTaskRepository;
class RecurringRuleRow;

// The Today rail's "Recurring tasks" body: every rule with enable, disable and delete. It is
// the view that keeps the selected day filled from the rules: it follows the materialising
// provider, so the rules due that day get their plan items. Rows are kept per rule and updated
// in place; every text is cut to the rail's width, drawn in the theme's colours at paint time
// and relabelled on a language switch.
class RecurringRailPanel : public QWidget {
    Q_OBJECT
public:
    explicit RecurringRailPanel(ProviderContainer& container, QWidget* parent = nullptr);

    void toggleActive(const RecurringTaskData& rule);
    void archive(const RecurringTaskData& rule);
    bool isBusy() const { return busy_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void runRuleAction(const std::function<void(RecurringTaskRepository&)>& action);
    void refresh();
    // The line under that key: made when missing, its text set; dropLine takes it away. Notes
    // wrap; a summary stays on one line, cut with its full text as tooltip.
    QLabel* line(QLabel*& slot, const QString& key, const QString& text, int at, double size, bool error,
                 bool wraps = true);
    void dropLine(QLabel*& slot);

    ProviderContainer& container_;
    QVBoxLayout* column_;
    QLabel* heading_;
    QWidget* rulesBox_;
    QVBoxLayout* rules_;
    std::map<std::string, RecurringRuleRow*> rows_;
    QLabel* loading_ = nullptr;
    QLabel* loadError_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* actionError_ = nullptr;
    QLabel* autoError_ = nullptr;
    // The failed action's own text; the prefix follows the language.
    std::optional<QString> failure_;
    bool busy_ = false;
    bool confirming_ = false;
};

} // namespace zp
