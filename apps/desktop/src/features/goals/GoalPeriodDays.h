#pragma once

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"

#include <QDate>

namespace zp {

GoalDayZone goalDayZoneOf(GoalKind kind);

QDate goalDayOf(std::int64_t millis, GoalDayZone zone);
QDateTime goalDateTimeOf(std::int64_t millis, GoalDayZone zone);
// A picked start day: midnight of the day in the zone.
std::int64_t goalPickedStartMillis(const QDate& day, GoalDayZone zone);
// A picked end day: the last millisecond of a UTC day, local midnight of a local one.
std::int64_t goalPickedEndMillis(const QDate& day, GoalDayZone zone);
// "YYYY-MM-DD" in the zone; "—" for none or a value of 0 or less.
QString goalDayText(std::optional<std::int64_t> millis, GoalDayZone zone);
// "No dates set" without both, else "start → end".
QString goalPeriodText(const AppLocalizations& l10n, std::int64_t startMillis, std::optional<std::int64_t> endMillis,
                       GoalDayZone zone);
// What OK makes of a pair: no start below 1, and an end before the start moved onto the
// start's day (its end in UTC, the start itself in local days).
GoalPeriodResult settleGoalPeriod(std::int64_t startMillis, std::optional<std::int64_t> endMillis, GoalDayZone zone);
// The day the picker opens on: the value's day, today without one, kept within the picker.
QDate goalPickerInitialDay(std::optional<std::int64_t> millis, GoalDayZone zone, const QDate& today);

} // namespace zp
