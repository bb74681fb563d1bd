/*
 * Builds a yes/no question on the card of a scrim dialog: a title, an optional message and a row
 * with the declining and the accepting button. The request supplies the texts and object names,
 * and optional ones left unset fall back to defaults here. The buttons end the dialog through
 * QDialog's reject and accept, so the answer is the dialog's result code.
 */
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zp {

ConfirmDialog::ConfirmDialog(QWidget* context, const ConfirmRequest& request) : ScrimDialog(context) {
    const AppLocalizations& l10n = L10nScope::of(context);
    setObjectName(request.dialogKey.value_or(QStringLiteral("confirm-dialog")));
    setWindowTitle(request.title);
    const ThemeTokens& t = ThemeTokens::of(context);

    auto* title = new QLabel(request.title, card());
    title->setObjectName(QStringLiteral("confirm-dialog-title"));
    title->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, t.ink);
    title->setPalette(tp);
    auto* message = new QLabel(request.message, card());
    message->setObjectName(QStringLiteral("confirm-dialog-message"));
    message->setWordWrap(true);
    // The message wraps between these two widths, so a short one does not squeeze the card and a
    // long one grows downward instead.
    message->setMinimumWidth(300);
    message->setMaximumWidth(440);
    QPalette mp = message->palette();
    mp.setColor(QPalette::WindowText, t.ink2);
    message->setPalette(mp);
    // A question may be its title alone.
    message->setVisible(!request.message.isEmpty());

    auto* cancel = new DialogButton(request.cancelKey.value_or(QStringLiteral("confirm-dialog-cancel")),
                                    request.cancelLabel.value_or(l10n.controlsCancel()), DialogButton::Look::text, card());
    // The fallback label is the one for deleting, and the look is the danger one, so a question
    // about anything else has to bring its own confirmLabel.
    auto* confirm = new DialogButton(request.confirmKey.value_or(QStringLiteral("confirm-dialog-confirm")),
                                     request.confirmLabel.value_or(l10n.controlsDelete()), DialogButton::Look::danger,
                                     card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm, &QAbstractButton::clicked, this, &QDialog::accept);

    cardLayout()->addWidget(title);
    cardLayout()->addWidget(message);
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and pushes both buttons to the end of the row.
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    cardLayout()->addLayout(buttons);
    // A stray Enter must not delete: the focus starts on Cancel.
    cancel->setFocus();
}

} // namespace zp
