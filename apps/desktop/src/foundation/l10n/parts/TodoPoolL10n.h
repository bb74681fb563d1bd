/*
 * Declares the interface through which the to-do pool, the quick dialog and the recurring tasks
 * get their texts, with one class for Chinese and one for English. Texts that need no argument are
 * named once in an X-macro list, which is expanded in the interface and again in both language
 * classes, so the three cannot drift apart. Texts built around a value are written out by hand, as
 * a pure virtual and as an override. The list macro stays defined after the header, so an
 * including file can expand it again, while the macro for the overrides ends here.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The to-do pool page, the quick to-do dialog and the recurring tasks (dialog, pool section,
// Today rail panel).
#define ZP_TODO_POOL_L10N_TEXTS(X)        \
    X(poolTitle)                          \
    X(poolLoading)                        \
    X(poolPullInto)                       \
    X(poolTitleHint)                      \
    X(poolDueHint)                        \
    X(poolUrgent)                         \
    X(poolNotUrgent)                      \
    X(poolImportant)                      \
    X(poolNotImportant)                   \
    X(poolConfirm)                        \
    X(poolCancel)                         \
    X(poolTitleRequired)                  \
    X(poolPullFailedPrefix)               \
    X(poolEmpty)                          \
    X(poolHeadDone)                       \
    X(poolHeadTitle)                      \
    X(poolHeadImportance)                 \
    X(poolHeadUrgency)                    \
    X(poolHeadDue)                        \
    X(poolHeadAction)                     \
    X(poolScheduledPrefix)                \
    X(poolRowTitleHint)                   \
    X(poolPickDue)                        \
    X(poolChangeImportance)               \
    X(poolChangeUrgency)                  \
    X(poolAddToPlan)                      \
    X(poolDelete)                         \
    X(quickTodoTitle)                     \
    X(quickTodoTitleLabel)                \
    X(quickTodoTitleHint)                 \
    X(quickTodoEstLabel)                  \
    X(quickTodoEstHint)                   \
    X(quickTodoPriorityLabel)             \
    X(quickTodoPullToday)                 \
    X(quickTodoEstInvalid)                \
    X(quickTodoSave)                      \
    X(quickTodoSaving)                    \
    X(recurringNewTitle)                  \
    X(recurringEditTitle)                 \
    X(recurringSubtitle)                  \
    X(recurringTitleHint)                 \
    X(recurringWeekdayLabel)              \
    X(recurringNotSelected)               \
    X(recurringEveryDay)                  \
    X(recurringWeekdays)                  \
    X(recurringWeekend)                   \
    X(recurringStartDate)                 \
    X(recurringEndNone)                   \
    X(recurringDurationHint)              \
    X(recurringNoteHint)                  \
    X(recurringPickWeekday)               \
    X(recurringStartRequired)             \
    X(recurringDurationInvalid)           \
    X(recurringBadSelectedDay)            \
    X(recurringConfirmSave)               \
    X(recurringMaterializeFailedPrefix)   \
    X(recurringSectionTitle)              \
    X(recurringAdd)                       \
    X(recurringEdit)                      \
    X(recurringMinutesJoin)               \
    X(recurringEnabled)                   \
    X(recurringDisabled)                  \
    X(recurringRules)                     \
    X(recurringRulesLoading)              \
    X(recurringRulesLoadFailed)           \
    X(recurringNoRules)                   \
    X(recurringNoRulesHint)               \
    X(recurringAutoFailed)                \
    X(recurringActionFailed)              \
    X(recurringEnable)                    \
    X(recurringDisable)                   \
    X(recurringDeleteTitle)

// Abstract, since the functions below are pure virtual: callers hold it by reference or pointer
// and get the wording of whichever language class stands behind it.
class TodoPoolL10n {
public:
    virtual ~TodoPoolL10n() = default;
    // The list passes on a bare name and no parameter list, so a text that takes an argument has
    // to be declared by hand below.
    ZP_TODO_POOL_L10N_TEXTS(ZP_L10N_DECLARE)
    // "3 条待捞" / "3 to pull".
    virtual QString poolToPull(int count) const = 0;
    // The quick dialog's subtitle, naming the day the item lands on.
    virtual QString quickTodoSubtitle(const QString& date) const = 0;
    // The notices before a confirmed save.
    virtual QString recurringMergedNotice(const QString& weekday) const = 0;
    // The time arrives as finished text, so the caller formats it and the language class only
    // builds the sentence around it.
    virtual QString recurringMovedNotice(const QString& time) const = 0;
    // Takes the number itself, not a formatted text, which lets a language choose between singular
    // and plural.
    virtual QString recurringRulesCount(int count) const = 0;
    // The whole message is one function because the place of the title in the sentence differs
    // between languages.
    virtual QString recurringDeleteMessage(const QString& title) const = 0;
};

// Repeats the six hand-written signatures for the language classes. A new function with arguments
// goes both here and in the interface: missing here, it leaves the language classes abstract;
// spelled differently, it fails to compile because of override.
#define ZP_TODO_POOL_L10N_FUNCTIONS                                          \
    QString poolToPull(int count) const override;                            \
    QString quickTodoSubtitle(const QString& date) const override;           \
    QString recurringMergedNotice(const QString& weekday) const override;    \
    QString recurringMovedNotice(const QString& time) const override;        \
    QString recurringRulesCount(int count) const override;                   \
    QString recurringDeleteMessage(const QString& title) const override;

class TodoPoolZhL10n : public virtual TodoPoolL10n {
public:
    ZP_TODO_POOL_L10N_TEXTS(ZP_L10N_OVERRIDE)
    ZP_TODO_POOL_L10N_FUNCTIONS
};

class TodoPoolEnL10n : public virtual TodoPoolL10n {
public:
    ZP_TODO_POOL_L10N_TEXTS(ZP_L10N_OVERRIDE)
    ZP_TODO_POOL_L10N_FUNCTIONS
};

#undef ZP_TODO_POOL_L10N_FUNCTIONS

} // namespace zp
