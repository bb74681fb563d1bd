/*
 * Declares the Today page's wording as an interface with a Chinese and an English implementation.
 * Fixed texts come from one shared name list, while the two hints with arguments are declared by
 * hand in each class. The habit row's spoken name is not a member here, although it is defined in
 * the same .cpp.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

#define ZP_TODAY_L10N_TEXTS(X) \
    X(todayAddPlanHint)        \
    X(todayAddManual)          \
    X(todayPickStartTime)      \
    X(todayAddTodo)            \
    X(todayAddHabit)           \
    X(todayHabitLoading)       \
    X(todayHabitLoadFailed)    \
    X(todayHabitEmpty)         \
    X(todayReviewFutureTitle)  \
    X(todayReviewFutureDetail) \
    X(todayStatRecorded)       \
    X(todayStatUnrecorded)     \
    X(todayStatWritten)        \
    X(todayStatUnwritten)      \
    X(todayStatPlanGap)        \
    X(todayStatFillGap)        \
    X(todayStallDismiss)       \
    X(todayFuturePlanHint)     \
    X(todayFutureLockedSubtitle) \
    X(todayNoticeDismiss)      \
    X(todayCheckinFuture)      \
    X(todayCheckinNone)        \
    X(todayCheckinDonePrefix)  \
    X(todayCheckinFailedPrefix) \
    X(todayHabitDataFailedPrefix) \
    X(todayDatePrefix)         \
    X(todayTimePrefix)         \
    X(todayTimeUnset)          \
    X(todayChangeDate)         \
    X(todayChangeTime)         \
    X(todayClearTime)

// Calls go through this base, so code using it does not depend on which language is active.
class TodayL10n {
public:
    virtual ~TodayL10n() = default;
    ZP_TODAY_L10N_TEXTS(ZP_L10N_DECLARE)
    virtual QString todayStallHint(const QString& projectName, int days) const = 0;
    // time: the grid's first minute as a clock text ("06:00").
    virtual QString todayGridStartHint(const QString& time) const = 0;
};

// Inherits virtually so that a class joining several parts holds a single TodayL10n base.
class TodayZhL10n : public virtual TodayL10n {
public:
    ZP_TODAY_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString todayStallHint(const QString& projectName, int days) const override;
    QString todayGridStartHint(const QString& time) const override;
};

// The hand-written hints need their own bodies here because sentence order and quotation marks
// differ from the Chinese ones.
class TodayEnL10n : public virtual TodayL10n {
public:
    ZP_TODAY_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString todayStallHint(const QString& projectName, int days) const override;
    QString todayGridStartHint(const QString& time) const override;
};

} // namespace zp
