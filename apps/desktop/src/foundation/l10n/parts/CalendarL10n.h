/*
 * Declares the calendar texts that need arguments: two cell labels and the month title, each with
 * a Chinese and an English form. The cell's state label extends the plain one, since it includes
 * the closed count when the day has records to report.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The list is empty because the texts of this part take arguments and are written out as methods.
#define ZP_CALENDAR_L10N_TEXTS(X)

// Screen-reader labels of calendar cells and the month title.
class CalendarL10n {
public:
    virtual ~CalendarL10n() = default;
    // closed: how many of the day's four channels (plan, backfill, review, mood) are present.
    virtual QString calendarCellSemantics(const QString& dayLabel, int closed) const = 0;
    // The flags are weighed in the order outsideMonth, isFuture, hasRecords; closed matters only
    // for a recorded day of the shown month that is not in the future.
    virtual QString calendarCellStateSemantics(const QString& dayLabel, int closed, bool isFuture, bool hasRecords,
                                               bool outsideMonth) const = 0;
    // monthKey: "YYYY-MM".
    virtual QString calendarMonthLabel(const QString& monthKey) const = 0;
};

class CalendarZhL10n : public virtual CalendarL10n {
public:
    QString calendarCellSemantics(const QString& dayLabel, int closed) const override;
    QString calendarCellStateSemantics(const QString& dayLabel, int closed, bool isFuture, bool hasRecords,
                                       bool outsideMonth) const override;
    QString calendarMonthLabel(const QString& monthKey) const override;
};

class CalendarEnL10n : public virtual CalendarL10n {
public:
    QString calendarCellSemantics(const QString& dayLabel, int closed) const override;
    QString calendarCellStateSemantics(const QString& dayLabel, int closed, bool isFuture, bool hasRecords,
                                       bool outsideMonth) const override;
    // Turns 2025-03 into "Mar 2025"; a key that does not parse comes back unchanged.
    QString calendarMonthLabel(const QString& monthKey) const override;
};

} // namespace zp
