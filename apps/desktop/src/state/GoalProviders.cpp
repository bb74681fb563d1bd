#include "apps/desktop/src/state/GoalProviders.h"

#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <QDateTime>
#include <QTimeZone>

namespace zp {

const Provider<GoalPeriod> goalCurrentWeekProvider{"goalCurrentWeekProvider", [](Ref& ref) {
    auto today = ref.watch(todayProvider);
    auto date = parseIsoDate(today);
    if (!date) throw InvalidArgumentError("today", "不是日期：" + today, today);
    // Noon UTC of the calendar date lies inside that date's UTC week whatever the local zone.
    QDateTime noon(*date, QTime(12, 0), QTimeZone::utc());
    return GoalPeriod::fromStartMillis(noon.toMSecsSinceEpoch(), GoalPeriodUnit::week);
}};

} // namespace zp
