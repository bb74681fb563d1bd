#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"

#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace zp {

class ChipRow;
class GoalIconButton;

// Collects the titles a blueprint goal is split into and, for the short and near horizons,
// what the pieces become. It writes nothing.
class GoalSplitDialog : public LedgerDialog {
    Q_OBJECT
public:
    GoalSplitDialog(QWidget* context, GoalHorizon parentHorizon, const QString& parentTitle);

    // Set by a confirm with at least one filled row.
    const std::optional<GoalSplitResult>& result() const { return result_; }
    bool showsTargetSelector() const { return selector_; }
    std::vector<int> rowIds() const;

    void addRow();
    void removeRow(int id);

private:
    struct Row {
        int id;
        QWidget* line;
        QLineEdit* field;
        GoalIconButton* remove;
    };
    void setShowEmptyError(bool show);
    void refreshRemoveButtons();
    void confirm();

    bool selector_;
    GoalSplitTarget target_ = GoalSplitTarget::yearly;
    std::vector<Row> rows_;
    int nextRowId_ = 0;
    QVBoxLayout* rowsLayout_;
    ChipRow* chips_ = nullptr;
    QWidget* error_ = nullptr;
    std::optional<GoalSplitResult> result_;
};

} // namespace zp
