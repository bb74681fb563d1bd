#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/HabitLauncher.h"

class QLineEdit;

namespace zp {

class ChipRow;

// The manager's "New habit" form; it writes nothing and closes with a draft.
class HabitEditorDialog : public LedgerDialog {
    Q_OBJECT
public:
    explicit HabitEditorDialog(QWidget* context);
    void chooseUnit(std::optional<HabitFrequencyUnit> unit);
    // Closes with the draft when the fields are valid, else shows why.
    void submit();
    const std::optional<HabitDraft>& draft() const { return draft_; }

private:
    QLineEdit* name_;
    QLineEdit* description_;
    QLineEdit* times_;
    ChipRow* units_;
    QLabel* error_;
    std::optional<HabitFrequencyUnit> unit_;
    std::optional<HabitDraft> draft_;
};

} // namespace zp
