#pragma once

#include "core_db/tables/RecurringTables.h"

#include <QString>

#include <optional>

namespace zp {

class AppLocalizations;

// The days of a weekday mask: "Not selected", "Every day", "Weekdays", "Weekend", or the
// short names Monday first.
QString weekdayMaskSummary(const AppLocalizations& l10n, int mask);
// "HH:MM", or "--:--" outside 0..1439.
QString recurringStartText(std::int64_t minute);
// Start time, days, minutes and state, joined by " · ".
QString recurringDetailLine(const AppLocalizations& l10n, const RecurringTaskData& task, bool active);
// Trimmed text holding an optional sign and decimal digits (never octal) or hex digits after
// "0x"; none when it is no such number or lies outside 1..1440.
std::optional<int> parseDurationMinutes(const QString& text);

} // namespace zp
