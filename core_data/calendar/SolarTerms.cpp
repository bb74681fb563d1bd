/*
 * Finds the civil day in UTC+8 on which the Sun reaches a solar term's longitude. An approximate
 * instant is refined against a short solar-position series, corrected from dynamical to universal
 * time, shifted by eight hours and cut down to a date. Results go into a process-wide memo, so a
 * year and term pair is solved once and then looked up.
 */
#include "core_data/calendar/SolarTerms.h"

#include "core_data/calendar/LunarData.h"
#include "core_domain/Errors.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace zp {

namespace {

constexpr double radiansPerDegree = 0.017453292519943295;
constexpr double j2000 = 2451545.0;

double normalizeDegrees(double x) {
    // fmod keeps the sign of its first argument, so -30 stays -30 here and becomes 330 below.
    double r = std::fmod(x, 360.0);
    return r < 0 ? r + 360.0 : r;
}

double sinDeg(double degrees) { return std::sin(normalizeDegrees(degrees) * radiansPerDegree); }

// Low-precision solar theory: ample for telling the civil day of a term.
double sunApparentLongitude(double jde) {
    // Time in Julian centuries of 36525 days since J2000, the unit the series below expects.
    const double t = (jde - j2000) / 36525.0;
    const double m = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
    const double l0 = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sinDeg(m) +
                     (0.019993 - 0.000101 * t) * sinDeg(2 * m) + 0.000289 * sinDeg(3 * m);
    return normalizeDegrees(l0 + c - 0.00569 - 0.00478 * sinDeg(125.04 - 1934.136 * t));
}

double deltaTSeconds(double y) {
    const lunar_data::DeltaTSegment* segment = &lunar_data::deltaTSegments.front();
    // The last segment that starts at or before y wins, which relies on ascending fromYear values.
    // A year before the first segment falls back to that segment.
    for (const auto& candidate : lunar_data::deltaTSegments)
        if (y >= candidate.fromYear) segment = &candidate;
    const double t = (y - segment->epoch) / segment->scale;
    double sum = 0;
    // Horner evaluation, starting from the highest power.
    for (auto c = segment->coefficients.rbegin(); c != segment->coefficients.rend(); ++c) sum = sum * t + *c;
    return sum;
}

// Civil date of a Julian Day, Gregorian calendar throughout; the time of day is dropped.
QDate dateOfJulianDay(double jd) {
    // Julian Days begin at noon; adding half a day makes the whole number change at midnight.
    const double z = std::floor(jd + 0.5);
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    const double b = z + alpha - std::floor(alpha / 4) + 1525;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double e = std::floor((b - d) / 30.6001);
    const int day = static_cast<int>(b - d - std::floor(30.6001 * e));
    // The algorithm counts January and February as months 13 and 14 of the previous year, so e =
    // 14 and 15 map back to 1 and 2, and the year below is one higher for them.
    const int month = static_cast<int>(e <= 13 ? e - 1 : e - 13);
    const int year = static_cast<int>(month >= 3 ? c - 4716 : c - 4715);
    return QDate(year, month, day);
}

// Terms are dated by the civil day in Beijing (UTC+8), whatever the machine's zone.
QDate beijingDateOf(double jde) {
    const double y = (jde - j2000) / 365.25 + 2000;
    // Delta T is subtracted to get from TT to UT, and a third of a day is the eight hours to
    // UTC+8.
    return dateOfJulianDay(jde - deltaTSeconds(y) / 86400.0 + 1.0 / 3.0);
}

std::unordered_map<int, QDate>& solarTermMemo() {
    static std::unordered_map<int, QDate> memo;
    return memo;
}

} // namespace

double solarTermJde(int year, double longitude) {
    const double a = std::floor(year / 100.0);
    // Starts from noon on 20 March and adds the longitude's share of a year: about 15 days for 15
    // degrees, about 274 for 270.
    double estimate = std::floor(365.25 * (year + 4716)) + 122 + std::floor(a / 4) - a + 22 - 1524.5 + 0.5 +
                      normalizeDegrees(longitude) / 360.0 * lunar_data::tropicalYearDays;
    for (int i = 0; i < 12; ++i) {
        // The difference is wrapped into (-180, 180] so that the step takes the short way round.
        // With a target of 0 and the Sun at 359, -359 becomes 1.
        double delta = longitude - sunApparentLongitude(estimate);
        while (delta <= -180) delta += 360;
        while (delta > 180) delta -= 360;
        estimate += delta * lunar_data::tropicalYearDays / 360.0;
        if (std::fabs(delta) < 1e-7) break;
    }
    return estimate;
}

QDate solarTermDateOf(int year, int termIndex) {
    if (year < lunar_data::firstLunarYear || year > lunar_data::lastLunarYear)
        throw InvalidArgumentError("year", "节气只支持 1900..2100", std::to_string(year), false);
    if (termIndex != 0 && termIndex != 1)
        throw InvalidArgumentError("termIndex", "只支持 0=清明 / 1=冬至", std::to_string(termIndex), false);
    auto& memo = solarTermMemo();
    // Two slots per year: 1900 uses 0 and 1, and 2100 ends at 401. The factor must grow if a third
    // term is added, or keys of neighbouring years would collide.
    const int key = termIndex + 2 * (year - lunar_data::firstLunarYear);
    if (auto found = memo.find(key); found != memo.end()) return found->second;
    const QDate date = beijingDateOf(solarTermJde(year, lunar_data::termLongitudes[termIndex]));
    memo.emplace(key, date);
    return date;
}

std::size_t solarTermMemoSize() { return solarTermMemo().size(); }

} // namespace zp
