#include "apps/desktop/src/foundation/controls/EstMinutes.h"

#include <cmath>

namespace zp {

std::int64_t minutesPerUnit(EstUnit unit) {
    switch (unit) {
    case EstUnit::minute: return 1;
    case EstUnit::hour: return 60;
    case EstUnit::day: return 1440;
    case EstUnit::week: return 10080;
    case EstUnit::month: break;
    }
    return 43200;
}

std::optional<std::int64_t> estMinutesOf(EstUnit unit, double number) {
    const double minutes = std::round(number * double(minutesPerUnit(unit)));
    if (!std::isfinite(minutes) || minutes < 1) return std::nullopt;
    // Beyond this a double no longer holds every whole minute; no estimate is that long.
    if (minutes > 9.0e15) return std::nullopt;
    return std::int64_t(minutes);
}

} // namespace zp
