/*
 * Declares the timeline's wording once as an interface and again as a Chinese and an English
 * class. Fixed texts share one name list; the write-failure message stands outside it because it
 * takes an error argument, so it must be declared by hand in all three classes.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

#define ZP_TIMELINE_L10N_TEXTS(X) \
    X(timelineTodoLoading)        \
    X(timelineTodoLoadFailed)     \
    X(timelineTodoEmpty)          \
    X(timelineTodoSlotted)        \
    X(timelineTodoDueLabel)

class TimelineL10n {
public:
    virtual ~TimelineL10n() = default;
    ZP_TIMELINE_L10N_TEXTS(ZP_L10N_DECLARE)
    virtual QString timelineWriteFailed(const QString& error) const = 0;
};

class TimelineZhL10n : public virtual TimelineL10n {
public:
    ZP_TIMELINE_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString timelineWriteFailed(const QString& error) const override;
};

class TimelineEnL10n : public virtual TimelineL10n {
public:
    ZP_TIMELINE_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString timelineWriteFailed(const QString& error) const override;
};

} // namespace zp
