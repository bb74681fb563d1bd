#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"

#include <optional>

class QLineEdit;

namespace zp {

// Asks for the title of a slot filled by hand; it names the minute that was clicked.
class SlotTitleDialog : public LedgerDialog {
    Q_OBJECT
public:
    SlotTitleDialog(QWidget* context, int minute);
    // The trimmed title the dialog closed with; none when cancelled.
    std::optional<QString> title() const { return title_; }
    QLineEdit* field() const { return field_; }

private:
    void submit();

    QLineEdit* field_;
    std::optional<QString> title_;
};

} // namespace zp
