#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/SyncPairTypes.h"

#include <optional>

class QLineEdit;

namespace zp {

class DialogError;

// "Pair a device": the peer's machine code, its password and its address with port. Bad input
// keeps the dialog open with its error.
class SyncPairDialog : public LedgerDialog {
    Q_OBJECT
public:
    SyncPairDialog(QWidget* context, const QString& machineCode, const QString& address);
    std::optional<SyncPairRequest> request() const { return request_; }
    void submit();

private:
    QLineEdit* code_;
    QLineEdit* password_;
    QLineEdit* address_;
    DialogError* error_;
    std::optional<SyncPairRequest> request_;
};

} // namespace zp
