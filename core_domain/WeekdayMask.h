#pragma once

#include <vector>

namespace zp {

// Seven weekday bits: bit (d - 1) stands for ISO weekday d, so bit 0 is Monday and bit 6 Sunday.
class WeekdayMask {
public:
    WeekdayMask() = delete;

    // Throws InvalidArgumentError for a weekday outside 1..7.
    static int bitOf(int isoWeekday);
    static bool includes(int mask, int isoWeekday);
    // Ascending; bits above Sunday's are ignored.
    static std::vector<int> weekdaysOf(int mask);
};

} // namespace zp
