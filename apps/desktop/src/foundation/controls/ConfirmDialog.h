#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"

namespace zp {

// The yes/no question: accepted only by the confirm button (key "confirm-dialog-confirm"),
// rejected by Cancel ("confirm-dialog-cancel"), Escape and a press outside.
class ConfirmDialog : public ScrimDialog {
    Q_OBJECT
public:
    // Uses the strict string-table lookup: the context must lie inside an L10nScope.
    ConfirmDialog(QWidget* context, const ConfirmRequest& request);
};

} // namespace zp
