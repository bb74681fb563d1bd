#include "apps/desktop/src/app/QtDialogs.h"

#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/state/controls/DatePickerSheet.h"
#include "apps/desktop/src/foundation/controls/RunModal.h"
#include "apps/desktop/src/foundation/controls/StandardPickers.h"
#include "apps/desktop/src/features/projects/DateRangeDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<Dialogs>> dialogsProvider{"dialogsProvider", [](Ref& ref) {
    return std::shared_ptr<Dialogs>(std::make_shared<QtDialogs>(ref.container()));
}};

bool QtDialogs::confirm(QWidget* context, const ConfirmRequest& request) {
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(context, request);
    const bool yes = runModal(dialog.data());
    delete dialog.data();
    return yes;
}

DatePick QtDialogs::datePickerSheet(QWidget* context, const QString& initialDate, bool allowNoDeadline) {
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(container_, context, initialDate, allowNoDeadline);
    const bool accepted = runModal(dialog.data());
    const DatePick pick = accepted && dialog ? dialog->pick() : DatePick::cancelled();
    delete dialog.data();
    return pick;
}

std::optional<QDate> QtDialogs::calendarDate(QWidget* context, const QDate& initial, const QString& title) {
    return askModal<QDate>(new CalendarDateDialog(context, initial, title), &CalendarDateDialog::date);
}

std::optional<QTime> QtDialogs::timeOfDay(QWidget* context, const QTime& initial, const QString& helpText) {
    return askModal<QTime>(new TimeOfDayDialog(context, initial, helpText), &TimeOfDayDialog::time);
}

std::optional<DayRange> QtDialogs::dateRange(QWidget* context, const DayRange& initial, const QDate& firstDay,
                                             const QDate& lastDay) {
    return askModal<DayRange>(new DateRangeDialog(context, initial, firstDay, lastDay), &DateRangeDialog::range);
}

} // namespace zp
