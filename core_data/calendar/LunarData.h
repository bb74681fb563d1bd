#pragma once

#include <array>
#include <cstdint>

// Constant tables behind the lunar converter and the solar-term solver.
namespace zp::lunar_data {

inline constexpr int firstLunarYear = 1900;
inline constexpr int lastLunarYear = 2100;

// One entry per lunar year from 1900: bits 0-3 the month the leap month follows (0 = none),
// bits 15..4 months 1..12 (set = 30 days), bit 16 the leap month has 30 days.
extern const std::array<std::uint32_t, lastLunarYear - firstLunarYear + 1> yearInfo;

struct CivilDay {
    int year;
    int month;
    int day;
};

// Lunar 1900 begins on the first day; the second is the last day the converter answers for.
inline constexpr CivilDay firstSupportedDay{1900, 1, 31};
inline constexpr CivilDay lastSupportedDay{2100, 12, 31};

// Apparent solar longitude in degrees of each supported term: 0 = Qingming, 1 = winter solstice.
extern const std::array<double, 2> termLongitudes;

inline constexpr double tropicalYearDays = 365.2422;

// TT - UT in seconds, by decimal year: from fromYear on (up to the next segment),
// sum of coefficients[i] * t^i with t = (y - epoch) / scale.
struct DeltaTSegment {
    double fromYear;
    double epoch;
    double scale;
    std::array<double, 6> coefficients;
};
extern const std::array<DeltaTSegment, 7> deltaTSegments;

} // namespace zp::lunar_data
