/*
 * Converts between a typed clock time and a minute of the day, each way rejecting what falls
 * outside 00:00 to 23:59.
 */
#include "apps/desktop/src/features/calendar/ContactReminderTime.h"

#include <QRegularExpression>

namespace zp {

ReminderTimeEntry parseReminderTime(const QString& text) {
    const QString trimmed = text.trimmed();
    // Blank is valid, so a caller can tell no time from a typing error.
    if (trimmed.isEmpty()) return {true, std::nullopt};
    // [0-9] rather than \d: other scripts' digits are not times.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const auto match = pattern.match(trimmed);
    if (!match.hasMatch()) return {};
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    if (hours > 23 || minutes > 59) return {};
    // "9:05" gives 9 * 60 + 5 = 545, which formats back as "09:05".
    return {true, hours * 60 + minutes};
}

QString formatReminderMinute(std::optional<int> minute) {
    if (!minute || *minute < 0 || *minute > 1439) return {};
    return QStringLiteral("%1:%2").arg(*minute / 60, 2, 10, QLatin1Char('0')).arg(*minute % 60, 2, 10, QLatin1Char('0'));
}

} // namespace zp
