#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace zp {

// A day of the Chinese lunisolar calendar.
struct LunarDate {
    int year = 0;          // the Gregorian year in which the lunar year's first month begins
    int month = 0;         // 1..12
    int day = 0;           // from 1
    bool isLeapMonth = false;  // the intercalary month that follows `month`
    int monthLength = 0;   // 29 or 30

    bool operator==(const LunarDate&) const = default;
    std::size_t hash() const;
    // "LunarDate(2023-02-01(闰), 月长 29)"
    std::string toString() const;
};

// The lunar date of a Gregorian day from 1900-01-31 to 2100-12-31.
// Throws InvalidArgumentError for a month or day out of bounds, a day that does not exist
// and a day outside that range.
LunarDate solarToLunar(int year, int month, int day);

} // namespace zp

template <>
struct std::hash<zp::LunarDate> {
    std::size_t operator()(const zp::LunarDate& date) const noexcept { return date.hash(); }
};
