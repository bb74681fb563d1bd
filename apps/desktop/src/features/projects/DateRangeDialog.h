#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"

class QCalendarWidget;

namespace zp {

// Two calendars side by side, the first and the last day; the last never before the first.
class DateRangeDialog : public ScrimDialog {
    Q_OBJECT
public:
    DateRangeDialog(QWidget* context, const DayRange& initial, const QDate& firstDay, const QDate& lastDay);
    QCalendarWidget* firstCalendar() const { return first_; }
    QCalendarWidget* lastCalendar() const { return last_; }
    DayRange range() const;

private:
    QCalendarWidget* first_;
    QCalendarWidget* last_;
};

} // namespace zp
