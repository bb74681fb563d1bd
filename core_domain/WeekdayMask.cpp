/*
 * Packs ISO weekdays into the bits of an int and unpacks them: weekday 3 is 1 << 2 = 4, and mask 5
 * gives {1, 3}.
 */
#include "core_domain/WeekdayMask.h"

#include "core_domain/Errors.h"

#include <string>

namespace zp {

int WeekdayMask::bitOf(int isoWeekday) {
    if (isoWeekday < 1 || isoWeekday > 7)
        throw InvalidArgumentError("isoWeekday", "必须在 1..7", std::to_string(isoWeekday), false);
    return 1 << (isoWeekday - 1);
}

// An invalid weekday throws through bitOf instead of giving false.
bool WeekdayMask::includes(int mask, int isoWeekday) { return (mask & bitOf(isoWeekday)) != 0; }

std::vector<int> WeekdayMask::weekdaysOf(int mask) {
    std::vector<int> days;
    for (int day = 1; day <= 7; ++day)
        if (mask & (1 << (day - 1))) days.push_back(day);
    return days;
}

} // namespace zp
