/*
 * Supplies weekday names and a few domain labels in Chinese and English, from one table per
 * language plus a method that returns the week as a list.
 */
#include "apps/desktop/src/foundation/l10n/parts/DomainL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(DomainZhL10n, name, text)
ZH(mon, "周一")
ZH(tue, "周二")
ZH(wed, "周三")
ZH(thu, "周四")
ZH(fri, "周五")
ZH(sat, "周六")
ZH(sun, "周日")
ZH(domainMoodLabel, "心态")
ZH(domainReviewLabel, "复盘")
ZH(priorityUnsetLabel, "未分级")
#undef ZH

QStringList DomainZhL10n::domainWeekdayFull() const {
    // These repeat the table rows mon to sun and do not call them, so a changed name must be
    // edited in both places.
    return {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
            QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
}

#define EN(name, text) ZP_L10N_TEXT(DomainEnL10n, name, text)
EN(mon, "Mon")
EN(tue, "Tue")
EN(wed, "Wed")
EN(thu, "Thu")
EN(fri, "Fri")
EN(sat, "Sat")
EN(sun, "Sun")
EN(domainMoodLabel, "Mood")
EN(domainReviewLabel, "Review")
EN(priorityUnsetLabel, "Unclassified")
#undef EN

QStringList DomainEnL10n::domainWeekdayFull() const {
    // Index 0 is Monday, as in the Chinese list.
    return {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
            QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
}

} // namespace zp
