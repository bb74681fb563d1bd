/*
 * Declares the wording of the calendar screens for two languages behind one abstract class. Texts
 * without arguments come from the list macro, which the base and both language classes expand; the
 * three texts that take arguments are declared by hand in each class. A fixed text is therefore
 * added in the list, and a text with arguments in all three classes.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// A name added here also needs a row in both the ZH and the EN table. The last entry carries no
// backslash, so appending after it means adding one to that entry first.
#define ZP_CALENDAR_VIEWS_L10N_TEXTS(X) \
    X(calendarTitle)                    \
    X(calendarPrevMonth)                \
    X(calendarNextMonth)                \
    X(calendarTodayButton)              \
    X(calendarTodayTag)                 \
    X(calendarLegendSpine)              \
    X(calendarLegendRecordedOpen)       \
    X(calendarLegendNotRecorded)        \
    X(calendarDayPlanNoTime)            \
    X(calendarDayPlanEmpty)             \
    X(calendarSourceLearning)           \
    X(calendarSourceRecurring)          \
    X(calendarSourceHabit)              \
    X(calendarSourceTodo)               \
    X(calendarSourceProject)            \
    X(calendarSourceIncrement)          \
    X(calendarSourceManual)             \
    X(calendarStatusDone)               \
    X(calendarStatusCancelled)          \
    X(calendarStatusDeferred)           \
    X(festivalPanelNote)                \
    X(festivalSelectAll)                \
    X(festivalSelectNone)               \
    X(festivalNext)                     \
    X(festivalNoneYet)                  \
    X(contactPanelNote)                 \
    X(contactPanelEmpty)                \
    X(contactRemindPc)                  \
    X(contactRemindMobile)              \
    X(contactRemindOff)                 \
    X(contactRemindTimeError)

// The calendar page, its month grid and day plan, and the festival and contact panels.
class CalendarViewsL10n {
public:
    virtual ~CalendarViewsL10n() = default;
    ZP_CALENDAR_VIEWS_L10N_TEXTS(ZP_L10N_DECLARE)
    // The weekday header of the grid; isoWeekday 1 = Monday .. 7 = Sunday.
    virtual QString calendarWeekdayHeader(int isoWeekday) const = 0;
    // The counts are printed as given and in this order; nothing checks that closed, gaps and
    // unrecorded add up to elapsed.
    virtual QString calendarMonthTally(int elapsed, int closed, int gaps, int unrecorded) const = 0;
    // date: "YYYY-MM-DD"; the text itself stands in when it is not a date.
    virtual QString calendarDayPlanTitle(const QString& date) const = 0;
};

// Virtual inheritance lets a class combine this part with others and still hold one
// CalendarViewsL10n base.
class CalendarViewsZhL10n : public virtual CalendarViewsL10n {
public:
    ZP_CALENDAR_VIEWS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString calendarWeekdayHeader(int isoWeekday) const override;
    QString calendarMonthTally(int elapsed, int closed, int gaps, int unrecorded) const override;
    // Shows month and day without the year, as in "3 月 9 日的计划".
    QString calendarDayPlanTitle(const QString& date) const override;
};

class CalendarViewsEnL10n : public virtual CalendarViewsL10n {
public:
    ZP_CALENDAR_VIEWS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString calendarWeekdayHeader(int isoWeekday) const override;
    QString calendarMonthTally(int elapsed, int closed, int gaps, int unrecorded) const override;
    // Shows the short month name and the day, as in "Plan for Mar 9".
    QString calendarDayPlanTitle(const QString& date) const override;
};

} // namespace zp
