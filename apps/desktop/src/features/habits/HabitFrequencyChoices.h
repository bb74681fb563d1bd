#pragma once

#include "core_domain/Enums.h"

#include <QString>

#include <optional>

namespace zp {

class AppLocalizations;

// The frequency choices of the manager's editors: none, day, week, month.
namespace habit_frequency {
// 24, 7 or 31: the repository's own limits.
int limitOf(HabitFrequencyUnit unit);
QString codeOf(std::optional<HabitFrequencyUnit> unit);
std::optional<HabitFrequencyUnit> unitOf(const QString& code);
QString unitLabel(const AppLocalizations& l10n, std::optional<HabitFrequencyUnit> unit);
// "3× Per week" / "3次 每周"; "None" / "不限" without a known unit and times.
QString frequencyLabel(const AppLocalizations& l10n, const std::optional<std::string>& unitCode,
                       std::optional<std::int64_t> times);
// Trimmed, optional sign, ASCII digits only; none when not an integer in 1..limit.
std::optional<int> parseTimes(const QString& text, HabitFrequencyUnit unit);
// "Times must be between 1 and 7" / "次数需在 1–7 之间".
QString timesError(const AppLocalizations& l10n, HabitFrequencyUnit unit);
// "Times (1–7)" / "次数（1–7）".
QString timesFieldLabel(const AppLocalizations& l10n, HabitFrequencyUnit unit);
} // namespace habit_frequency

} // namespace zp
