/*
 * Builds dialogs that ask for a date, a time or a project on the card of a ScrimDialog.
 * Constructors add widgets to the card's layout from top to bottom, so the order of the calls is
 * the order on screen. An answer ends in accept(), whether it comes from the OK button, a key or a
 * project button, and the caller then reads it through date(), time() or chosen(). The date and
 * time live in the child editors, so they must be read while the dialog still exists.
 */
#include "apps/desktop/src/foundation/controls/StandardPickers.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

// Appends to the end of the card's layout, so call it after the dialog's own content is in place.
// The prefix names the buttons: "calendar-date" gives "calendar-date-cancel" and
// "calendar-date-ok".
void addAnswerButtons(ScrimDialog* dialog, const QString& prefix) {
    const AppLocalizations& l10n = l10nOf(dialog);
    auto* row = new QHBoxLayout;
    auto* cancel = new DialogButton(prefix + QStringLiteral("-cancel"), l10n.controlsCancel(), DialogButton::Look::text,
                                    dialog->card());
    auto* ok = new DialogButton(prefix + QStringLiteral("-ok"), l10n.controlsOk(), DialogButton::Look::filled,
                                dialog->card());
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    // The stretch comes first and takes up the spare width, which pushes both buttons to the end
    // of the row.
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    dialog->cardLayout()->addLayout(row);
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(sansFamilies(), 14, QFont::Medium));
    label->setWordWrap(true);
    return label;
}

} // namespace

void prepareCalendar(QCalendarWidget* calendar, const QDate& first, const QDate& last, const QDate& selected) {
    // The locale goes in before the first weekday, because a locale change resets that day to the
    // locale's own, Sunday for the United States.
    calendar->setLocale(l10nOf(calendar).isEnglish() ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                      : QLocale(QLocale::Chinese, QLocale::China));
    calendar->setDateRange(first, last);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Starts from the existing Saturday format and changes just the text colour, then gives both
    // weekend days the result. The colour is read once, when this runs.
    QTextCharFormat weekend = calendar->weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(ThemeTokens::of(calendar).accentInk);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // Needs first <= last, as std::clamp requires. With the range 2000-01-01 to 2100-01-01, a
    // selection of 1999-05-01 becomes 2000-01-01.
    calendar->setSelectedDate(std::clamp(selected, first, last));
}

const QDate CalendarDateDialog::first{2000, 1, 1};
const QDate CalendarDateDialog::last{2100, 1, 1};

CalendarDateDialog::CalendarDateDialog(QWidget* context, const QDate& initial, const QString& title)
    : ScrimDialog(context), calendar_(new QCalendarWidget(card())) {
    setObjectName(QStringLiteral("calendar-date-dialog"));
    calendar_->setObjectName(QStringLiteral("calendar-date-calendar"));
    // An invalid date sorts before the valid ones, so the clamp would turn it into 2000-01-01;
    // today stands in for it instead.
    prepareCalendar(calendar_, first, last, initial.isValid() ? initial : QDate::currentDate());
    if (!title.isEmpty()) cardLayout()->addWidget(heading(title, card()));
    cardLayout()->addWidget(calendar_);
    // Enter or a double-click on a day answers at once, without the OK button.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    addAnswerButtons(this, QStringLiteral("calendar-date"));
    calendar_->setFocus();
}

// Returns the calendar's selection even after a cancel, so check the dialog's result before using
// it.
QDate CalendarDateDialog::date() const { return calendar_->selectedDate(); }

TimeOfDayDialog::TimeOfDayDialog(QWidget* context, const QTime& initial, const QString& helpText)
    : ScrimDialog(context), editor_(new QTimeEdit(card())) {
    setObjectName(QStringLiteral("time-of-day-dialog"));
    editor_->setObjectName(QStringLiteral("time-of-day-edit"));
    editor_->setDisplayFormat(QStringLiteral("HH:mm"));
    // Midnight is a valid QTime and stays 00:00; a null or invalid one starts at 09:00.
    editor_->setTime(initial.isValid() ? initial : QTime(9, 0));
    editor_->setFont(monoFont(18));
    auto* help = heading(helpText, card());
    help->setObjectName(QStringLiteral("time-of-day-help"));
    cardLayout()->addWidget(help);
    cardLayout()->addWidget(editor_);
    addAnswerButtons(this, QStringLiteral("time-of-day"));
    editor_->setFocus();
    // The spin box lets Enter through unhandled, and the answer buttons are not push buttons a
    // dialog presses by default.
    editor_->installEventFilter(this);
}

// Activates the window before focusing the editor, since typed keys go to the active window.
// Selecting the hour section lets the first digit replace the old hour.
void TimeOfDayDialog::showEvent(QShowEvent* event) {
    ScrimDialog::showEvent(event);
    activateWindow();
    editor_->setFocus(Qt::OtherFocusReason);
    // Typed digits go into the hour first and then the minute, as in the other time fields.
    editor_->setCurrentSection(QDateTimeEdit::HourSection);
    editor_->setSelectedSection(QDateTimeEdit::HourSection);
}

// Handles both the main Return key and the keypad's Enter, but just while the editor has the
// focus. interpretText() commits what has been typed before accept(), so that time() reads the
// finished value. Returning true ends the key press here, and other events go on to the base
// class's filter.
bool TimeOfDayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editor_->interpretText();
            accept();
            return true;
        }
    }
    return ScrimDialog::eventFilter(watched, event);
}

QTime TimeOfDayDialog::time() const { return editor_->time(); }

// Has no answer row: clicking a project is the answer, and closing the dialog any other way leaves
// chosen_ empty. An empty list shows the heading alone.
ProjectPickDialog::ProjectPickDialog(QWidget* context, const std::vector<ProjectChoice>& projects)
    : ScrimDialog(context) {
    setObjectName(QStringLiteral("pick-project-dialog"));
    cardLayout()->addWidget(heading(l10nOf(this).reviewPickProjectTitle(), card()));
    for (const ProjectChoice& project : projects) {
        auto* option = new DialogButton(QStringLiteral("pick-project-") + project.id, project.name,
                                        DialogButton::Look::text, card());
        // The id is copied into the handler, which outlives the caller's list. chosen_ is set
        // before accept(), so code that reacts to the dialog closing can already read it.
        connect(option, &QAbstractButton::clicked, this, [this, id = project.id] {
            chosen_ = id;
            accept();
        });
        cardLayout()->addWidget(option, 0, Qt::AlignLeft);
    }
}

} // namespace zp
