#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"

#include <QString>

namespace zp {

// What the date picker sheet shows and answers; the sheet only draws it and feeds it keys.
class DatePickerState {
public:
    DatePickerState(const QString& initialDate, bool allowNoDeadline);

    const QString& selected() const { return selected_; }
    const QString& month() const { return month_; }
    // The highlighted quick choice ("today", "yesterday", "before", "tomorrow", "week", "none"),
    // empty when none is.
    const QString& quick() const { return quick_; }
    bool noDeadline() const { return noDeadline_; }
    bool allowsNoDeadline() const { return allowNoDeadline_; }

    void selectDate(const QString& date);
    // Arrow keys: within the shown month, clamped to its first and last day.
    void moveSelection(int days);
    // Keeps the selected date; a taken "No deadline" stays taken and highlighted, so OK still
    // answers what the sheet shows; any other quick choice loses its highlight.
    void shiftMonth(int months);
    void chooseQuick(const QString& value, const QString& today);
    // What OK and Enter close with.
    DatePick commit() const;

    // "YYYY-MM" moved by whole months across year ends.
    static QString shiftedMonth(const QString& month, int months);
    // The last day of "YYYY-MM" as a date; the month text alone when it is not a month.
    static QString monthLastDay(const QString& month);
    // The Sunday on or after the date; an unparsable date comes back unchanged.
    static QString weekEnd(const QString& date);

private:
    QString selected_, month_, quick_;
    bool noDeadline_ = false;
    bool allowNoDeadline_;
};

} // namespace zp
