#include "core_domain/Errors.h"
#include "core_domain/Habit.h"
#include "core_domain/WeekdayMask.h"

#include <gtest/gtest.h>

using namespace zp;
using Days = std::vector<int>;

TEST(WeekdayMask, MondayIsBitZero) {
    EXPECT_EQ(WeekdayMask::bitOf(1), 1);
    EXPECT_EQ(WeekdayMask::bitOf(7), 64);
    EXPECT_EQ(WeekdayMask::weekdaysOf(31), (Days{1, 2, 3, 4, 5}));
    EXPECT_EQ(WeekdayMask::weekdaysOf(96), (Days{6, 7}));
    EXPECT_EQ(WeekdayMask::weekdaysOf(0), Days{});
    EXPECT_EQ(WeekdayMask::weekdaysOf(255), (Days{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(WeekdayMask::includes(96, 7));
    EXPECT_FALSE(WeekdayMask::includes(96, 5));
    EXPECT_FALSE(WeekdayMask::includes(128, 1)) << "bits above Sunday stand for no day";
}

TEST(WeekdayMask, RefusesWeekdaysOutsideOneToSeven) {
    for (int bad : {0, 8, -1}) {
        try {
            WeekdayMask::includes(127, bad);
            ADD_FAILURE() << bad;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "isoWeekday");
            EXPECT_EQ(e.message(), "必须在 1..7");
            EXPECT_EQ(std::string(e.what()), "Invalid argument (isoWeekday): 必须在 1..7: " + std::to_string(bad));
        }
    }
}

TEST(HabitParseWeekdays, KeepsValidDaysOnceInFirstSeenOrder) {
    struct Case { const char* text; Days days; };
    const Case cases[] = {
        {" 1, 3 ,x,9,3 ", {1, 3}},
        {"", {}},
        {"  ", {}},
        {"7,1,7", {7, 1}},
        {"0,-1,8,,5", {5}},
        {"1.5,2", {2}},
        {"3 4,6", {6}},
        {"99999999999999999999,4", {4}},
    };
    for (const auto& c : cases) EXPECT_EQ(Habit::parseWeekdays(c.text), c.days) << c.text;
}
