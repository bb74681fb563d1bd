/*
 * Collects a variable number of titles and hands them over with a split target. Every row has an
 * id, and adding or removing a row updates rows_, the layout, the remove buttons and the
 * empty-input message together. confirm() turns the filled rows into result_ and accepts; if all
 * are blank it shows the message and the dialog stays open. Cancel leaves result_ empty.
 */
#include "apps/desktop/src/features/goals/GoalSplitDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zp {

GoalSplitDialog::GoalSplitDialog(QWidget* context, GoalHorizon parentHorizon, const QString& parentTitle)
    : LedgerDialog(context, QStringLiteral("goal-split-dialog"),
                   L10nScope::of(context).goalsSplitGoal(),
                   L10nScope::of(context).goalsOnePerLineBlank(),
                   520),
      selector_(parentHorizon == GoalHorizon::short_ || parentHorizon == GoalHorizon::near_) {
    const AppLocalizations& l10n = L10nScope::of(context);
    auto* body = new GoalScrollBody(context, card());
    QVBoxLayout* content = body->column();
    auto* parent = goalLabel(QStringLiteral("goal-split-parent"), parentTitle, GoalText::bodyMedium, card());
    parent->setWordWrap(true);
    content->addWidget(parent);

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(6);
    content->addLayout(rowsLayout_);
    // rowsLayout_ has to exist before this loop, as addRow() puts each line into it. The ids given
    // here are 0, 1 and 2.
    for (int i = 0; i < 3; ++i) addRow();

    auto* add = new DialogButton(QStringLiteral("goal-split-add-row"),
                                 QStringLiteral("＋ ") + l10n.goalsAddRow(),
                                 DialogButton::Look::text, card());
    connect(add, &QAbstractButton::clicked, this, [this] { addRow(); });
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(add);
    addLine->addStretch();
    content->addLayout(addLine);

    if (selector_) {
        content->addWidget(goalLabel(QString(), l10n.goalsSplitInto(),
                                          GoalText::meta, card()));
        chips_ = new ChipRow({{QStringLiteral("yearly"), l10n.goalsSplitIntoYearly()},
                              {QStringLiteral("todo"), l10n.goalsSplitIntoTodos()}},
                             {QStringLiteral("yearly")}, false,
                             [this](const QSet<QString>& chosen) {
                                 // A chip cannot be deselected: a tap on the chosen one keeps it.
                                 if (chosen.contains(QStringLiteral("todo"))) target_ = GoalSplitTarget::todo;
                                 else if (chosen.contains(QStringLiteral("yearly"))) target_ = GoalSplitTarget::yearly;
                                 chips_->setSelected({target_ == GoalSplitTarget::todo ? QStringLiteral("todo")
                                                                                      : QStringLiteral("yearly")});
                             },
                             card());
        chips_->chip(QStringLiteral("yearly"))->setObjectName(QStringLiteral("goal-split-kind-yearly"));
        chips_->chip(QStringLiteral("todo"))->setObjectName(QStringLiteral("goal-split-kind-todo"));
        content->addWidget(chips_);
    }

    auto* note = goalLabel(QString(),
                           l10n.goalsSplitWritesStraight(),
                           GoalText::meta, card());
    note->setWordWrap(true);
    content->addWidget(note);

    auto* error = goalLabel(QStringLiteral("goal-split-error"),
                            l10n.goalsFillInAtLeast(),
                            GoalText::warning, card());
    // error_ stays null until this point, although the rows added above have already called
    // setShowEmptyError().
    error_ = error;
    error_->hide();
    content->addWidget(error_);

    cardLayout()->addWidget(body);

    auto* cancel = new DialogButton(QStringLiteral("goal-split-cancel"), l10n.goalsCancel(),
                                    DialogButton::Look::text, card());
    auto* ok = new DialogButton(QStringLiteral("goal-split-confirm"),
                                l10n.goalsConfirmSplit(),
                                DialogButton::Look::filled, card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ok, &QAbstractButton::clicked, this, [this] { confirm(); });
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(ok);
    cardLayout()->addLayout(actions);
    if (!rows_.empty()) rows_.front().field->setFocus();
}

std::vector<int> GoalSplitDialog::rowIds() const {
    std::vector<int> ids;
    for (const Row& r : rows_) ids.push_back(r.id);
    return ids;
}

void GoalSplitDialog::addRow() {
    const AppLocalizations& l10n = L10nScope::of(this);
    // Ids are never reused: after removing row 1 of 0, 1 and 2, the next row is 3. Object names
    // built from them therefore stay unique, and a remove button can't hit a later row.
    const int id = nextRowId_++;
    auto* line = new QWidget(card());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* field = new QLineEdit(line);
    field->setObjectName(QStringLiteral("goal-split-title-") + QString::number(id));
    field->setFont(goalFont(this, GoalText::body));
    applyFieldDecoration(field, QString());
    // textEdited fires for the user's typing but not for setText(), so only real input takes the
    // message away.
    connect(field, &QLineEdit::textEdited, this, [this] { setShowEmptyError(false); });
    row->addWidget(field, 1);
    auto* remove = new GoalIconButton(QStringLiteral("goal-split-remove-") + QString::number(id),
                                      GoalIconButton::Glyph::remove,
                                      l10n.goalsRemoveThisRow(), {28, 28}, line);
    connect(remove, &QAbstractButton::clicked, this, [this, id] { removeRow(id); });
    row->addWidget(remove);
    rowsLayout_->addWidget(line);
    // The row must be in rows_ before refreshRemoveButtons() runs, because that call goes by the
    // number of rows and also sets the new row's button.
    rows_.push_back({id, line, field, remove});
    setShowEmptyError(false);
    refreshRemoveButtons();
}

// Looks the row up by id, since its position shifts as others go. An unknown id does nothing, and
// the last row is kept, so there is at least one field to type in.
void GoalSplitDialog::removeRow(int id) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [id](const Row& r) { return r.id == id; });
    if (it == rows_.end() || rows_.size() <= 1) return;
    // The widget pointer is taken first because erase() invalidates the iterator.
    QWidget* line = it->line;
    rows_.erase(it);
    // Off the dialog at once; deleted later, since its own button is still signalling.
    line->setParent(nullptr);
    line->deleteLater();
    setShowEmptyError(false);
    refreshRemoveButtons();
}

void GoalSplitDialog::refreshRemoveButtons() {
    // With a single row its button is hidden, in line with removeRow() refusing to remove it. A
    // second row brings both buttons back.
    for (const Row& r : rows_) r.remove->setVisible(rows_.size() > 1);
}

void GoalSplitDialog::setShowEmptyError(bool show) {
    // The check is needed while the constructor adds the first rows, before the message label
    // exists.
    if (error_) error_->setVisible(show);
}

// Keeps the titles in row order, trimmed, and drops blank ones without complaint: " a ", "" and
// "b" give "a" and "b". Equal titles are all kept.
void GoalSplitDialog::confirm() {
    std::vector<QString> titles;
    for (const Row& r : rows_) {
        const QString t = r.field->text().trimmed();
        if (!t.isEmpty()) titles.push_back(t);
    }
    if (titles.empty()) {
        setShowEmptyError(true);
        return;
    }
    // Without the selector target_ was never offered to the user, so its default of yearly is
    // ignored and the pieces become blueprint goals.
    result_ = GoalSplitResult{titles, selector_ ? target_ : GoalSplitTarget::blueprint};
    accept();
}

} // namespace zp
