/*
 * Builds the spoken labels of calendar cells and the month title in Chinese and English. Both
 * languages hand their own words to the shared cellState, which picks the one state to name and,
 * for a recorded day, calls back into the language's calendarCellSemantics for the count. The
 * order of the rules therefore lives in one place, and the languages differ only in words and in
 * how they treat the month key.
 */
#include "apps/desktop/src/foundation/l10n/parts/CalendarL10n.h"

#include <array>

namespace zp {

namespace {

// One language's words for cellState. The initialisers below fill the fields by position, so a
// reordered field would silently swap texts.
struct CellStateWords {
    QString separator, otherMonth, upcoming, notRecorded, openLoops, fullyClosed;
};

// The first rule that applies wins.
QString cellState(const CalendarL10n& l10n, const CellStateWords& w, const QString& label, int closed, bool isFuture,
                  bool hasRecords, bool outsideMonth) {
    // Tested first, so a day of a neighbouring month gets this word even when it lies in the
    // future or has records.
    if (outsideMonth) return label + w.separator + w.otherMonth;
    if (isFuture) return label + w.separator + w.upcoming;
    if (!hasRecords) return label + w.separator + w.notRecorded;
    // With closed at 3 the English result is the label, then ", loops closed 3/4, Recorded, not
    // closed"; at 4 the last words become "Fully closed".
    return l10n.calendarCellSemantics(label, closed) + w.separator + (closed < 4 ? w.openLoops : w.fullyClosed);
}

} // namespace

QString CalendarZhL10n::calendarCellSemantics(const QString& dayLabel, int closed) const {
    return dayLabel + QStringLiteral("，闭环 ") + QString::number(closed) + QStringLiteral("/4");
}

QString CalendarZhL10n::calendarCellStateSemantics(const QString& dayLabel, int closed, bool isFuture,
                                                   bool hasRecords, bool outsideMonth) const {
    // Static, so the six strings are set up on the first call and reused afterwards.
    static const CellStateWords words{QStringLiteral("，"),      QStringLiteral("非本月"),
                                      QStringLiteral("未来"),    QStringLiteral("未记录"),
                                      QStringLiteral("有记录未闭合"), QStringLiteral("完全闭合")};
    return cellState(*this, words, dayLabel, closed, isFuture, hasRecords, outsideMonth);
}

// Chinese screens show the key itself, for example 2025-03.
QString CalendarZhL10n::calendarMonthLabel(const QString& monthKey) const { return monthKey; }

QString CalendarEnL10n::calendarCellSemantics(const QString& dayLabel, int closed) const {
    return dayLabel + QStringLiteral(", loops closed ") + QString::number(closed) + QStringLiteral("/4");
}

QString CalendarEnL10n::calendarCellStateSemantics(const QString& dayLabel, int closed, bool isFuture,
                                                   bool hasRecords, bool outsideMonth) const {
    static const CellStateWords words{QStringLiteral(", "),         QStringLiteral("Other month"),
                                      QStringLiteral("Upcoming"),   QStringLiteral("Not recorded"),
                                      QStringLiteral("Recorded, not closed"), QStringLiteral("Fully closed")};
    return cellState(*this, words, dayLabel, closed, isFuture, hasRecords, outsideMonth);
}

QString CalendarEnL10n::calendarMonthLabel(const QString& monthKey) const {
    static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // 2025-03 gives two parts; 2025-03-01 gives three and is returned unchanged.
    const QStringList parts = monthKey.split(QLatin1Char('-'));
    if (parts.size() != 2) return monthKey;
    bool yearOk = false, monthOk = false;
    const int year = parts[0].toInt(&yearOk);
    const int month = parts[1].toInt(&monthOk);
    // The range check also protects the array index below: 2025-13 comes back as it was passed in.
    if (!yearOk || !monthOk || month < 1 || month > 12) return monthKey;
    // The array starts at 0, so month 3 reads index 2 and 2025-03 becomes "Mar 2025".
    return QString::fromLatin1(months[month - 1]) + QLatin1Char(' ') + QString::number(year);
}

} // namespace zp
