/*
 * Supplies the habit texts in Chinese and English; habitTarget joins its parts in code because
 * they vary per call.
 */
#include "apps/desktop/src/l10n/parts/HabitL10n.h"

namespace zp {

ZP_L10N_TEXT(HabitZhL10n, habitManagerCheckinToday, "今日打卡")
QString HabitZhL10n::habitTarget(const QString& count, const QString& unit) const {
    // Chinese sets the unit directly after the count.
    return QStringLiteral("目标 ") + count + unit;
}

ZP_L10N_TEXT(HabitEnL10n, habitManagerCheckinToday, "Check in today")
QString HabitEnL10n::habitTarget(const QString& count, const QString& unit) const {
    // English needs a space before the unit.
    return QStringLiteral("Target ") + count + QStringLiteral(" ") + unit;
}

} // namespace zp
