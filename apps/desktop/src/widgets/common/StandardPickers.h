#pragma once

#include "apps/desktop/src/widgets/common/ScrimDialog.h"

#include <QDate>
#include <QTime>

class QCalendarWidget;
class QTimeEdit;

namespace zp {

// The standard calendar for 2000-01-01 .. 2100-01-01; the initial date is kept within it.
class CalendarDateDialog : public ScrimDialog {
    Q_OBJECT
public:
    static const QDate first;
    static const QDate last;
    CalendarDateDialog(QWidget* context, const QDate& initial, const QString& title);
    QCalendarWidget* calendar() const { return calendar_; }
    QDate date() const;

private:
    QCalendarWidget* calendar_;
};

// A 24-hour time with a help text.
class TimeOfDayDialog : public ScrimDialog {
    Q_OBJECT
public:
    TimeOfDayDialog(QWidget* context, const QTime& initial, const QString& helpText);
    QTimeEdit* editor() const { return editor_; }
    QTime time() const;

private:
    QTimeEdit* editor_;
};

} // namespace zp
