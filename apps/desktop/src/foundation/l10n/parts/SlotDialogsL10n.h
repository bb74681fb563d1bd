/*
 * Defines the interface for the wording of the slot dialogs and declares its Chinese and English
 * implementations. Texts without arguments are named once in an X-macro list, which is expanded in
 * the interface and again in both language classes, so the three stay in step. Texts that embed a
 * number, label, title or time are declared by hand beside the expansion. A caller holding a
 * SlotDialogsL10n reference gets the language of the object behind it through virtual dispatch.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the time field, the estimate unit chips and the slot and plan-item dialogs.
#define ZP_SLOT_DIALOGS_L10N_TEXTS(X) \
    X(timeFieldHour)                  \
    X(timeFieldMinute)                \
    X(timeFieldSelectHour)            \
    X(timeFieldSelectMinute)          \
    X(timeFieldClear)                 \
    X(estUnitMinute)                  \
    X(estUnitHour)                    \
    X(estUnitDay)                     \
    X(estUnitWeek)                    \
    X(estUnitMonth)                   \
    X(slotRangeTitleSuffix)           \
    X(slotRangeStart)                 \
    X(slotRangeEnd)                   \
    X(slotRangePickHour)              \
    X(slotRangePickMinute)            \
    X(slotRangeCancel)                \
    X(slotRangeConfirm)               \
    X(planDetailHeading)              \
    X(planDetailTitle)                \
    X(planDetailContent)              \
    X(planDetailLevel)                \
    X(planDetailNote)                 \
    X(planDetailNoteLocked)           \
    X(planDetailTemplate)             \
    X(planDetailDuration)             \
    X(planDetailDelete)               \
    X(planDetailSave)                 \
    X(planDetailDeleteTitle)          \
    X(outcomeOutcome)                 \
    X(outcomeReason)                  \
    X(outcomeNextStep)                \
    X(outcomeFreeNextStep)            \
    X(outcomeSaveProgress)            \
    X(outcomeDone)                    \
    X(outcomeRestructure)             \
    X(slotFillTitle)                  \
    X(todoPlanDate)                   \
    X(slotMenuManualGroup)            \
    X(slotMenuManual)                 \
    X(slotMenuTodos)                  \
    X(slotMenuNoTodos)                \
    X(slotMenuHabits)                 \
    X(slotMenuNoHabits) \
    X(outcomeWordCompletedOnTime) \
    X(outcomeWordCompletedLate) \
    X(outcomeWordCompletedEarly) \
    X(outcomeWordPartiallyCompleted) \
    X(outcomeWordBlocked) \
    X(outcomeWordDeferredToTomorrow) \
    X(outcomeWordCancel) \
    X(outcomeWordUnderestimated) \
    X(outcomeWordInterrupted) \
    X(outcomeWordDependsOnExternalInput) \
    X(outcomeWordPriorityChanged) \
    X(outcomeWordPoorCondition) \
    X(outcomeWordNotEnoughTime) \
    X(outcomeWordInformationUnclear) \
    X(outcomeWordOther) \
    X(outcomeWordContinueTomorrow) \
    X(outcomeWordConvertToTodo) \
    X(outcomeWordHandOff) \
    X(outcomeWordNarrowTheScope) \
    X(outcomeWordReviewOnDate) \
    X(outcomeWordStopHere)

// The hand-written members are pure virtual, so a language class that leaves one out stays
// abstract and cannot be instantiated.
class SlotDialogsL10n {
public:
    // Virtual so that deleting a language object through a SlotDialogsL10n pointer runs the
    // derived destructor.
    virtual ~SlotDialogsL10n() = default;
    // The list macro applies the macro passed as X to each name in turn. A new name goes into the
    // list above, where every line but the last must end in a backslash.
    ZP_SLOT_DIALOGS_L10N_TEXTS(ZP_L10N_DECLARE)
    // "N min total" / "共 N 分钟".
    virtual QString slotRangeTotal(int minutes) const = 0;
    // The label is an argument rather than being joined on by the caller, so each language can put
    // it where its word order needs it.
    virtual QString stepDecrease(const QString& label) const = 0;
    virtual QString stepIncrease(const QString& label) const = 0;
    virtual QString planDetailDeleteMessage(const QString& title) const = 0;
    // "Slot at 10:00" / "10:00 这一格".
    virtual QString slotMenuTitle(const QString& time) const = 0;
};

// Virtual inheritance keeps one shared SlotDialogsL10n subobject when a further class reaches this
// base by more than one path.
class SlotDialogsZhL10n : public virtual SlotDialogsL10n {
public:
    ZP_SLOT_DIALOGS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString slotRangeTotal(int minutes) const override;
    // With override, a signature that drifts from the base, such as a dropped const, is a compile
    // error instead of a new unrelated method.
    QString stepDecrease(const QString& label) const override;
    QString stepIncrease(const QString& label) const override;
    QString planDetailDeleteMessage(const QString& title) const override;
    QString slotMenuTitle(const QString& time) const override;
};

// Mirrors the Chinese class member for member; a text added by hand to the interface has to be
// declared in both.
class SlotDialogsEnL10n : public virtual SlotDialogsL10n {
public:
    ZP_SLOT_DIALOGS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString slotRangeTotal(int minutes) const override;
    QString stepDecrease(const QString& label) const override;
    QString stepIncrease(const QString& label) const override;
    QString planDetailDeleteMessage(const QString& title) const override;
    QString slotMenuTitle(const QString& time) const override;
};

} // namespace zp
