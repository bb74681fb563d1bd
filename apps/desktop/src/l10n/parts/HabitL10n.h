/*
 * Declares the habit texts as an interface with one class per language. Plain texts come from a
 * shared name list, while habitTarget, which takes arguments, is declared by hand in all three
 * classes.
 */
#pragma once

#include "apps/desktop/src/l10n/parts/L10nPart.h"

namespace zp {

// A name added here needs a wording in both languages.
#define ZP_HABIT_L10N_TEXTS(X) X(habitManagerCheckinToday)

class HabitL10n {
public:
    virtual ~HabitL10n() = default;
    ZP_HABIT_L10N_TEXTS(ZP_L10N_DECLARE)
    // count is already formatted; unit is the unit's label.
    virtual QString habitTarget(const QString& count, const QString& unit) const = 0;
};

class HabitZhL10n : public virtual HabitL10n {
public:
    ZP_HABIT_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString habitTarget(const QString& count, const QString& unit) const override;
};

class HabitEnL10n : public virtual HabitL10n {
public:
    ZP_HABIT_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString habitTarget(const QString& count, const QString& unit) const override;
};

} // namespace zp
