/*
 * Asks for one peer machine code and keeps it when it passes the check. The constructor creates
 * the widgets without their texts and lets relabel() fill them in, the same method a language
 * change calls later, so both share one set of labels. The save button and the Return key both
 * lead to submit(), which stores the trimmed code before closing.
 */
#include "apps/desktop/src/features/sync/SyncWebDavCodeDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "core_sync/SyncRecords.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

// The displayed form is tried first; otherwise the normalised code must have exactly 16
// characters, so 15 or 17 are refused. The caller trims the text beforehand.
bool acceptsPeerMachineCode(const QString& trimmed) {
    return matchesMachineCodePattern(trimmed) || normalizeMachineCode(trimmed.toStdString()).size() == 16;
}

SyncWebDavCodeDialog::SyncWebDavCodeDialog(QWidget* context, const QString& initial)
    : LedgerDialog(context, QStringLiteral("sync-webdav-code-dialog"), L10nScope::of(context).syncWebDavDevicesTitle(),
                   {}, 400) {
    // The base class was given the name sync-webdav-code-dialog, and the title is looked up under
    // that name plus -title. The result may be null, which relabel() allows for.
    title_ = findChild<QLabel*>(QStringLiteral("sync-webdav-code-dialog-title"));
    auto* column = cardLayout();
    caption_ = new QLabel(card());
    caption_->setFont(fontOf(sansFamilies(), 12));
    column->addWidget(caption_);
    field_ = new QLineEdit(initial, card());
    field_->setObjectName(QStringLiteral("sync-webdav-code-field"));
    column->addWidget(field_);
    error_ = new DialogError(card());
    error_->setObjectName(QStringLiteral("sync-webdav-code-error"));
    column->addWidget(error_);
    cancel_ = new DialogButton(QStringLiteral("sync-webdav-code-cancel"), {}, DialogButton::Look::text, card());
    save_ = new DialogButton(QStringLiteral("sync-webdav-code-submit"), {}, DialogButton::Look::filled, card());
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save_, &QAbstractButton::clicked, this, [this] { submit(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    // Needs every widget above to exist, since it writes to the caption, the field and both
    // buttons.
    relabel();
    field_->setFocus();
}

// An error already shown keeps its language, as the page's notices do.
void SyncWebDavCodeDialog::relabel() {
    const AppLocalizations& l = L10nScope::of(this);
    setWindowTitle(l.syncWebDavDevicesTitle());
    if (title_) title_->setText(l.syncWebDavDevicesTitle());
    caption_->setText(l.syncWebDavPeerCode());
    applyFieldDecoration(field_, l.syncWebDavPeerCode());
    cancel_->setText(l.controlsCancel());
    save_->setText(l.syncWebDavSave());
    // A new text can need a different width, so the layout is told to ask the buttons for their
    // size again.
    for (QAbstractButton* b : {cancel_, save_}) b->updateGeometry();
}

void SyncWebDavCodeDialog::changeEvent(QEvent* event) {
    // Qt sends this event when the language changes; relabelling leaves the typed text as it is.
    // The base class still gets every event.
    if (event->type() == QEvent::LanguageChange) relabel();
    LedgerDialog::changeEvent(event);
}

void SyncWebDavCodeDialog::submit() {
    const QString typed = field_->text().trimmed();
    if (!acceptsPeerMachineCode(typed)) {
        error_->setError(L10nScope::of(this).syncWebDavNoPeerCode());
        return;
    }
    // What is kept is the trimmed text as typed, not its normalised form: a code in lower case
    // comes back in lower case. After a refusal or a cancel code_ stays empty.
    code_ = typed;
    accept();
}

} // namespace zp
