/*
 * Asks for a slot title in a small dialog with one text field. Both the confirm button and Return
 * in the field lead to submit, which alone sets title_ and accepts; cancelling rejects and leaves
 * title_ empty.
 */
#include "apps/desktop/src/features/today/SlotTitleDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "core_data/stores/SlotModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zp {

// The minute serves only for the question in the heading and is not stored.
SlotTitleDialog::SlotTitleDialog(QWidget* context, int minute)
    : LedgerDialog(context, QStringLiteral("slot-title-dialog"),
                   L10nScope::of(context).slotTitleQuestion(QString::fromStdString(formatMinute(minute))), {}, 360) {
    const AppLocalizations& l = L10nScope::of(context);
    field_ = new QLineEdit(card());
    field_->setObjectName(QStringLiteral("slot-title-field"));
    applyFieldDecoration(field_, l.slotTitleHint());
    cardLayout()->addWidget(field_);
    cardLayout()->addSpacing(12);
    auto* cancel = new DialogButton(QStringLiteral("slot-title-cancel"), l.slotTitleCancel(), DialogButton::Look::text,
                                    card());
    auto* confirm = new DialogButton(QStringLiteral("slot-title-confirm"), l.slotTitleConfirm(),
                                     DialogButton::Look::filled, card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm, &QAbstractButton::clicked, this, [this] { submit(); });
    // Shares submit with the button, so the check for a blank title applies to both ways.
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    cardLayout()->addLayout(buttons);
    // Typing can begin without a click into the field.
    field_->setFocus();
}

void SlotTitleDialog::submit() {
    const QString text = field_->text().trimmed();
    // A blank title keeps the dialog open.
    if (text.isEmpty()) return;
    // Stored before accept(), so that whoever reacts to the closing already finds the title.
    title_ = text;
    accept();
}

} // namespace zp
