#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace zp {

// A typed peer code is taken when it has the displayed form or 16 letters and digits once
// normalised (so lower case without dashes passes too).
bool acceptsPeerMachineCode(const QString& trimmed);

// Asks for the peer's machine code; it writes nothing and closes with the code, trimmed. A
// language change relabels it while it is open.
class SyncWebDavCodeDialog : public LedgerDialog {
    Q_OBJECT
public:
    SyncWebDavCodeDialog(QWidget* context, const QString& initial);
    // Closes with the code when it is accepted, else shows why and stays.
    void submit();
    const std::optional<QString>& code() const { return code_; }
    QLineEdit* field() const { return field_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();

    QLabel* title_;
    QLabel* caption_;
    QLineEdit* field_;
    QAbstractButton* cancel_;
    QAbstractButton* save_;
    DialogError* error_;
    std::optional<QString> code_;
};

} // namespace zp
