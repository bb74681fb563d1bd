#pragma once

#include <string_view>
#include <vector>

namespace zp {

// Rules over a habit row's stored columns.
class Habit {
public:
    Habit() = delete;

    // The weekdays column ("1,3,5") as ISO weekdays, without duplicates, in first-seen order.
    // Pieces that are not a weekday number are skipped rather than refused.
    static std::vector<int> parseWeekdays(std::string_view text);
};

} // namespace zp
