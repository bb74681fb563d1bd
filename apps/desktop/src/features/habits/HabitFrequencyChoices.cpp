/*
 * Converts habit frequencies between stored codes, chip values, typed counts and display text. The
 * parser, the error message and the field label all take their upper bound from limitOf, so the
 * limit a user reads is the one that is enforced.
 */
#include "apps/desktop/src/features/habits/HabitFrequencyChoices.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_domain/EnumTraits.h"

namespace zp::habit_frequency {

int limitOf(HabitFrequencyUnit unit) {
    switch (unit) {
    case HabitFrequencyUnit::day: return 24;
    case HabitFrequencyUnit::week: return 7;
    case HabitFrequencyUnit::month: return 31;
    }
    // Reached only if the enum holds a value outside the listed cases.
    return 24;
}

QString codeOf(std::optional<HabitFrequencyUnit> unit) {
    if (!unit) return QStringLiteral("none");
    const auto c = code(*unit);
    return QString::fromLatin1(c.data(), int(c.size()));
}

std::optional<HabitFrequencyUnit> unitOf(const QString& text) {
    // The view passed on points into this string, so it needs a name that outlives the call.
    const std::string s = text.toStdString();
    return fromCode<HabitFrequencyUnit>(std::optional<std::string_view>(s));
}

QString unitLabel(const AppLocalizations& l, std::optional<HabitFrequencyUnit> unit) {
    if (!unit) return l.habitUnitNone();
    switch (*unit) {
    case HabitFrequencyUnit::day: return l.habitUnitDay();
    case HabitFrequencyUnit::week: return l.habitUnitWeek();
    case HabitFrequencyUnit::month: return l.habitUnitMonth();
    }
    return l.habitUnitNone();
}

// Both parts are needed: a unit without a count, or a count without a unit, reads as no frequency.
QString frequencyLabel(const AppLocalizations& l, const std::optional<std::string>& unitCode,
                       std::optional<std::int64_t> times) {
    const auto unit = fromCode<HabitFrequencyUnit>(unitCode ? std::optional<std::string_view>(*unitCode)
                                                            : std::nullopt);
    if (!unit || !times) return l.habitUnitNone();
    return l.habitFrequency(*times, unitLabel(l, unit));
}

// Accepts surrounding spaces and one leading sign, then only the digits 0 to 9. For a week, " +7 "
// gives 7, while "8", "0", "-3" and "2.5" give nothing.
std::optional<int> parseTimes(const QString& text, HabitFrequencyUnit unit) {
    const QString t = text.trimmed();
    int start = 0;
    bool negative = false;
    if (!t.isEmpty() && (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))) {
        negative = t[0] == QLatin1Char('-');
        start = 1;
    }
    if (start >= t.size()) return std::nullopt;
    long long value = 0;
    for (int i = start; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Stops long before a long run of digits could overflow; the cap is far above every limit,
        // so no valid count is lost.
        if (value > 1000000) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < 1 || value > limitOf(unit)) return std::nullopt;
    return int(value);
}

QString timesError(const AppLocalizations& l, HabitFrequencyUnit unit) {
    return l.habitTimesError(limitOf(unit));
}

QString timesFieldLabel(const AppLocalizations& l, HabitFrequencyUnit unit) {
    return l.habitTimesFieldLabel(limitOf(unit));
}

} // namespace zp::habit_frequency
