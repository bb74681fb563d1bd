/*
 * Builds a modal-style card with two linked calendars and turns the choice into a day range. The
 * constructor cleans up the initial range, fills both calendars, then connects them so that a
 * change in the first moves the lower limit of the second. The calendars hold the only state, and
 * range() reads it from them on demand.
 */
#include "apps/desktop/src/features/projects/DateRangeDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/controls/StandardPickers.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

QCalendarWidget* calendarIn(QWidget* parent, const QString& key, const QDate& firstDay, const QDate& lastDay,
                            const QDate& selected) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setObjectName(key);
    prepareCalendar(calendar, firstDay, lastDay, selected);
    return calendar;
}

} // namespace

DateRangeDialog::DateRangeDialog(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                 const QDate& lastDay)
    : ScrimDialog(context) {
    setObjectName(QStringLiteral("date-range-dialog"));
    // An invalid first day becomes today, an invalid last day becomes the first, and a last day
    // before the first is raised to it: 10 May to 3 May opens as 10 May to 10 May.
    const QDate from = initial.first.isValid() ? initial.first : QDate::currentDate();
    const QDate to = initial.last.isValid() ? std::max(initial.last, from) : from;
    first_ = calendarIn(card(), QStringLiteral("date-range-first"), firstDay, lastDay, from);
    // The start is clamped because it may lie outside the limits; std::clamp needs firstDay not to
    // be after lastDay.
    last_ = calendarIn(card(), QStringLiteral("date-range-last"), std::clamp(from, firstDay, lastDay), lastDay, to);
    // The last day follows the first, so the range can never run backwards.
    connect(first_, &QCalendarWidget::selectionChanged, this, [this, lastDay] {
        const QDate picked = first_->selectedDate();
        // Taken before the limits change, since narrowing them can move the calendar's own
        // selection. With 3 to 8 chosen, picking 12 gives 12 to 12.
        const QDate end = std::max(last_->selectedDate(), picked);
        last_->setDateRange(picked, lastDay);
        last_->setSelectedDate(end);
    });
    auto* calendars = new QHBoxLayout;
    calendars->addWidget(first_);
    calendars->addWidget(last_);
    cardLayout()->addLayout(calendars);

    const AppLocalizations& l10n = l10nOf(this);
    auto* row = new QHBoxLayout;
    auto* cancel = new DialogButton(QStringLiteral("date-range-cancel"), l10n.controlsCancel(), DialogButton::Look::text,
                                    card());
    auto* ok = new DialogButton(QStringLiteral("date-range-ok"), l10n.controlsOk(), DialogButton::Look::filled, card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(ok);
    cardLayout()->addLayout(row);
    first_->setFocus();
}

DayRange DateRangeDialog::range() const { return {first_->selectedDate(), last_->selectedDate()}; }

} // namespace zp
