#pragma once

#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/src/foundation/dialogs/SlotDialogTypes.h"

#include <QString>

#include <optional>

namespace zp {

class OutcomeComposer;

// Hosts the outcome composer under the plan item's title; Done and "Save progress only" both
// close it with the encoded note.
class SlotFillDialog : public ScrimDialog {
    Q_OBJECT
public:
    SlotFillDialog(QWidget* context, const QString& text, const QString& planItemTitle);
    std::optional<SlotFillEdit> result() const { return result_; }
    OutcomeComposer* composer() const { return composer_; }

private:
    OutcomeComposer* composer_;
    std::optional<SlotFillEdit> result_;
};

} // namespace zp
