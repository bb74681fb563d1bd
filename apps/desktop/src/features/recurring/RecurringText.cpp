/*
 * Turns a rule's weekday mask, start and duration into localised display text, and parses a typed
 * duration back into minutes.
 */
#include "apps/desktop/src/features/recurring/RecurringText.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nFormat.h"
#include "core_domain/RecurringRules.h"
#include "core_domain/WeekdayMask.h"

namespace zp {

// Bit d-1 stands for ISO weekday d: 31 is Monday to Friday and 96 = 32 + 64 the weekend. Masks
// without a name of their own are listed, so 5 gives Monday and Wednesday.
QString weekdayMaskSummary(const AppLocalizations& l, int mask) {
    switch (mask) {
    case 0: return l.recurringNotSelected();
    case 127: return l.recurringEveryDay();
    case 31: return l.recurringWeekdays();
    case 96: return l.recurringWeekend();
    default: break;
    }
    QStringList names;
    for (int d : WeekdayMask::weekdaysOf(mask)) names << weekdayNameOf(l, d);
    return L10nFormat::of(l).joinList(names);
}

// Minutes outside 0 to 1439 are no time of day and show as dashes.
QString recurringStartText(std::int64_t minute) {
    if (minute < 0 || minute > 1439) return QStringLiteral("--:--");
    return QString::fromStdString(formatMinuteOfDay(minute));
}

QString recurringDetailLine(const AppLocalizations& l, const RecurringTaskData& task, bool active) {
    return recurringStartText(task.startMinute) + QStringLiteral(" · ") + weekdayMaskSummary(l, int(task.weekdayMask)) +
           QStringLiteral(" · ") + QString::number(task.durationMinutes) + l.recurringMinutesJoin() +
           (active ? l.recurringEnabled() : l.recurringDisabled());
}

// Accepts a sign and hexadecimal, so "+45" gives 45 and "0x1E" gives 30; results outside 1 to 1440
// are refused.
std::optional<int> parseDurationMinutes(const QString& text) {
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.front() == QLatin1Char('-');
        t = t.mid(1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X"))) {
        base = 16;
        t = t.mid(2);
    }
    // Twelve digits fit a qlonglong in either base, so the conversion cannot overflow.
    if (t.isEmpty() || t.size() > 12) return std::nullopt;
    for (QChar c : t) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !(base == 16 && hex)) return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok, base) * (negative ? -1 : 1);
    if (!ok || value < 1 || value > 1440) return std::nullopt;
    return int(value);
}

} // namespace zp
