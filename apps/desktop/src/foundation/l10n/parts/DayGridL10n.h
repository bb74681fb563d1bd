/*
 * Declares the day grid's wording as an abstract class with a Chinese and an English subclass.
 * Fixed texts are named once in the list macro and expanded in all three classes; the three
 * sentences built from arguments are declared by hand. The classes hold no data, so what a method
 * returns depends only on the language class and the arguments.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the day grid, its tiles, hover card and title dialog.
#define ZP_DAY_GRID_L10N_TEXTS(X) \
    X(dayGridEmptyHint)           \
    X(dayGridStateHabit)          \
    X(dayGridStateBackfill)       \
    X(dayGridStateDone)           \
    X(dayGridStatePlan)           \
    X(dayGridLevelNone)           \
    X(dayGridLevelQ1)             \
    X(dayGridLevelQ2)             \
    X(dayGridLevelQ3)             \
    X(dayGridLevelQ4)             \
    X(slotHoverDetails)           \
    X(slotHoverProgress)          \
    X(slotHoverStatus)            \
    X(slotHoverLevel)             \
    X(slotTitleHint)              \
    X(slotTitleCancel)            \
    X(slotTitleConfirm)           \
    X(dayGridDeleted)             \
    X(dayGridDeleteTitle)         \
    X(dayGridDetailSaveFailed)    \
    X(dayGridHandleStart)         \
    X(dayGridHandleEnd)

class DayGridL10n {
public:
    virtual ~DayGridL10n() = default;
    // Expands the list into the base; the language classes expand the same list, so a name cannot
    // be present here and absent there.
    ZP_DAY_GRID_L10N_TEXTS(ZP_L10N_DECLARE)
    // "What are you doing at 09:30?" / "09:30 要做什么？".
    virtual QString slotTitleQuestion(const QString& time) const = 0;
    // "Section 2 of 5 · 1 completed" / "第2节 / 共5节 · 已完成1节".
    virtual QString dayGridLearningProgress(long long sortOrder, int total, int done) const = 0;
    // The question shown before a plan item is deleted; title is placed between quotation marks
    // unchanged.
    virtual QString dayGridDeleteMessage(const QString& title) const = 0;
};

class DayGridZhL10n : public virtual DayGridL10n {
public:
    ZP_DAY_GRID_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString slotTitleQuestion(const QString& time) const override;
    // The numbers are used as given: position in the sequence, total, then completed.
    QString dayGridLearningProgress(long long sortOrder, int total, int done) const override;
    QString dayGridDeleteMessage(const QString& title) const override;
};

// override on the methods below makes the compiler reject a signature that no longer matches the
// base.
class DayGridEnL10n : public virtual DayGridL10n {
public:
    ZP_DAY_GRID_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString slotTitleQuestion(const QString& time) const override;
    QString dayGridLearningProgress(long long sortOrder, int total, int done) const override;
    QString dayGridDeleteMessage(const QString& title) const override;
};

} // namespace zp
