/*
 * Converts between milliseconds since the epoch and calendar days, either in UTC or in the
 * machine's local time. The goal's kind settles the zone, and a day has to be read back in the
 * zone it was picked in: UTC midnight, read in local time west of Greenwich, falls on the day
 * before. A value of 0 or less counts as no date when a day is turned into text or a picker is
 * opened.
 */
#include "apps/desktop/src/features/goals/GoalPeriodDays.h"

#include <algorithm>

namespace zp {

namespace {

constexpr std::int64_t kDayMillis = 86'400'000;

Qt::TimeSpec specOf(GoalDayZone zone) { return zone == GoalDayZone::utc ? Qt::UTC : Qt::LocalTime; }

} // namespace

GoalDayZone goalDayZoneOf(GoalKind kind) {
    return kind == GoalKind::blueprint || kind == GoalKind::brand ? GoalDayZone::local : GoalDayZone::utc;
}

QDate goalDayOf(std::int64_t millis, GoalDayZone zone) { return goalDateTimeOf(millis, zone).date(); }

QDateTime goalDateTimeOf(std::int64_t millis, GoalDayZone zone) {
    return QDateTime::fromMSecsSinceEpoch(millis, specOf(zone));
}

std::int64_t goalPickedStartMillis(const QDate& day, GoalDayZone zone) {
    return day.startOfDay(specOf(zone)).toMSecsSinceEpoch();
}

std::int64_t goalPickedEndMillis(const QDate& day, GoalDayZone zone) {
    // A one-day local period therefore has equal start and end. In UTC, 1970-01-02 starts at
    // 86,400,000 and ends at 172,799,999.
    if (zone == GoalDayZone::local) return goalPickedStartMillis(day, zone);
    return goalPickedStartMillis(day, zone) + kDayMillis - 1;
}

QString goalDayText(std::optional<std::int64_t> millis, GoalDayZone zone) {
    if (!millis || *millis <= 0) return QStringLiteral("—");
    const QDate d = goalDayOf(*millis, zone);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString goalPeriodText(const AppLocalizations& l10n, std::int64_t startMillis, std::optional<std::int64_t> endMillis,
                       GoalDayZone zone) {
    if (startMillis < 1 && !endMillis) return l10n.goalsNoDatesSet();
    return goalDayText(startMillis, zone) + QStringLiteral(" → ") + goalDayText(endMillis, zone);
}

GoalPeriodResult settleGoalPeriod(std::int64_t startMillis, std::optional<std::int64_t> endMillis, GoalDayZone zone) {
    GoalPeriodResult out{std::max<std::int64_t>(startMillis, 0), endMillis};
    // Without a start there is nothing to compare, so the end passes through as given.
    if (out.startMillis > 0 && out.endMillis) {
        if (zone == GoalDayZone::utc) {
            const QDate startDay = goalDayOf(out.startMillis, zone);
            // UTC compares days, not instants: a start at 10:00 and an end at 08:00 on the same
            // day stay as they are. Local periods compare the instants themselves.
            if (goalDayOf(*out.endMillis, zone) < startDay) out.endMillis = goalPickedEndMillis(startDay, zone);
        } else if (*out.endMillis < out.startMillis) {
            out.endMillis = out.startMillis;
        }
    }
    return out;
}

QDate goalPickerInitialDay(std::optional<std::int64_t> millis, GoalDayZone zone, const QDate& today) {
    const QDate day = millis && *millis > 0 ? goalDayOf(*millis, zone) : today;
    return std::clamp(day, QDate(2000, 1, 1), QDate(2100, 1, 1));
}

} // namespace zp
