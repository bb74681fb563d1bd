/*
 * Builds the form that takes a peer's machine code, password and address and turns them into a
 * pairing request. The constructor lays the fields out in a scrolling body and wires the confirm
 * button to submit(), which has all three texts judged together. Accepted input is stored in
 * request_ before the dialog closes; after a cancel request_ is still empty, which tells the
 * caller the two endings apart.
 */
#include "apps/desktop/src/features/sync/SyncPairDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/features/sync/SyncDialogScroll.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

SyncPairDialog::SyncPairDialog(QWidget* context, const QString& machineCode, const QString& address)
    : LedgerDialog(context, QStringLiteral("sync-pair-dialog"), L10nScope::of(context).syncPairDevice(), {}, 400) {
    const AppLocalizations& l = L10nScope::of(context);
    // The fields scroll; title and actions stay put.
    auto* scroll = new SyncDialogScroll(this);
    QWidget* body = scroll->body();
    QVBoxLayout* column = scroll->column();
    // Adds a caption, its input and a gap of 6 to the column, so the order of the calls below is
    // the order on screen. The key becomes the input's object name.
    auto field = [&](const QString& key, const QString& label, const QString& text) {
        auto* caption = reviewLabel({}, &ThemeTokens::meta, 12.5, body);
        caption->setText(label);
        auto* edit = new QLineEdit(text, body);
        edit->setObjectName(key);
        applyFieldDecoration(edit, label);
        column->addWidget(caption);
        column->addWidget(edit);
        column->addSpacing(6);
        return edit;
    };
    code_ = field(QStringLiteral("sync-pair-code-field"), l.syncPeerMachineCode(), machineCode);
    password_ = field(QStringLiteral("sync-pair-password-field"), l.syncPeerPassword(), {});
    password_->setEchoMode(QLineEdit::Password);
    address_ = field(QStringLiteral("sync-pair-address-field"), l.syncAddressLabel(), address);
    error_ = new DialogError(body);
    error_->setObjectName(QStringLiteral("sync-pair-dialog-error"));
    column->addWidget(error_);
    // Stretch 1 hands spare height to the scroll area, while the button row added later keeps its
    // own height.
    cardLayout()->addWidget(scroll, 1);
    cardLayout()->addSpacing(6);
    auto* cancel = new DialogButton(QStringLiteral("sync-pair-cancel"), l.syncCancel(), DialogButton::Look::text, card());
    auto* confirm = new DialogButton(QStringLiteral("sync-pair-submit"), l.syncPair(), DialogButton::Look::filled, card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm, &QAbstractButton::clicked, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    cardLayout()->addLayout(buttons);
    code_->setFocus();
}

void SyncPairDialog::submit() {
    auto outcome = evaluatePairDialog(L10nScope::of(this), code_->text(), password_->text(), address_->text());
    // A QString in the outcome means the input was refused: request_ is left untouched and the
    // dialog stays open for another try.
    if (auto* error = std::get_if<QString>(&outcome)) {
        error_->setError(*error);
        return;
    }
    // Stored before accept(), because the caller may read request() as soon as the dialog has
    // closed.
    request_ = std::get<SyncPairRequest>(outcome);
    accept();
}

} // namespace zp
