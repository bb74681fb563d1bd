/*
 * Provides the phone's habit editing: a form that creates or changes one habit, a sheet that
 * switches between the habit list and that form, a smaller sheet for creating alone, and helpers
 * for check-ins and frequency texts. The form validates its input, writes through the habit
 * repository and invalidates the habit lists; it then reports through its done callback or its
 * archived signal, and the sheet around it decides whether to go back or close. A habit's
 * frequency is a unit with a count, and the form accepts both or neither.
 */
#include "apps/desktop/src/phone/MobileHabitSheets.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zp {

namespace {

// An absent code and an unknown one both give no unit, so callers treat such a habit as having no
// frequency.
std::optional<HabitFrequencyUnit> unitOfCode(const std::optional<std::string>& code) {
    if (code == "day") return HabitFrequencyUnit::day;
    if (code == "week") return HabitFrequencyUnit::week;
    if (code == "month") return HabitFrequencyUnit::month;
    return std::nullopt;
}

QString unitLabel(const AppLocalizations& l, HabitFrequencyUnit unit) {
    switch (unit) {
    case HabitFrequencyUnit::day: return l.mobileHabitUnitDay();
    case HabitFrequencyUnit::week: return l.mobileHabitUnitWeek();
    case HabitFrequencyUnit::month: return l.mobileHabitUnitMonth();
    }
    return {};
}

QPushButton* button(const QString& text, const QString& key, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setMinimumHeight(40);
    return b;
}

// Both providers hold habits, so a write that invalidated one alone would leave the other showing
// old data.
void invalidateHabitLists(ProviderContainer& container) {
    container.invalidate(activeHabitsProvider);
    container.invalidate(mobileHabitsProvider);
}

} // namespace

// Adds or takes back one check-in for today. The date is read inside the guarded action, at the
// moment of the tap, so a view left open past midnight does not write to an earlier day it was
// built on.
bool mobileToggleHabitCheckin(ProviderContainer& container, QWidget* context, const std::string& habitId,
                              bool ticked) {
    GuardedAction action(QStringLiteral("mobile-habit-checkin"),
                         [](const AppLocalizations& l, const QString& e) { return l.mobileCheckinFailed(e); });
    const bool ok = action.run(context, [&] {
        const std::string today = container.read(todayProvider);
        auto& habits = container.read(repositoriesProvider)->habit;
        if (ticked) habits.incrementCheckinAndBackfill(today, habitId);
        else habits.decrementCheckinAndBackfill(today, habitId);
    });
    // Runs after a failed write too, so that the views go back to what is stored.
    mobileInvalidateHabitViews(container);
    return ok;
}

// Whole numbers lose their decimals and others get two: 3.0 gives "3" and 2.5 gives "2.50".
QString mobileFormatNumber(double value) {
    return value == std::floor(value) ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
}

// The largest count save() accepts for a unit. The final return serves a value outside the
// enumeration.
int mobileFrequencyUpperBound(HabitFrequencyUnit unit) {
    switch (unit) {
    case HabitFrequencyUnit::day: return 24;
    case HabitFrequencyUnit::week: return 7;
    case HabitFrequencyUnit::month: return 31;
    }
    return 1;
}

// Needs both parts of the frequency and gives an empty string if either is missing, which the
// habit list takes as a sign to leave the line out. A weekly habit with 3 times gives the week
// label followed by " 3".
QString mobileFrequencyText(const AppLocalizations& l, const HabitData& habit) {
    const auto unit = unitOfCode(habit.frequencyUnit);
    if (!unit || !habit.frequencyTimes) return {};
    return unitLabel(l, *unit) + QLatin1Char(' ') + QString::number(*habit.frequencyTimes);
}

// A habit given here means editing: its values fill the fields and an archive button appears.
// Without one the form creates a new habit. showBack adds a button that calls done, for a host
// that has something to return to.
MobileHabitForm::MobileHabitForm(ProviderContainer& container, std::optional<HabitData> habit, bool showBack,
                                 std::function<void()> done, QWidget* parent)
    : QWidget(parent), container_(container), habit_(std::move(habit)), done_(std::move(done)) {
    setObjectName(habit_ ? QString::fromStdString(habit_->id) : QStringLiteral("mobile-habit-form-new"));
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(mobile_ui::label(l.mobileHabitNameLabel(), 12, t.ink2, this));
    name_ = new QLineEdit(habit_ ? QString::fromStdString(habit_->name) : QString(), this);
    name_->setObjectName(QStringLiteral("mobile-habit-name"));
    mobile_ui::followFieldColours(name_);
    column->addWidget(name_);
    column->addWidget(mobile_ui::label(l.mobileHabitDescriptionLabel(), 12, t.ink2, this));
    description_ = new QPlainTextEdit(habit_ ? QString::fromStdString(habit_->description) : QString(), this);
    description_->setObjectName(QStringLiteral("mobile-habit-description"));
    mobile_ui::followFieldColours(description_);
    const int line = description_->fontMetrics().lineSpacing();
    // With a line spacing of 20 the description is between 32 and 72 pixels high, one to three
    // lines plus 12.
    description_->setMinimumHeight(line + 12);
    description_->setMaximumHeight(line * 3 + 12);
    column->addWidget(description_);
    column->addWidget(mobile_ui::label(l.mobileHabitFrequencyLabel(), 12, t.ink2, this));
    auto* chips = new QHBoxLayout;
    for (auto unit : {HabitFrequencyUnit::day, HabitFrequencyUnit::week, HabitFrequencyUnit::month}) {
        // Indexed by the enumerator's value, so this table must keep the order of
        // HabitFrequencyUnit.
        static const char* codes[] = {"day", "week", "month"};
        auto* chip = new QPushButton(mobile_ui::buttonText(unitLabel(l, unit)), this);
        chip->setObjectName(QStringLiteral("mobile-habit-freq-") + QLatin1String(codes[static_cast<int>(unit)]));
        chip->setCheckable(true);
        // Clicking the chip that is already selected unchecks it and arrives with on false, which
        // clears the unit. This is how a user removes a frequency.
        connect(chip, &QPushButton::clicked, this, [this, unit](bool on) {
            setUnit(on ? std::optional<HabitFrequencyUnit>(unit) : std::nullopt);
        });
        chips->addWidget(chip);
        unitChips_.emplace_back(unit, chip);
    }
    chips->addStretch();
    column->addLayout(chips);
    column->addWidget(mobile_ui::label(l.mobileHabitTimesLabel(), 12, t.ink2, this));
    times_ = new QLineEdit(habit_ && habit_->frequencyTimes ? QString::number(*habit_->frequencyTimes) : QString(),
                           this);
    times_->setObjectName(QStringLiteral("mobile-habit-times"));
    mobile_ui::followFieldColours(times_);
    times_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(times_);
    error_ = mobile_ui::label({}, 12, t.accentInk, this, QStringLiteral("mobile-habit-error"));
    error_->hide();
    column->addWidget(error_);
    auto* row = new QHBoxLayout;
    auto* save = button(l.mobileEntrySave(), QStringLiteral("mobile-habit-save"), this);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    row->addWidget(save, 1);
    // Save must stay the first entry of buttons_, because save() looks at the front button to see
    // whether a write is under way.
    buttons_.push_back(save);
    if (habit_) {
        auto* arch = button(l.mobileHabitArchive(), QStringLiteral("mobile-habit-archive"), this);
        arch->setFlat(true);
        mobile_ui::setTextColor(arch, t.accentInk);
        connect(arch, &QPushButton::clicked, this, [this] { archive(); });
        row->addWidget(arch);
        buttons_.push_back(arch);
    }
    if (showBack) {
        auto* back = button(l.mobileHabitBack(), QStringLiteral("mobile-habit-back"), this);
        back->setFlat(true);
        connect(back, &QPushButton::clicked, this, [this] {
            if (done_) done_();
        });
        row->addWidget(back);
        buttons_.push_back(back);
    }
    column->addLayout(row);
    // Comes after the chips exist, since it checks the one that matches the stored unit.
    setUnit(habit_ ? unitOfCode(habit_->frequencyUnit) : std::nullopt);
}

// Keeps unit_ and the chips in step and leaves at most one chip checked. setChecked() does not
// emit clicked, so the chips' handlers do not run again from here.
void MobileHabitForm::setUnit(std::optional<HabitFrequencyUnit> unit) {
    unit_ = unit;
    for (auto& [u, chip] : unitChips_) chip->setChecked(unit && *unit == u);
}

void MobileHabitForm::setSaving(bool saving) {
    for (auto* b : buttons_) b->setEnabled(!saving);
}

void MobileHabitForm::setError(const QString& text) { showErrorLine(error_, text); }

// Checks the input first, with each problem ending in an error line and no write. The unit and the
// count must come together: a count without a unit is refused, and so is a unit without a count.
void MobileHabitForm::save() {
    // Disabled buttons mean a save or an archive has begun, so a second call does nothing.
    if (!buttons_.front()->isEnabled()) return;
    const AppLocalizations& l = L10nScope::of(this);
    const QString name = name_->text().trimmed();
    const QString note = description_->toPlainText().trimmed();
    const QString timesText = times_->text().trimmed();
    if (name.isEmpty()) return setError(l.mobileHabitNameEmpty());
    if (!unit_ && !timesText.isEmpty()) return setError(l.mobileHabitUnitRequired());
    if (unit_ && timesText.isEmpty()) return setError(l.mobileHabitFrequencyIncomplete());
    std::optional<std::int64_t> times;
    if (unit_) {
        bool ok = false;
        // toInt() reports failure for text that is no number and for one too large for an int, so
        // both end in the same message as a count out of range. For a week the bound is 7: "7"
        // passes, "0" and "8" do not.
        const int n = timesText.toInt(&ok);
        const int bound = mobileFrequencyUpperBound(*unit_);
        if (!ok || n < 1 || n > bound) return setError(l.mobileHabitTimesInvalid(bound));
        times = n;
    }
    setSaving(true);
    setError({});
    QPointer<MobileHabitForm> self(this);
    const auto error = attempt([&] {
        auto& repo = container_.read(repositoriesProvider)->habit;
        if (!habit_) {
            repo.createHabit({name.toStdString(), note.toStdString(), unit_, times, std::nullopt});
        } else {
            HabitUpdate update;
            update.name = name.toStdString();
            update.description = note.toStdString();
            update.frequencyUnit = unit_;
            update.frequencyTimes = times;
            // Set when a stored, readable unit has been taken away. A habit stored with "week" and
            // saved with no chip selected gives true; one that had no unit before gives false, as
            // there is nothing to clear.
            update.clearFrequency = !unit_ && unitOfCode(habit_->frequencyUnit).has_value();
            repo.updateHabit(habit_->id, update);
        }
        // Inside the attempt and after the write, so an exception from the repository skips it.
        invalidateHabitLists(container_);
    });
    // The form may be destroyed during the attempt, so this comes before any use of its members.
    if (!self) return;
    if (error) {
        printFailure(QStringLiteral("mobile-habit-save"), *error);
        setSaving(false);
        return setError(l.mobileHabitSaveFailed(*error));
    }
    // Saving stays on: the form is left.
    mobile_ui::snack(this, QStringLiteral("mobile-habit-form"), l.mobileHabitSaved(name));
    // The last statement, because the callback may close the sheet or replace this form.
    if (done_) done_();
}

// Does nothing for a form that creates a habit. On failure the buttons are enabled again and the
// error is shown; on success they stay disabled, as the form is about to go.
void MobileHabitForm::archive() {
    if (!habit_) return;
    const AppLocalizations& l = L10nScope::of(this);
    setSaving(true);
    setError({});
    QPointer<MobileHabitForm> self(this);
    const HabitData habit = *habit_;
    const auto error = attempt([&] {
        container_.read(repositoriesProvider)->habit.archive(habit.id);
        invalidateHabitLists(container_);
    });
    if (!self) return;
    if (error) {
        printFailure(QStringLiteral("mobile-habit-archive"), *error);
        setSaving(false);
        return setError(l.mobileHabitArchiveFailed(*error));
    }
    mobile_ui::snack(this, QStringLiteral("mobile-habit-form"), l.mobileHabitArchived(QString::fromStdString(habit.name)));
    // The manager sheet closes on this signal rather than returning to the list, so done_ is not
    // called as well.
    Q_EMIT archived();
}

MobileHabitManagerSheet::MobileHabitManagerSheet(ProviderContainer& container, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-habit-sheet"), L10nScope::of(parent).mobileHabitManagerTitle(), parent),
      container_(container) {
    setMinimumWidth(340);
    rebuild();
}

// Both fields are set together because rebuild() hands editing_ to the form: a habit left there
// would open for editing instead of an empty form.
void MobileHabitManagerSheet::startCreate() {
    creating_ = true;
    editing_.reset();
    rebuild();
}

void MobileHabitManagerSheet::startEdit(const HabitData& habit) {
    // The habit is copied before rebuild() replaces the list whose edit button supplied it.
    editing_ = habit;
    creating_ = false;
    rebuild();
}

void MobileHabitManagerSheet::backToList() {
    creating_ = false;
    editing_.reset();
    rebuild();
}

// Chooses the page from creating_ and editing_: the form if either is set, otherwise the list. The
// list is read from the provider on each rebuild, so returning from a saved form shows the new
// data without a listener here.
void MobileHabitManagerSheet::rebuild() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    // The old page is hidden at once but deleted later, because this often runs inside a click
    // handler of one of its own buttons. Deleting it directly would destroy the sender in the
    // middle of its signal.
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    if (creating_ || editing_) {
        // With editing_ empty this is the form for a new habit. The callback leads back to the
        // list after a save and for the back button.
        auto* form = new MobileHabitForm(container_, editing_, true, [this] { backToList(); }, this);
        connect(form, &MobileHabitForm::archived, this, [this] { close(); });
        page_ = form;
        body()->addWidget(form);
        return;
    }
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("mobile-habit-list"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    auto* add = button(l.mobileHabitNew(), QStringLiteral("mobile-habit-new"), list);
    connect(add, &QPushButton::clicked, this, [this] { startCreate(); });
    column->addWidget(add);
    const auto habits = container_.read(activeHabitsProvider);
    // The order of the cases matters: an error is shown even if an earlier value exists, the
    // loading text appears when there is no value to show, and an empty list gets its own text.
    if (habits.hasError()) {
        column->addWidget(mobile_ui::label(l.mobileLoadFailed(habits.errorText()), 12, t.accentInk, list,
                                           QStringLiteral("mobile-habit-list-error")));
    } else if (!habits.valueOrPrevious()) {
        column->addWidget(mobile_ui::label(l.mobileLoading(), 12, t.meta, list));
    } else if (habits.valueOrPrevious()->empty()) {
        column->addWidget(
            mobile_ui::label(l.mobileHabitManagerEmpty(), 12, t.meta, list, QStringLiteral("mobile-habit-list-empty")));
    } else {
        for (const auto& habit : *habits.valueOrPrevious()) {
            auto* row = new QHBoxLayout;
            auto* text = new QVBoxLayout;
            auto* name = mobile_ui::label(QString::fromStdString(habit.name), 14, t.ink, list,
                                          QStringLiteral("mobile-habit-row-") + QString::fromStdString(habit.id));
            // Limits a long name to the height of two lines plus 2 pixels, 42 with a line spacing
            // of 20.
            name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
            text->addWidget(name);
            const QString freq = mobileFrequencyText(l, habit);
            if (!freq.isEmpty()) text->addWidget(mobile_ui::label(freq, 11, t.meta, list));
            row->addLayout(text, 1);
            auto* edit = button(l.mobileHabitEdit(), QStringLiteral("mobile-habit-edit-") + QString::fromStdString(habit.id),
                                list);
            edit->setFlat(true);
            // Captures a copy of the habit, since the list it comes from is local to this
            // function.
            connect(edit, &QPushButton::clicked, this, [this, habit] { startEdit(habit); });
            row->addWidget(edit);
            column->addLayout(row);
        }
    }
    page_ = list;
    body()->addWidget(list);
}

// Opens the form for a new habit in a sheet of its own. There is no list to return to, so the form
// gets no back button; a cancel button in the foot closes the sheet, and so does a successful
// save.
void showMobileHabitCreateSheet(ProviderContainer& container, QWidget* context) {
    const AppLocalizations& l = L10nScope::of(context);
    auto* sheet = new MobileSheet(QStringLiteral("mobile-habit-create-sheet"), l.mobileHabitNew(), context);
    sheet->setMinimumWidth(340);
    QPointer<MobileSheet> guard(sheet);
    // The callback holds a guarded pointer, so it does nothing if the sheet is already gone.
    sheet->body()->addWidget(new MobileHabitForm(container, std::nullopt, false, [guard] {
        if (guard) guard->close();
    }, sheet));
    auto* cancel = button(l.mobileEntryCancel(), QStringLiteral("mobile-habit-create-cancel"), sheet);
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::close);
    sheet->foot()->addWidget(cancel);
    openMobileSheet(container, context, sheet);
}

// Returns a button for the tab with index 1 and null for the others, so the caller must check the
// result. The click handler keeps a reference to the container, which must therefore outlive
// context.
QAbstractButton* mobileHabitsFab(ProviderContainer& container, QWidget* context, int tabIndex) {
    if (tabIndex != 1) return nullptr;
    const AppLocalizations& l = L10nScope::of(context);
    auto* fab = new QToolButton(context);
    fab->setObjectName(QStringLiteral("mobile-habits-fab-new"));
    fab->setText(QStringLiteral("+"));
    fab->setToolTip(l.mobileHabitNew());
    fab->setFixedSize(56, 56);
    fab->setFont(mobile_ui::font(fab, sansFamilies(), 24, QFont::DemiBold));
    // The colours are set in a function of the theme tokens, so the style can be built again for
    // another theme.
    mobile_ui::followTheme(fab, [](QWidget* w, const ThemeTokens& t) {
        w->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 16px; }"
                                        "QToolButton:pressed { background: %3; }")
                             .arg(t.accentInk.name(), t.paper.name(), t.accentInk.darker(115).name()));
    });
    // With context as the receiver the connection ends when context is destroyed, so the lambda
    // cannot run with a dangling pointer to it.
    QObject::connect(fab, &QToolButton::clicked, context, [&container, context] {
        GuardedAction("mobile-habits-fab-new").run(context, [&container, context] {
            showMobileHabitCreateSheet(container, context);
        });
    });
    return fab;
}

} // namespace zp
