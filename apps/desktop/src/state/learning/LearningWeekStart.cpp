#include "apps/desktop/src/state/learning/LearningWeekStart.h"

#include "core_domain/Dates.h"

namespace zp {

std::string learningWeekStartOf(const std::string& isoDay) {
    const auto day = parseIsoDate(isoDay);
    if (!day) return isoDay;
    return isoDate(day->addDays(1 - day->dayOfWeek()));
}

} // namespace zp
