/*
 * Runs the dialog that creates a habit. The build functions append their rows to the card; from
 * then on the choices live in plain members, and a handler changes a member and calls sync(),
 * which carries the whole state back to the widgets. Just the two text fields and the minimum
 * checkbox hold their own state. submit() checks the input, locks the form through busy_, creates
 * the habit and then refreshes the providers and the upcoming plan. A failure before the habit
 * exists leaves the form open for another try; a later one closes it and becomes a warning on the
 * parent page.
 */
#include "apps/desktop/src/features/habits/HabitQuickDialog.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/ScopedFailureNotice.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// These strings are also the chip values in buildScheduleChips(); sync() selects a chip by them,
// so the two places have to change together.
const char* kindKey(HabitQuickDialog::ScheduleKind k) {
    switch (k) {
    case HabitQuickDialog::ScheduleKind::daily: return "daily";
    case HabitQuickDialog::ScheduleKind::everyNDays: return "every-days";
    case HabitQuickDialog::ScheduleKind::everyNWeeks: return "every-weeks";
    case HabitQuickDialog::ScheduleKind::weekdays: return "weekdays";
    }
    return "daily";
}

// The faint colour is copied into the palette when the label is built, not looked up when it
// paints.
QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(sansFamilies(), 11));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ThemeTokens::of(parent).faint);
    label->setPalette(p);
    return label;
}

QPushButton* stepButton(const QString& key, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(key);
    b->setFixedSize(28, 28);
    return b;
}

// values and keys run in parallel, so keys needs at least as many entries. A chip is named by
// prefix and key, such as "habit-dialog-weekday-3"; a value without a chip is passed over.
void renameChips(ChipRow* row, const QString& prefix, const QStringList& values, const QStringList& keys) {
    for (int i = 0; i < values.size(); ++i)
        if (auto* chip = row->chip(values[i])) chip->setObjectName(prefix + keys[i]);
}

// Takes just the ten-character form: "2024-2-3" has eight characters and gives nullopt, and so
// does a day that does not exist, such as 30 February.
std::optional<QDate> parseIso(const QString& text) {
    QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (text.size() != 10 || !d.isValid()) return std::nullopt;
    return d;
}

// The result is used as a chip value in the frequency row, where "none" stands for no unit. The
// length is passed along, so the code's text needs no terminating zero.
QString unitCode(std::optional<HabitFrequencyUnit> unit) {
    return unit ? QString::fromLatin1(code(*unit).data(), int(code(*unit).size())) : QStringLiteral("none");
}

// Enter in a line edit submits the form.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                onEnter_();
                // Consumes the key. A line edit lets Enter through to its dialog, and QDialog
                // would then press its default button on top of the submit.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onEnter_;
};

} // namespace

// One table for three users: setFrequencyUnit() and stepTimes() clamp to it and sync() disables
// the plus button at it, so button and value cannot disagree.
int HabitQuickDialog::timesLimit(HabitFrequencyUnit unit) {
    switch (unit) {
    case HabitFrequencyUnit::day: return 24;
    case HabitFrequencyUnit::week: return 7;
    case HabitFrequencyUnit::month: return 31;
    }
    return 24;
}

HabitQuickDialog::HabitQuickDialog(QWidget* context, ProviderContainer& container)
    : LedgerDialog(context, QStringLiteral("habit-quick-dialog"), L10nScope::of(context).habitQuickTitle(),
                   L10nScope::of(context).habitQuickSubtitle(), 480),
      container_(container) {
    const AppLocalizations& l = L10nScope::of(context);
    // Set before the rows are built, because the start date chip takes it as its first label.
    startDate_ = QString::fromStdString(container.read(todayProvider));
    buildNameFields(l);
    buildScheduleChips(l);
    buildIntervalRow(l);
    buildWeekdayRow(l);
    buildFrequencyRows(l);
    buildStartDateRow(l);
    buildMinimumRows(l);
    buildActions(l);
    // Touches widgets from all the rows, so it has to follow the last build function. The build
    // order above is also the order of the rows on the card.
    sync();
    name_->setFocus();
}

void HabitQuickDialog::buildNameFields(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    // One filter serves both text fields; the dialog is its parent and deletes it.
    auto* enter = new EnterFilter(this, [this] { submit(); });

    name_ = new QLineEdit(form);
    name_->setObjectName(QStringLiteral("habit-dialog-name"));
    applyFieldDecoration(name_, l.habitQuickNameHint());
    name_->installEventFilter(enter);
    description_ = new QLineEdit(form);
    description_->setObjectName(QStringLiteral("habit-dialog-description"));
    applyFieldDecoration(description_, l.habitQuickNoteHint());
    description_->installEventFilter(enter);
    column->addWidget(name_);
    column->addWidget(description_);
}

void HabitQuickDialog::buildScheduleChips(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    column->addWidget(sectionLabel(l.habitQuickSchedule(), form));
    const QStringList kinds{"daily", "every-days", "every-weeks", "weekdays"};
    schedule_ = new ChipRow({{kinds[0], l.habitQuickDaily()},
                             {kinds[1], l.habitQuickEveryDays()},
                             {kinds[2], l.habitQuickEveryWeeks()},
                             {kinds[3], l.habitQuickWeekdays()}},
                            {kinds[0]}, false,
                            [this](const QSet<QString>& picked) {
                                // Single choice. An empty pick matches none of the branches, so
                                // the kind stays as it was.
                                const QString v = picked.isEmpty() ? QString() : *picked.begin();
                                if (v == "every-days") selectKind(ScheduleKind::everyNDays);
                                else if (v == "every-weeks") selectKind(ScheduleKind::everyNWeeks);
                                else if (v == "weekdays") selectKind(ScheduleKind::weekdays);
                                else if (v == "daily") selectKind(ScheduleKind::daily);
                            },
                            form);
    schedule_->setObjectName(QStringLiteral("habit-dialog-schedule"));
    renameChips(schedule_, QStringLiteral("habit-dialog-schedule-"), kinds, kinds);
    column->addWidget(schedule_);
}

// Shared by the "every N days" and "every N weeks" kinds. The number, the unit word and the lower
// limit depend on the kind and are filled in by sync().
void HabitQuickDialog::buildIntervalRow(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    intervalRow_ = new QWidget(form);
    auto* ir = new QHBoxLayout(intervalRow_);
    ir->setContentsMargins(0, 0, 0, 0);
    ir->addWidget(new QLabel(l.habitQuickEvery(), intervalRow_));
    intervalMinus_ = stepButton(QStringLiteral("habit-dialog-interval-minus"), QStringLiteral("−"), intervalRow_);
    intervalValue_ = new QLabel(intervalRow_);
    intervalValue_->setObjectName(QStringLiteral("habit-dialog-interval"));
    intervalPlus_ = stepButton(QStringLiteral("habit-dialog-interval-plus"), QStringLiteral("＋"), intervalRow_);
    intervalUnit_ = new QLabel(intervalRow_);
    ir->addWidget(intervalMinus_);
    ir->addWidget(intervalValue_);
    ir->addWidget(intervalPlus_);
    ir->addWidget(intervalUnit_);
    ir->addStretch();
    connect(intervalMinus_, &QPushButton::clicked, this, [this] { stepInterval(-1); });
    connect(intervalPlus_, &QPushButton::clicked, this, [this] { stepInterval(1); });
    column->addWidget(intervalRow_);
}

void HabitQuickDialog::buildWeekdayRow(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    weekdayRow_ = new QWidget(form);
    auto* wr = new QVBoxLayout(weekdayRow_);
    wr->setContentsMargins(0, 0, 0, 0);
    wr->addWidget(sectionLabel(l.habitQuickWeekday(), weekdayRow_));
    std::vector<ChipOption> days;
    QStringList dayValues;
    // Monday is 1 and Sunday 7, the numbering of QDate::dayOfWeek(), which selectKind() uses to
    // preselect a day.
    for (int d = 1; d <= 7; ++d) {
        days.push_back({QString::number(d), weekdayNameOf(l, d)});
        dayValues << QString::number(d);
    }
    // The true allows several chips at once, unlike the schedule and frequency rows. Taking off
    // the last day is accepted here and refused in submit().
    weekdayChips_ = new ChipRow(days, {}, true,
                                [this](const QSet<QString>& picked) {
                                    std::set<int> next;
                                    // The picked values come in no fixed order; the std::set sorts
                                    // them, and resolveSchedule() relies on that for its list.
                                    for (const QString& v : picked) next.insert(v.toInt());
                                    weekdays_ = next;
                                    sync();
                                },
                                weekdayRow_);
    weekdayChips_->setObjectName(QStringLiteral("habit-dialog-weekdays"));
    renameChips(weekdayChips_, QStringLiteral("habit-dialog-weekday-"), dayValues, dayValues);
    wr->addWidget(weekdayChips_);
    column->addWidget(weekdayRow_);
}

void HabitQuickDialog::buildFrequencyRows(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    column->addWidget(sectionLabel(l.habitFrequency(), form));
    const QStringList units{"none", "day", "week", "month"};
    frequency_ = new ChipRow({{units[0], l.habitUnitNone()},
                              {units[1], l.habitUnitDay()},
                              {units[2], l.habitUnitWeek()},
                              {units[3], l.habitUnitMonth()}},
                             {units[0]}, false,
                             [this](const QSet<QString>& picked) {
                                 const QString v = picked.isEmpty() ? QString() : *picked.begin();
                                 // An empty pick is not the same as "none": it leaves the unit
                                 // alone, while "none" is a chip of its own.
                                 if (v.isEmpty()) return;
                                 // The view points into a temporary string, which lives until the
                                 // end of this full expression and so covers the call.
                                 setFrequencyUnit(fromCode<HabitFrequencyUnit>(
                                     std::optional<std::string_view>(v.toStdString())));
                             },
                             form);
    renameChips(frequency_, QStringLiteral("habit-dialog-frequency-"), units, units);
    column->addWidget(frequency_);
    // Visible only while a unit is chosen, since the upper limit and the word after the number
    // both come from the unit.
    timesRow_ = new QWidget(form);
    auto* tr = new QHBoxLayout(timesRow_);
    tr->setContentsMargins(0, 0, 0, 0);
    timesMinus_ = stepButton(QStringLiteral("habit-dialog-frequency-times-minus"), QStringLiteral("−"), timesRow_);
    timesValue_ = new QLabel(timesRow_);
    timesValue_->setObjectName(QStringLiteral("habit-dialog-frequency-times"));
    timesPlus_ = stepButton(QStringLiteral("habit-dialog-frequency-times-plus"), QStringLiteral("＋"), timesRow_);
    timesUnit_ = new QLabel(timesRow_);
    tr->addWidget(timesMinus_);
    tr->addWidget(timesValue_);
    tr->addWidget(timesPlus_);
    tr->addWidget(timesUnit_);
    tr->addStretch();
    connect(timesMinus_, &QPushButton::clicked, this, [this] { stepTimes(-1); });
    connect(timesPlus_, &QPushButton::clicked, this, [this] { stepTimes(1); });
    column->addWidget(timesRow_);
}

void HabitQuickDialog::buildStartDateRow(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    column->addWidget(sectionLabel(l.habitQuickStartDate(), form));
    startChip_ = new ChipButton({QStringLiteral("start"), startDate_}, form);
    startChip_->setObjectName(QStringLiteral("habit-dialog-start-date"));
    connect(startChip_, &ChipButton::tapped, this, [this] { pickStartDate(); });
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(startChip_);
    startRow->addStretch();
    column->addLayout(startRow);
}

void HabitQuickDialog::buildMinimumRows(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    minimumBox_ = new QCheckBox(l.habitQuickMinimum(), form);
    minimumBox_->setObjectName(QStringLiteral("habit-dialog-target-count-toggle"));
    // The checkbox is the state itself, so sync() merely shows or hides the row. minimum_ keeps
    // its number while the box is off, and submit() then leaves it out.
    connect(minimumBox_, &QCheckBox::toggled, this, [this] { sync(); });
    column->addWidget(minimumBox_);
    minimumRow_ = new QWidget(form);
    auto* mr = new QHBoxLayout(minimumRow_);
    mr->setContentsMargins(0, 0, 0, 0);
    minimumMinus_ = stepButton(QStringLiteral("habit-dialog-target-count-minus"), QStringLiteral("−"), minimumRow_);
    minimumValue_ = new QLabel(minimumRow_);
    minimumValue_->setObjectName(QStringLiteral("habit-dialog-target-count"));
    minimumPlus_ = stepButton(QStringLiteral("habit-dialog-target-count-plus"), QStringLiteral("＋"), minimumRow_);
    mr->addWidget(minimumMinus_);
    mr->addWidget(minimumValue_);
    mr->addWidget(minimumPlus_);
    mr->addWidget(new QLabel(l.habitQuickTimes(), minimumRow_));
    mr->addStretch();
    connect(minimumMinus_, &QPushButton::clicked, this, [this] { stepMinimum(-1); });
    connect(minimumPlus_, &QPushButton::clicked, this, [this] { stepMinimum(1); });
    column->addWidget(minimumRow_);
}

void HabitQuickDialog::buildActions(const AppLocalizations& l) {
    QWidget* form = card();
    auto* column = cardLayout();
    error_ = new DialogError(form);
    column->addWidget(error_);
    cancel_ = new DialogButton(QString(), l.habitCancel(), DialogButton::Look::text, form);
    save_ = new DialogButton(QString(), l.habitSave(), DialogButton::Look::filled, form);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save_, &QAbstractButton::clicked, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
}

// Writes the members to the widgets and changes no member, so it can be called after any change,
// in any order. It also applies the lock: while busy_ is set, the inputs and both action buttons
// are disabled.
void HabitQuickDialog::sync() {
    const AppLocalizations& l = L10nScope::of(this);
    const bool enabled = !busy_;
    schedule_->setSelected({QString::fromLatin1(kindKey(kind_))});
    const bool interval = kind_ == ScheduleKind::everyNDays || kind_ == ScheduleKind::everyNWeeks;
    intervalRow_->setVisible(interval);
    intervalValue_->setText(QString::number(interval_));
    intervalUnit_->setText(kind_ == ScheduleKind::everyNWeeks ? l.habitQuickWeeks() : l.habitQuickDays());
    // The limits here repeat those in stepInterval() and have to match them. The floor is 2 for
    // days, as every single day is already the daily kind, and 1 for weeks.
    intervalMinus_->setEnabled(enabled && interval_ > (kind_ == ScheduleKind::everyNDays ? 2 : 1));
    intervalPlus_->setEnabled(enabled && interval_ < 7);
    weekdayRow_->setVisible(kind_ == ScheduleKind::everyNWeeks || kind_ == ScheduleKind::weekdays);
    QSet<QString> picked;
    for (int d : weekdays_) picked.insert(QString::number(d));
    weekdayChips_->setSelected(picked);
    frequency_->setSelected({unitCode(unit_)});
    timesRow_->setVisible(unit_.has_value());
    timesValue_->setText(QString::number(times_));
    // Without a unit there is no limit to compare with; the row is hidden then, so its buttons may
    // keep their last state.
    if (unit_) {
        // Reuses the label of the chosen chip, so the word after the number is the same as on the
        // chip.
        timesUnit_->setText(frequency_->chip(unitCode(unit_)) ? frequency_->chip(unitCode(unit_))->option().label
                                                                : QString());
        timesMinus_->setEnabled(enabled && times_ > 1);
        timesPlus_->setEnabled(enabled && times_ < timesLimit(*unit_));
    }
    startChip_->setLabel(startDate_);
    minimumRow_->setVisible(minimumBox_->isChecked());
    minimumValue_->setText(QString::number(minimum_));
    // The same range, 1 to 20, as the clamp in stepMinimum().
    minimumMinus_->setEnabled(enabled && minimum_ > 1);
    minimumPlus_->setEnabled(enabled && minimum_ < 20);
    // The step buttons are not in this list because they depend on their range as well and were
    // set above.
    for (QWidget* w : std::initializer_list<QWidget*>{name_, description_, schedule_, weekdayChips_, frequency_,
                                                      startChip_, minimumBox_, cancel_, save_})
        w->setEnabled(enabled);
}

void HabitQuickDialog::selectKind(ScheduleKind kind) {
    kind_ = kind;
    // An interval of 1 is allowed for weeks but not for days, so going from "every 1 week" to
    // "every N days" lifts it to 2.
    if (kind == ScheduleKind::everyNDays && interval_ < 2) interval_ = 2;
    // Gives the weekday kinds a starting choice so that the form can be saved at once. Days picked
    // earlier are kept, even when another kind was chosen in between.
    if ((kind == ScheduleKind::everyNWeeks || kind == ScheduleKind::weekdays) && weekdays_.empty()) {
        auto start = parseIso(startDate_);
        // A start date on a Wednesday preselects 3; if the date cannot be read, Monday is taken.
        weekdays_.insert(start ? start->dayOfWeek() : 1);
    }
    sync();
}

void HabitQuickDialog::setFrequencyUnit(std::optional<HabitFrequencyUnit> unit) {
    unit_ = unit;
    // Only ever lowers the number: 20 times a day becomes 7 on changing to week, and stays 7 on
    // changing back to day.
    if (unit_ && times_ > timesLimit(*unit_)) times_ = timesLimit(*unit_);
    sync();
}

void HabitQuickDialog::stepInterval(int delta) {
    const int low = kind_ == ScheduleKind::everyNDays ? 2 : 1;
    // The clamp keeps the range for calls that do not come from the buttons, which sync() disables
    // at the ends.
    interval_ = std::clamp(interval_ + delta, low, 7);
    sync();
}

void HabitQuickDialog::stepTimes(int delta) {
    // Without a unit there is no upper limit to clamp to, so the step is ignored.
    if (!unit_) return;
    times_ = std::clamp(times_ + delta, 1, timesLimit(*unit_));
    sync();
}

void HabitQuickDialog::stepMinimum(int delta) {
    minimum_ = std::clamp(minimum_ + delta, 1, 20);
    sync();
}

void HabitQuickDialog::toggleWeekday(int isoWeekday) {
    // erase() returns how many entries it removed; 0 means the day was not picked, so it is added.
    // The set may end up empty, which submit() checks.
    if (!weekdays_.erase(isoWeekday)) weekdays_.insert(isoWeekday);
    sync();
}

// Changes the date alone. A weekday that selectKind() preselected from the old date stays picked.
void HabitQuickDialog::pickStartDate() {
    if (busy_ || closed_) return;
    QPointer<HabitQuickDialog> self(this);
    auto dialogs = container_.read(dialogsProvider);
    // The picker opens on the chosen date, or on the system's current day if the text cannot be
    // read.
    const QDate initial = parseIso(startDate_).value_or(QDate::currentDate());
    auto picked = dialogs->calendarDate(this, initial, L10nScope::of(this).habitQuickStartDate());
    // The dialog can be closed or destroyed while the picker is open; a cancelled picker keeps the
    // old date.
    if (!self || closed_ || !picked) return;
    startDate_ = picked->toString(QStringLiteral("yyyy-MM-dd"));
    sync();
}

// Turns the kind into the three stored fields. Every 2 weeks on Monday and Wednesday gives
// "weekly_n", "1,3" and 2. Every 3 days gives "daily" with 3, so the number that ends up in
// weeklyN counts days for that type and weeks for "weekly_n". For the daily kinds the picked
// weekdays are dropped, although they stay in weekdays_.
HabitQuickDialog::Schedule HabitQuickDialog::resolveSchedule() const {
    QStringList csv;
    for (int d : weekdays_) csv << QString::number(d);
    const std::string list = csv.join(QLatin1Char(',')).toStdString();
    switch (kind_) {
    case ScheduleKind::daily: return {"daily", "", std::nullopt};
    case ScheduleKind::everyNDays: return {"daily", "", interval_};
    case ScheduleKind::everyNWeeks: return {"weekly_n", list, interval_};
    case ScheduleKind::weekdays: return {"weekdays", list, std::nullopt};
    }
    return {"daily", "", std::nullopt};
}

void HabitQuickDialog::submit() {
    // Enter can be pressed again while a save is running or after it has finished; without this
    // check a second habit could be created.
    if (busy_ || closed_) return;
    const AppLocalizations& l = L10nScope::of(this);
    // Trimmed first, so a name of spaces alone counts as missing.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        error_->setError(l.habitQuickNameRequired());
        return;
    }
    // Checked just for the two kinds that show the weekday row; the others save no weekdays.
    if ((kind_ == ScheduleKind::everyNWeeks || kind_ == ScheduleKind::weekdays) && weekdays_.empty()) {
        error_->setError(l.habitQuickPickWeekday());
        return;
    }
    // Set before the write, and sync() then disables the form. It goes back to false only when the
    // creation fails, so after a success the form stays locked.
    busy_ = true;
    error_->setError({});
    sync();
    QPointer<HabitQuickDialog> self(this);
    // Taken now because the warning is shown after the dialog has closed, when the dialog may no
    // longer be there to ask for its parent.
    QPointer<QWidget> page(parentWidget());
    const std::string today = container_.read(todayProvider);
    const Schedule schedule = resolveSchedule();
    HabitOptions options;
    options.description = description_->text().trimmed().toStdString();
    // With the box off, the type and the target keep the defaults of HabitOptions.
    if (minimumBox_->isChecked()) {
        options.type = "count";
        options.targetCount = double(minimum_);
        // Stored with the habit as this fixed text, whatever language the app runs in.
        options.targetUnit = "次";
    }
    options.scheduleType = schedule.scheduleType;
    options.weeklyN = schedule.weeklyN;
    options.weekdays = schedule.weekdays;
    options.frequencyUnit = unit_;
    // The number is passed on only together with a unit; times_ has a value even when its row is
    // hidden.
    if (unit_) options.frequencyTimes = times_;

    auto repos = container_.read(repositoriesProvider);
    std::string id;
    // On failure the message goes to the form's own error line and id is not used. On success id
    // names the new habit for the planning step below.
    const bool created = runShownIn(
        this, QStringLiteral("habit-quick-dialog"), dialogErrorWording,
        [this](const QString& message) { error_->setError(message); },
        [&] { id = repos->habit.create(name.toStdString(), startDate_.toStdString(), options); });
    if (!created) {
        if (!self) return;
        // Unlocks the form with its input intact, so the user can correct it and save again.
        busy_ = false;
        sync();
        return;
    }
    // Saved: the dialog closes whatever fails from here, so the habit is never created a second
    // time; a failure is told on the page.
    QStringList warnings;
    // If one of these calls throws, the ones after it are skipped, but the planning step below
    // still runs because it is caught on its own. Both can fail, giving two warnings.
    if (const std::exception_ptr failure = caught([&] {
            container_.invalidate(habitsForTodayProvider);
            container_.invalidate(habitCheckinsProvider);
            container_.invalidate(calendarMonthProvider);
            container_.invalidate(activeHabitsProvider);
        })) {
        warnings << errorMessage(failure);
        printFailure(QStringLiteral("habit-quick-dialog"), warnings.back());
    }
    // Uses the day read before the creation, so a save that runs past midnight still plans from
    // the day on which it began.
    if (const std::exception_ptr failure = caught([&] { repos->habit.materializeUpcoming(today, id); })) {
        warnings << l.habitQuickPlanWarning() + errorMessage(failure);
        printFailure(QStringLiteral("habit-quick-dialog"), warnings.back());
    }
    const QString warning = warnings.join(QLatin1Char('\n'));
    if (!self) return;
    // Set before accept(), so that a submit or a date picker that returns late finds the dialog
    // finished and does nothing.
    closed_ = true;
    accept();
    // Both warnings go into one message, one per line. Without a parent page there is nowhere to
    // show it, and just the printed failures remain.
    if (!warning.isEmpty() && page) OverlayHost::of(page).showMessage(QStringLiteral("habit-quick-dialog"), warning);
}

} // namespace zp
