/*
 * Builds the form that creates or edits one recurring rule and writes it through the recurring
 * repository. The constructor loads the members from the rule, or from defaults and the selected
 * day. Edits to weekdays, dates, time and reminders change the members, and sync() pushes these
 * back into the widgets. Title, duration and note live only in their line edits until submit()
 * reads them. submit() validates, may stop once to show its adjustments as a notice, then saves,
 * invalidates the recurring providers and closes. busy_ blocks edits during a save, and closed_
 * blocks another submit after success.
 */
#include "apps/desktop/src/features/recurring/RecurringTaskDialog.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/ScopedFailureNotice.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"
#include "apps/desktop/src/features/recurring/RecurringText.h"
#include "core_data/stores/SlotModel.h"
#include "core_domain/Dates.h"
#include "core_domain/RecurringRules.h"
#include "core_domain/WeekdayMask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// A field without a date shows only its prompt, so it takes the faint colour that a disabled field
// also has; a chosen date is drawn in full ink.
QString dateFieldStyle(const ThemeTokens& t, bool set) {
    return QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 4px;"
                          " padding: 6px 10px; text-align: left; color: %3; }"
                          "QPushButton:disabled { color: %4; }")
        .arg(t.sunken.name(QColor::HexArgb), t.lineStrong.name(QColor::HexArgb),
             (set ? t.ink : t.faint).name(QColor::HexArgb), t.faint.name(QColor::HexArgb));
}

// Keeps a missing value apart from an empty one: nullopt stays nullopt, while a stored empty
// string becomes a QString that counts as set.
std::optional<QString> textOf(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    return QString::fromStdString(*value);
}

} // namespace

// The base class is initialised first and only tests whether a rule was given. After that the
// parameter has been moved into existing_, so the body must read existing_.
RecurringTaskDialog::RecurringTaskDialog(QWidget* context, ProviderContainer& container,
                                         std::optional<RecurringTaskData> existing)
    : LedgerDialog(context, QStringLiteral("recurring-task-dialog"),
                   existing ? L10nScope::of(context).recurringEditTitle() : L10nScope::of(context).recurringNewTitle(),
                   existing ? QString() : L10nScope::of(context).recurringSubtitle(), 480),
      container_(container), existing_(std::move(existing)) {
    const AppLocalizations& l = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    const std::string selected = container_.read(selectedDateProvider);
    if (existing_) {
        mask_ = int(existing_->weekdayMask);
        start_ = int(existing_->startMinute);
        startDate_ = textOf(existing_->startDate);
        endDate_ = textOf(existing_->endDate);
        reminderValue_ = {existing_->notifyPc != 0, existing_->notifyMobile != 0};
    } else {
        // A new rule begins with the default mask 31, Monday to Friday, plus the selected day's
        // bit: a Saturday gives 31 | 32 = 63, a Wednesday leaves 31. If the selected date does not
        // parse, the mask stays 31.
        if (auto day = parseIsoDate(selected)) mask_ |= WeekdayMask::bitOf(day->dayOfWeek());
        startDate_ = QString::fromStdString(selected);
    }
    QWidget* form = card();
    auto* column = cardLayout();

    title_ = new QLineEdit(existing_ ? QString::fromStdString(existing_->title) : QString(), form);
    title_->setObjectName(QStringLiteral("recurring-dialog-title"));
    applyFieldDecoration(title_, l.recurringTitleHint());
    connect(title_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(title_);

    auto* weekdayHead = new QHBoxLayout;
    weekdayHead->addWidget(faintFieldLabel(l.recurringWeekdayLabel(), form));
    summary_ = new QLabel(form);
    summary_->setObjectName(QStringLiteral("recurring-dialog-weekday-summary"));
    summary_->setFont(fontOf(sansFamilies(), 11.5));
    weekdayHead->addWidget(summary_, 1);
    column->addLayout(weekdayHead);
    std::vector<ChipOption> days;
    for (int d = 1; d <= 7; ++d) days.push_back({QString::number(d), weekdayNameOf(l, d)});
    // mask_ is the source and the chips follow it. The callback only looks for a day on which the
    // two disagree, so a call with chips that already match the mask changes nothing.
    weekdays_ = new ChipRow(days, {}, true,
                            [this](const QSet<QString>& picked) {
                                // A tap changes one day: the one whose bit differs from the mask.
                                for (int d = 1; d <= 7; ++d)
                                    if (picked.contains(QString::number(d)) != WeekdayMask::includes(mask_, d)) {
                                        toggleWeekday(d);
                                        return;
                                    }
                            },
                            form);
    for (int d = 1; d <= 7; ++d)
        weekdays_->chip(QString::number(d))->setObjectName(QStringLiteral("recurring-dialog-weekday-") + QString::number(d));
    column->addWidget(weekdays_);

    // field and clear are references to the dialog's members and are filled in here. The click
    // handlers capture only this and end, by value, because they run long after the lambda's own
    // locals are gone.
    auto dateField = [&](const QString& key, QPushButton*& field, QToolButton*& clear, bool end) {
        auto* box = new QWidget(form);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        field = new QPushButton(box);
        field->setObjectName(key);
        connect(field, &QPushButton::clicked, this, [this, end] { pickDate(end); });
        clear = new QToolButton(box);
        clear->setObjectName(key + QStringLiteral("-clear"));
        clear->setText(QStringLiteral("×"));
        clear->setAutoRaise(true);
        connect(clear, &QToolButton::clicked, this, [this, end] { clearDate(end); });
        row->addWidget(field, 1);
        row->addWidget(clear);
        return box;
    };
    auto* dates = new QHBoxLayout;
    dates->setSpacing(8);
    dates->addWidget(dateField(QStringLiteral("recurring-dialog-start-date"), startField_, startClear_, false), 1);
    dates->addWidget(dateField(QStringLiteral("recurring-dialog-end-date"), endField_, endClear_, true), 1);
    column->addLayout(dates);

    // An empty optional means that no start time is set. It is kept as such in start_, and
    // submit() refuses to save until there is a minute.
    time_ = new TimeField(start_, [this](std::optional<int> minute) { setStartMinute(minute); }, form);
    time_->setObjectName(QStringLiteral("recurring-dialog-time"));
    column->addWidget(time_);

    duration_ = new QLineEdit(existing_ ? QString::number(existing_->durationMinutes) : QStringLiteral("30"), form);
    duration_->setObjectName(QStringLiteral("recurring-dialog-duration"));
    // This is only a hint to input methods; other characters can still be typed, so
    // parseDurationMinutes() decides at submit time what counts as a duration.
    duration_->setInputMethodHints(Qt::ImhDigitsOnly);
    applyFieldDecoration(duration_, l.recurringDurationHint());
    connect(duration_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(duration_);
    note_ = new QLineEdit(existing_ ? QString::fromStdString(existing_->note) : QString(), form);
    note_->setObjectName(QStringLiteral("recurring-dialog-note"));
    applyFieldDecoration(note_, l.recurringNoteHint());
    connect(note_, &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(note_);

    // Unlike the other edits, a reminder change clears only the error and keeps a pending notice,
    // since reminders have no part in the weekday and start adjustments being confirmed. The
    // callback uses error_ and calls sync(), so it must not run before the widgets below exist.
    reminder_ = new ReminderCheckboxes(reminderValue_, [this](const ReminderSelection& value) {
        reminderValue_ = value;
        error_->setError({});
        sync();
    }, true, form);
    column->addWidget(reminder_);

    error_ = new DialogError(form);
    column->addWidget(error_);
    noticeBox_ = new QLabel(form);
    noticeBox_->setObjectName(QStringLiteral("recurring-dialog-notice"));
    noticeBox_->setWordWrap(true);
    noticeBox_->setFont(fontOf(sansFamilies(), 12));
    noticeBox_->setStyleSheet(QStringLiteral("#recurring-dialog-notice { background: %1; border: 1px solid %2;"
                                             " border-radius: 4px; padding: 8px 10px; color: %3; }")
                                  .arg(t.sunken.name(QColor::HexArgb), t.line.name(QColor::HexArgb),
                                       t.ink.name(QColor::HexArgb)));
    column->addWidget(noticeBox_);

    cancel_ = new DialogButton(QStringLiteral("recurring-dialog-cancel"), l.poolCancel(), DialogButton::Look::text, form);
    save_ = new DialogButton(QStringLiteral("recurring-dialog-save"), l.quickTodoSave(), DialogButton::Look::filled, form);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save_, &QAbstractButton::clicked, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    // The widget pointers have no initial value and sync() touches nearly all of them, so this
    // call has to stay after the last widget is created.
    sync();
    title_->setFocus();
}

// Works in one direction, from the members to the widgets, and has to follow every change to
// mask_, the dates, start_, notice_ or busy_. For title, duration and note it sets only the
// enabled state, so typed text survives each call.
void RecurringTaskDialog::sync() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    summary_->setText(weekdayMaskSummary(l, mask_));
    QSet<QString> picked;
    for (int d : WeekdayMask::weekdaysOf(mask_)) picked.insert(QString::number(d));
    weekdays_->setSelected(picked);
    startField_->setText(startDate_.value_or(l.recurringStartDate()));
    startField_->setStyleSheet(dateFieldStyle(t, startDate_.has_value()));
    startClear_->setVisible(startDate_.has_value());
    endField_->setText(endDate_.value_or(l.recurringEndNone()));
    endField_->setStyleSheet(dateFieldStyle(t, endDate_.has_value()));
    endClear_->setVisible(endDate_.has_value());
    time_->setValue(start_);
    noticeBox_->setText(notice_.value_or(QString()));
    noticeBox_->setVisible(notice_.has_value());
    // While a notice is pending, the button's caption says that the next press confirms the
    // adjusted values. The new text may need another width, hence the geometry update.
    save_->setText(notice_ ? l.recurringConfirmSave() : l.quickTodoSave());
    save_->updateGeometry();
    const bool enabled = !busy_;
    for (QWidget* w : std::initializer_list<QWidget*>{title_, weekdays_, startField_, startClear_, endField_, endClear_,
                                                      time_, duration_, note_, reminder_, cancel_, save_})
        w->setEnabled(enabled);
}

// Dropping notice_ withdraws the pending confirmation: after another edit, submit() has to show
// any new adjustment before it saves. The notice box itself changes only in sync(), which callers
// run next.
void RecurringTaskDialog::clearMessages() {
    error_->setError({});
    notice_.reset();
}

// Flips one bit, so Friday (16) turns 31 into 15 and a second call restores it. The mask may reach
// 0 here; submit() rejects that.
void RecurringTaskDialog::toggleWeekday(int isoWeekday) {
    if (busy_) return;
    mask_ ^= WeekdayMask::bitOf(isoWeekday);
    clearMessages();
    sync();
}

void RecurringTaskDialog::setStartMinute(std::optional<int> minute) {
    if (busy_) return;
    start_ = minute;
    clearMessages();
    sync();
}

// The calendar opens on the field's own date; an unset end date borrows the start date. With
// neither, or with text that does not parse, it opens on today. The result is clamped, so
// 1999-05-01 opens at 2000-01-01.
void RecurringTaskDialog::pickDate(bool end) {
    if (busy_) return;
    const std::optional<QString>& own = end ? endDate_ : startDate_;
    const QString initialText = own ? *own : (end ? startDate_.value_or(QString()) : QString());
    QDate initial = parseIsoDate(initialText.toStdString()).value_or(QDate::currentDate());
    initial = std::clamp(initial, QDate(2000, 1, 1), QDate(2100, 1, 1));
    QPointer<RecurringTaskDialog> self(this);
    const AppLocalizations& l = L10nScope::of(this);
    auto picked = container_.read(dialogsProvider)
                      ->calendarDate(this, initial, end ? l.recurringEndNone() : l.recurringStartDate());
    // The dialog may be gone once the calendar returns, so self is tested before any member is
    // touched. A cancelled pick leaves the date and a pending notice as they were.
    if (!self || !picked) return;
    (end ? endDate_ : startDate_) = QString::fromStdString(isoDate(*picked));
    clearMessages();
    sync();
}

void RecurringTaskDialog::clearDate(bool end) {
    if (busy_) return;
    (end ? endDate_ : startDate_).reset();
    clearMessages();
    sync();
}

void RecurringTaskDialog::submit() {
    if (busy_ || closed_) return;
    const AppLocalizations& l = L10nScope::of(this);
    const QString title = title_->text().trimmed();
    const std::string selected = container_.read(selectedDateProvider);
    const auto selectedDay = parseIsoDate(selected);
    const auto duration = parseDurationMinutes(duration_->text());
    // The chain reports only the first problem, in the order of the tests. Passing it guarantees
    // that start_, duration and selectedDay hold values, which the code below dereferences without
    // asking again.
    std::optional<QString> invalid;
    if (title.isEmpty()) invalid = l.poolTitleRequired();
    else if (mask_ == 0) invalid = l.recurringPickWeekday();
    else if (!start_) invalid = l.recurringStartRequired();
    else if (!duration) invalid = l.recurringDurationInvalid();
    else if (!selectedDay) invalid = l.recurringBadSelectedDay() + QString::fromStdString(selected);
    if (invalid) {
        error_->setError(*invalid);
        return;
    }

    // Adjustments go into local copies, so the form keeps the user's values until a notice
    // explains the change.
    int mask = mask_;
    int start = *start_;
    QStringList notices;
    // Only a new rule is widened, because its occurrence is put into the selected day's plan after
    // the save. A Monday rule (1) made on a Wednesday (4) becomes 5. An edited rule keeps its
    // weekdays as chosen.
    if (!existing_ && !WeekdayMask::includes(mask, selectedDay->dayOfWeek())) {
        mask |= WeekdayMask::bitOf(selectedDay->dayOfWeek());
        notices << l.recurringMergedNotice(weekdayNameOf(l, selectedDay->dayOfWeek()));
    }
    // The day grid starts at the user's first hour; a rule starting earlier would never show.
    const int windowStart = dayWindowOf(container_.read(currentPreferencesProvider)).startMinute();
    // Applies to edits as well. With a window starting at minute 480, a start of 420 becomes 480.
    if (start < windowStart) {
        start = windowStart;
        notices << l.recurringMovedNotice(QString::fromStdString(formatMinuteOfDay(windowStart)));
    }
    // The first press writes the adjusted values into the form and returns without saving. On the
    // next press they normally need no adjustment. If the selected day or window changed
    // meanwhile, the pending notice still lets the save go on, with the newly adjusted local
    // values.
    if (!notices.isEmpty() && !notice_) {
        mask_ = mask;
        start_ = start;
        notice_ = notices.join(QLatin1Char('\n'));
        error_->setError({});
        sync();
        return;
    }

    // Set before the write so that sync() disables the controls and a repeated submit() returns at
    // its first line.
    busy_ = true;
    clearMessages();
    sync();
    RecurringTaskFields fields;
    fields.title = title.toStdString();
    fields.note = note_->text().trimmed().toStdString();
    fields.weekdayMask = mask;
    fields.startMinute = start;
    fields.durationMinutes = *duration;
    if (startDate_) fields.startDate = startDate_->toStdString();
    if (endDate_) fields.endDate = endDate_->toStdString();
    fields.notifyPc = reminderValue_.pc;
    fields.notifyMobile = reminderValue_.mobile;

    QPointer<RecurringTaskDialog> self(this);
    QPointer<QWidget> page(parentWidget());
    auto repos = container_.read(repositoriesProvider);
    const QString tag = QStringLiteral("recurring-task-dialog");
    const bool saved = runShownIn(
        this, tag, dialogErrorWording, [this](const QString& message) { error_->setError(message); }, [&] {
            // Passes on the active flag the rule had when the dialog opened, so editing a disabled
            // rule does not enable it.
            if (existing_) repos->recurring.update(existing_->id, fields, existing_->active != 0);
            else repos->recurring.create(fields);
        });
    if (!saved) {
        if (!self) return;
        // Releases the form with its input intact, so the user can correct it and press save
        // again.
        busy_ = false;
        sync();
        return;
    }
    // The rule exists now; whatever follows, this dialog never creates it a second time.
    QString warning;
    // A failure here becomes a warning instead of a dialog error, since the rule is already stored
    // and staying open would invite a second create.
    if (!existing_) {
        if (const std::exception_ptr failure = caught([&] { repos->recurring.materializeDate(selected); })) {
            warning = l.recurringMaterializeFailedPrefix() + errorMessage(failure);
            printFailure(tag, warning);
        }
    }
    // RecurringTaskSection listens to this provider and rebuilds its rows from it.
    container_.invalidate(activeRecurringTasksProvider);
    container_.invalidate(recurringRulesProvider);
    container_.invalidate(recurringMaterializeProvider);
    if (!self) return;
    // Set before accept(), so a submit() arriving while the dialog closes does nothing.
    closed_ = true;
    accept();
    // The dialog is closed by now, so the warning appears on its parent page, provided that still
    // exists.
    if (!warning.isEmpty() && page) OverlayHost::of(page).showMessage(QStringLiteral("recurring-task-dialog"), warning);
}

} // namespace zp
