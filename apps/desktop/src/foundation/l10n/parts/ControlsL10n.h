#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"
#include "core_domain/Enums.h"

namespace zp {

// Texts of the shared controls: confirm dialog, date picker, date bar, priority marks and bubble.
#define ZP_CONTROLS_L10N_TEXTS(X)  \
    X(controlsCancel)              \
    X(controlsDelete)              \
    X(controlsOk)                  \
    X(datePickToday)               \
    X(datePickYesterday)           \
    X(datePickBefore)              \
    X(datePickTomorrow)            \
    X(datePickWeek)                \
    X(datePickNoDeadline)          \
    X(datePickPrevMonth)           \
    X(datePickNextMonth)           \
    X(dateBarPrevDay)              \
    X(dateBarNextDay)              \
    X(dateBarBackfill)             \
    X(dateBarScheduled)            \
    X(priorityImportant)           \
    X(priorityNotImportant)        \
    X(priorityUrgent)              \
    X(priorityNotUrgent)           \
    X(priorityClear)               \
    X(priorityClearLabel)          \
    X(priorityCurrent)             \
    X(priorityClose)               \
    X(priorityFooterReadOnly)      \
    X(priorityFooterEditable)

class ControlsL10n {
public:
    virtual ~ControlsL10n() = default;
    ZP_CONTROLS_L10N_TEXTS(ZP_L10N_DECLARE)
    // Column heads of the date picker's grid, Monday first.
    virtual QStringList datePickWeekdayHeads() const = 0;
    // The spoken label of a quadrant's two marks.
    virtual QString priorityMarksLabel(Quadrant quadrant) const = 0;
    // The badge's spoken label: the quadrant's (Chinese) title and its two axes.
    virtual QString priorityBadgeLabel(const QString& title, bool urgent, bool important) const = 0;
    // The quote banner's refresh tooltip, the same word in both languages.
    QString quoteRefresh() const { return QStringLiteral("Refresh"); }
};

class ControlsZhL10n : public virtual ControlsL10n {
public:
    ZP_CONTROLS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QStringList datePickWeekdayHeads() const override;
    QString priorityMarksLabel(Quadrant quadrant) const override;
    QString priorityBadgeLabel(const QString& title, bool urgent, bool important) const override;
};

class ControlsEnL10n : public virtual ControlsL10n {
public:
    ZP_CONTROLS_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QStringList datePickWeekdayHeads() const override;
    QString priorityMarksLabel(Quadrant quadrant) const override;
    QString priorityBadgeLabel(const QString& title, bool urgent, bool important) const override;
};

} // namespace zp
