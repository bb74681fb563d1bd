/*
 * Declares weekday names and domain labels for two languages behind one abstract class. The
 * weekdays can be read one by one through the list macro's names or together through
 * domainWeekdayFull.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

#define ZP_DOMAIN_L10N_TEXTS(X) \
    X(mon)                      \
    X(tue)                      \
    X(wed)                      \
    X(thu)                      \
    X(fri)                      \
    X(sat)                      \
    X(sun)                      \
    X(domainMoodLabel)          \
    X(domainReviewLabel)        \
    X(priorityUnsetLabel)

class DomainL10n {
public:
    virtual ~DomainL10n() = default;
    ZP_DOMAIN_L10N_TEXTS(ZP_L10N_DECLARE)
    // Seven short weekday names, Monday first (the same texts as mon ... sun).
    virtual QStringList domainWeekdayFull() const = 0;
};

// Because the base is virtual, a class that combines several parts still holds a single
// DomainL10n.
class DomainZhL10n : public virtual DomainL10n {
public:
    ZP_DOMAIN_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QStringList domainWeekdayFull() const override;
};

class DomainEnL10n : public virtual DomainL10n {
public:
    ZP_DOMAIN_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QStringList domainWeekdayFull() const override;
};

} // namespace zp
