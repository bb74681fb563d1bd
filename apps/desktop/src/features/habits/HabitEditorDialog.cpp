/*
 * Builds a form for a habit's name, note and frequency, and turns valid input into a draft.
 * Picking a chip goes through chooseUnit, which keeps the stored unit, the selected chip and the
 * times field in step. The save button goes through submit, which either shows one error and stays
 * open or stores the draft and accepts the dialog.
 */
#include "apps/desktop/src/features/habits/HabitEditorDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/habits/HabitFrequencyChoices.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

HabitEditorDialog::HabitEditorDialog(QWidget* context)
    : LedgerDialog(context, QStringLiteral("habit-manager-editor"), L10nScope::of(context).habitManagerNew(), {},
                   400) {
    const AppLocalizations& l = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    auto* column = cardLayout();
    name_ = new QLineEdit(card());
    name_->setObjectName(QStringLiteral("habit-manager-name-field"));
    applyFieldDecoration(name_, l.habitNameLabel());
    description_ = new QLineEdit(card());
    description_->setObjectName(QStringLiteral("habit-manager-desc-field"));
    applyFieldDecoration(description_, l.habitNoteLabel());
    column->addWidget(name_);
    column->addSpacing(8);
    column->addWidget(description_);
    column->addSpacing(10);
    auto* caption = new QLabel(l.habitFrequency(), card());
    caption->setFont(fontOf(sansFamilies(), 12));
    column->addWidget(caption);
    std::vector<ChipOption> options;
    // The empty optional comes first and stands for no frequency; codeOf gives it the chip value
    // "none".
    for (auto unit : {std::optional<HabitFrequencyUnit>(), std::optional(HabitFrequencyUnit::day),
                      std::optional(HabitFrequencyUnit::week), std::optional(HabitFrequencyUnit::month)})
        options.push_back({habit_frequency::codeOf(unit), habit_frequency::unitLabel(l, unit)});
    // Starts on "none" to match the empty unit_ and the hidden times field.
    units_ = new ChipRow(options, {QStringLiteral("none")}, false,
                         [this](const QSet<QString>& picked) {
                             // An empty selection is ignored, so the last unit stays in force.
                             if (!picked.isEmpty()) chooseUnit(habit_frequency::unitOf(*picked.begin()));
                         },
                         card());
    for (const auto& o : options)
        units_->chip(o.value)->setObjectName(QStringLiteral("habit-manager-unit-") + o.value);
    column->addWidget(units_);
    times_ = new QLineEdit(card());
    times_->setObjectName(QStringLiteral("habit-manager-times-field"));
    // The hint just suggests a keyboard to input methods and blocks no typed characters;
    // parseTimes does the real check in submit.
    times_->setInputMethodHints(Qt::ImhDigitsOnly);
    times_->hide();
    column->addWidget(times_);
    error_ = new QLabel(card());
    error_->setObjectName(QStringLiteral("habit-manager-form-error"));
    error_->setFont(fontOf(sansFamilies(), 12));
    QPalette ep = error_->palette();
    ep.setColor(QPalette::WindowText, t.accentInk);
    error_->setPalette(ep);
    error_->hide();
    column->addWidget(error_);
    auto* cancel = new DialogButton(QStringLiteral("habit-manager-cancel"), l.habitCancel(), DialogButton::Look::text,
                                    card());
    auto* save = new DialogButton(QStringLiteral("habit-manager-save"), l.habitSave(), DialogButton::Look::filled,
                                  card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Save is not wired to accept directly, because invalid input must keep the dialog open.
    connect(save, &QAbstractButton::clicked, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    name_->setFocus();
}

// Also sets the chip itself, so a call from code has the same effect as a click. Dropping the unit
// clears the typed count, but switching between units keeps it: 20 typed for a day is refused at
// submit once the unit is a week, whose limit is 7.
void HabitEditorDialog::chooseUnit(std::optional<HabitFrequencyUnit> unit) {
    unit_ = unit;
    units_->setSelected({habit_frequency::codeOf(unit)});
    if (!unit) times_->clear();
    else applyFieldDecoration(times_, habit_frequency::timesFieldLabel(L10nScope::of(this), *unit));
    times_->setVisible(unit.has_value());
}

// The name is checked first, and only one error shows at a time. The count is parsed only when a
// unit is set, so without one times stays empty in the draft.
void HabitEditorDialog::submit() {
    const AppLocalizations& l = L10nScope::of(this);
    const QString name = name_->text().trimmed();
    QString error;
    std::optional<int> times;
    if (name.isEmpty()) error = l.habitNameEmpty();
    else if (unit_ && !(times = habit_frequency::parseTimes(times_->text(), *unit_)))
        error = habit_frequency::timesError(l, *unit_);
    // Returning here leaves draft_ as it was, and the text in the fields is kept for correction.
    if (!error.isEmpty()) {
        error_->setText(error);
        error_->show();
        return;
    }
    // The draft is stored before accept, so it is already there for whoever reacts to the dialog
    // closing.
    draft_ = HabitDraft{name, description_->text().trimmed(), unit_, times};
    accept();
}

} // namespace zp
