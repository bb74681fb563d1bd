/*
 * Holds a date picker's answer as ISO text: a selected date, a shown month, a highlighted quick
 * choice and a no-deadline flag, which commit turns into one DatePick. Picking a date, directly or
 * by quick choice, drops the flag. After construction only shiftMonth changes the shown month, so
 * it can differ from the month of the selected date.
 */
#include "apps/desktop/src/state/controls/DatePickerState.h"

#include "core_domain/Dates.h"

#include <QDate>

namespace zp {

namespace {

// Day 1 exists in each month, so addMonths never has to shorten the day. Text such as "2024-13"
// gives none, and the callers then hand their input back.
std::optional<QDate> firstOfMonth(const QString& month) {
    const QStringList parts = month.split(QLatin1Char('-'));
    if (parts.size() != 2) return std::nullopt;
    bool yOk = false, mOk = false;
    const int y = parts[0].toInt(&yOk), m = parts[1].toInt(&mOk);
    if (!yOk || !mOk || m < 1 || m > 12) return std::nullopt;
    QDate d(y, m, 1);
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString shifted(const QString& date, int days) {
    return QString::fromStdString(shiftIsoDate(date.toStdString(), days));
}

} // namespace

DatePickerState::DatePickerState(const QString& initialDate, bool allowNoDeadline)
    : selected_(initialDate), month_(initialDate.left(7)), allowNoDeadline_(allowNoDeadline) {}

void DatePickerState::selectDate(const QString& date) {
    selected_ = date;
    quick_.clear();
    noDeadline_ = false;
}

void DatePickerState::moveSelection(int days) {
    const QString candidate = shifted(selected_, days);
    // Zero-padded ISO dates sort as text in date order, so string comparison is enough to clamp.
    // With 2024-03 shown, 2024-03-29 plus 7 days is 2024-04-05 and ends on 2024-03-31.
    const QString first = month_ + QStringLiteral("-01");
    const QString last = monthLastDay(month_);
    if (candidate < first) selectDate(first);
    else if (candidate > last) selectDate(last);
    else selectDate(candidate);
}

void DatePickerState::shiftMonth(int months) {
    month_ = shiftedMonth(month_, months);
    if (!noDeadline_) quick_.clear();
}

void DatePickerState::chooseQuick(const QString& value, const QString& today) {
    if (value == QLatin1String("none")) {
        if (!allowNoDeadline_) return;
        // The selected date stays, so moveSelection still has a day to start from.
        quick_ = value;
        noDeadline_ = true;
        return;
    }
    QString date;
    if (value == QLatin1String("today")) date = today;
    else if (value == QLatin1String("yesterday")) date = shifted(today, -1);
    else if (value == QLatin1String("before")) date = shifted(today, -2);
    else if (value == QLatin1String("tomorrow")) date = shifted(today, 1);
    else if (value == QLatin1String("week")) date = weekEnd(today);
    else return;
    selected_ = date;
    quick_ = value;
    noDeadline_ = false;
}

DatePick DatePickerState::commit() const {
    return noDeadline_ ? DatePick::noDeadline() : DatePick::of(selected_);
}

QString DatePickerState::shiftedMonth(const QString& month, int months) {
    const auto first = firstOfMonth(month);
    if (!first) return month;
    const QDate d = first->addMonths(months);
    return QStringLiteral("%1-%2").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0'));
}

QString DatePickerState::monthLastDay(const QString& month) {
    const auto first = firstOfMonth(month);
    if (!first) return month;
    return month + QStringLiteral("-%1").arg(first->daysInMonth(), 2, 10, QLatin1Char('0'));
}

QString DatePickerState::weekEnd(const QString& date) {
    const auto d = parseIsoDate(date.toStdString());
    if (!d) return date;
    // Wednesday is ISO weekday 3, so (7 - 3) % 7 adds 4 days; Sunday is 7 and adds 0.
    return shifted(date, (7 - isoWeekday(*d)) % 7);
}

} // namespace zp
