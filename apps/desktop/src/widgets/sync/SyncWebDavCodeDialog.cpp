/*
 * Asks for the machine code of a peer device in a modal dialog and hands back the accepted text,
 * or nothing. Dialogs::webDavMachineCode() creates the dialog, blocks in exec() and reads code()
 * once it closes. The save button and the Return key both lead to submit(), which either shows an
 * error and keeps the dialog open or stores the trimmed text and accepts.
 */
#include "apps/desktop/src/widgets/sync/SyncWebDavCodeDialog.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/sync/SyncWebDav.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/widgets/common/DialogButton.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "core_sync/SyncRecords.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

// Two forms pass: text that matches the machine code pattern as typed, or text whose normalized
// form is exactly 16 bytes long. The caller trims first.
bool acceptsPeerMachineCode(const QString& trimmed) {
    return matchesMachineCodePattern(trimmed) || normalizeMachineCode(trimmed.toStdString()).size() == 16;
}

std::optional<QString> Dialogs::webDavMachineCode(QWidget* context, const QString& initial) {
    // exec() runs a nested event loop in which the dialog may be destroyed. The QPointer then
    // reads null, the result becomes nullopt, and deleting the null pointer does nothing.
    QPointer<SyncWebDavCodeDialog> dialog = new SyncWebDavCodeDialog(context, initial);
    dialog->exec();
    std::optional<QString> out = dialog ? dialog->code() : std::nullopt;
    delete dialog.data();
    return out;
}

SyncWebDavCodeDialog::SyncWebDavCodeDialog(QWidget* context, const QString& initial)
    : LedgerDialog(context, QStringLiteral("sync-webdav-code-dialog"), L10nScope::of(context).syncWebDavDevicesTitle(),
                   {}, 400) {
    const AppLocalizations& l = L10nScope::of(context);
    auto* column = cardLayout();
    auto* caption = new QLabel(l.syncWebDavPeerCode(), card());
    caption->setFont(fontOf(sansFamilies(), 12));
    column->addWidget(caption);
    field_ = new QLineEdit(initial, card());
    field_->setObjectName(QStringLiteral("sync-webdav-code-field"));
    applyFieldDecoration(field_, l.syncWebDavPeerCode());
    column->addWidget(field_);
    error_ = new DialogError(card());
    error_->setObjectName(QStringLiteral("sync-webdav-code-error"));
    column->addWidget(error_);
    auto* cancel = new DialogButton(QStringLiteral("sync-webdav-code-cancel"), l.controlsCancel(),
                                    DialogButton::Look::text, card());
    auto* save = new DialogButton(QStringLiteral("sync-webdav-code-submit"), l.syncWebDavSave(),
                                  DialogButton::Look::filled, card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save, &QAbstractButton::clicked, this, [this] { submit(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    field_->setFocus();
}

void SyncWebDavCodeDialog::submit() {
    const QString typed = field_->text().trimmed();
    if (!acceptsPeerMachineCode(typed)) {
        error_->setError(L10nScope::of(this).syncWebDavNoPeerCode());
        return;
    }
    // The text is kept as typed apart from the trimming; the normalized form serves only the check
    // and is not what the caller gets.
    code_ = typed;
    accept();
}

} // namespace zp
