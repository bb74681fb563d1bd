/*
 * Declares the habit texts as an abstract interface with one implementation for each language. A
 * single name list is expanded three times, once into pure virtual getters and once into overrides
 * for each language class, so the three sets of declarations cannot drift apart. Texts that take
 * arguments stay outside the list and are declared by hand in all three classes.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// X is the macro applied to each name. A new name here makes both language classes declare an
// override, so the build needs a matching ZP_L10N_TEXT line for each of them. Every line but the
// last must end in a backslash, and a // comment inside the list would swallow the entries after
// it.
#define ZP_HABIT_L10N_TEXTS(X) X(habitManagerCheckinToday) \
    X(habitManagerTitle) \
    X(habitManagerNew) \
    X(habitManagerEmpty) \
    X(habitLoadFailedPrefix) \
    X(habitCheckinLoadFailedPrefix) \
    X(habitChartTitle) \
    X(habitChartEmpty) \
    X(habitCheckin) \
    X(habitUndo) \
    X(habitDelete) \
    X(habitCancel) \
    X(habitSave) \
    X(habitUnitNone) \
    X(habitUnitDay) \
    X(habitUnitWeek) \
    X(habitUnitMonth) \
    X(habitNameLabel) \
    X(habitNoteLabel) \
    X(habitFrequency) \
    X(habitNameEmpty) \
    X(habitChartWeekly) \
    X(habitChartDaily) \
    X(habitChartReached) \
    X(habitChartNotReached) \
    X(habitsPageTitle) \
    X(habitsPageEmpty) \
    X(habitsFutureHint) \
    X(habitQuickTitle) \
    X(habitQuickSubtitle) \
    X(habitQuickNameHint) \
    X(habitQuickNoteHint) \
    X(habitQuickSchedule) \
    X(habitQuickDaily) \
    X(habitQuickEveryDays) \
    X(habitQuickEveryWeeks) \
    X(habitQuickWeekdays) \
    X(habitQuickEvery) \
    X(habitQuickDays) \
    X(habitQuickWeeks) \
    X(habitQuickWeekday) \
    X(habitQuickStartDate) \
    X(habitQuickMinimum) \
    X(habitQuickTimes) \
    X(habitQuickNameRequired) \
    X(habitQuickPickWeekday) \
    X(habitQuickPlanWarning)

// Code that holds a HabitL10n reference gets its texts without knowing which language is behind
// it.
class HabitL10n {
public:
    // Virtual, so that a language object can be destroyed through a HabitL10n pointer.
    virtual ~HabitL10n() = default;
    // The macro supplies its own semicolons. It also declares a habitFrequency() without
    // arguments, which coexists with the two-argument overload below.
    ZP_HABIT_L10N_TEXTS(ZP_L10N_DECLARE)
    // count is already formatted; unit is the unit's label.
    virtual QString habitTarget(const QString& count, const QString& unit) const = 0;
    // Asks for confirmation and tells the user that past check-ins are kept, so the wording
    // depends on deletion leaving them in place.
    virtual QString habitDeleteMessage(const QString& name) const = 0;
    virtual QString habitChartRange(int days) const = 0;
    // What a screen reader says for one habit manager row.
    virtual QString habitManagerRowName(const QString& name, const QString& frequency, const QString& progress,
                                        bool done) const = 0;
    // A frequency as times and the unit's label.
    virtual QString habitFrequency(qint64 times, const QString& unit) const = 0;
    // The times field's complaint and label, with the unit's upper limit.
    virtual QString habitTimesError(int limit) const = 0;
    virtual QString habitTimesFieldLabel(int limit) const = 0;
    // "Write failed: <error>" / "写入失败：<error>"; the same for a delete.
    virtual QString habitWriteFailed(const QString& error) const = 0;
    virtual QString habitDeleteFailed(const QString& error) const = 0;
};

// Virtual inheritance means that a class reaching HabitL10n along several paths still contains a
// single HabitL10n base.
class HabitZhL10n : public virtual HabitL10n {
public:
    ZP_HABIT_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString habitTarget(const QString& count, const QString& unit) const override;
    QString habitDeleteMessage(const QString& name) const override;
    QString habitChartRange(int days) const override;
    QString habitManagerRowName(const QString& name, const QString& frequency, const QString& progress,
                                bool done) const override;
    // Both habitFrequency forms are declared in this class. Leaving one out would hide the base
    // version from callers that use the derived type.
    QString habitFrequency(qint64 times, const QString& unit) const override;
    QString habitTimesError(int limit) const override;
    QString habitTimesFieldLabel(int limit) const override;
    QString habitWriteFailed(const QString& error) const override;
    QString habitDeleteFailed(const QString& error) const override;
};

// Must override the same members as HabitZhL10n; one that is missed leaves the class abstract.
class HabitEnL10n : public virtual HabitL10n {
public:
    ZP_HABIT_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString habitTarget(const QString& count, const QString& unit) const override;
    QString habitDeleteMessage(const QString& name) const override;
    QString habitChartRange(int days) const override;
    QString habitManagerRowName(const QString& name, const QString& frequency, const QString& progress,
                                bool done) const override;
    QString habitFrequency(qint64 times, const QString& unit) const override;
    QString habitTimesError(int limit) const override;
    QString habitTimesFieldLabel(int limit) const override;
    QString habitWriteFailed(const QString& error) const override;
    QString habitDeleteFailed(const QString& error) const override;
};

} // namespace zp
