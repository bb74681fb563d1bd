/*
 * Converts a Gregorian day to its lunar date by counting days from the start of lunar 1900 and
 * spending that count on whole years, then on months. Year and month lengths are decoded from one
 * packed table entry per lunar year. The helpers check the lunar year before indexing, and
 * solarToLunar validates its input before any QDate arithmetic.
 */
#include "core_data/calendar/LunarCalendar.h"

#include "core_data/calendar/LunarData.h"
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"
#include "core_domain/Hash.h"

#include <QDate>

#include <bit>
#include <cstdint>
#include <tuple>

namespace zp {

namespace {

std::string pad2(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

void checkLunarYear(int year) {
    if (year < lunar_data::firstLunarYear || year > lunar_data::lastLunarYear)
        throw InvalidArgumentError("lunarYear", "农历表只覆盖 1900..2100", std::to_string(year), false);
}

std::uint32_t infoOf(int year) {
    checkLunarYear(year);
    return lunar_data::yearInfo[static_cast<std::size_t>(year - lunar_data::firstLunarYear)];
}

int leapMonthOf(int year) { return static_cast<int>(infoOf(year) & 0xf); }

int leapMonthDaysOf(int year) {
    if (leapMonthOf(year) == 0) return 0;
    return (infoOf(year) & 0x10000) ? 30 : 29;
}

int monthDaysOf(int year, int month) {
    if (month < 1 || month > 12)
        throw InvalidArgumentError("lunarMonth", "必须在 1..12", std::to_string(month), false);
    // Month 1 tests bit 15 (0x10000 >> 1 = 0x8000) and month 12 tests bit 4 (0x10000 >> 12 =
    // 0x10).
    return (infoOf(year) & (0x10000u >> month)) ? 30 : 29;
}

int lunarYearDays(int year) {
    // 348 is 12 months of 29 days, and each set month bit adds one day. The mask leaves out the
    // leap-month number and bit 16, since the leap month is added whole. Six long months give 354
    // days, or 383 with a 29-day leap month.
    return 348 + std::popcount(infoOf(year) & 0xfff0u) + leapMonthDaysOf(year);
}

// Proleptic Gregorian, also for years QDate does not know (year 0).
bool isGregorianLeapYear(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int gregorianMonthDays(long long year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the array directly, so it must already be within 1..12.
    return month == 2 && isGregorianLeapYear(year) ? 29 : lengths[month - 1];
}

auto asTuple(const lunar_data::CivilDay& day) { return std::tuple(day.year, day.month, day.day); }

} // namespace

std::size_t LunarDate::hash() const { return hashOf(year, month, day, isLeapMonth, monthLength); }

std::string LunarDate::toString() const {
    return "LunarDate(" + std::to_string(year) + "-" + pad2(month) + "-" + pad2(day) +
           (isLeapMonth ? "(闰)" : "") + ", 月长 " + std::to_string(monthLength) + ")";
}

LunarDate solarToLunar(int year, int month, int day) {
    if (month < 1 || month > 12)
        throw InvalidArgumentError("month", "必须在 1..12", std::to_string(month), false);
    if (day < 1 || day > 31)
        throw InvalidArgumentError("day", "必须在 1..31", std::to_string(day), false);
    const std::string plain = std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
    if (day > gregorianMonthDays(year, month))
        throw InvalidArgumentError::withMessage("非法公历日期：" + plain);
    const auto asked = std::tuple(year, month, day);
    if (asked < asTuple(lunar_data::firstSupportedDay) || asked > asTuple(lunar_data::lastSupportedDay))
        throw InvalidArgumentError("date", "农历引擎只支持 1900-01-31..2100-12-31", isoDate(year, month, day));

    const auto& first = lunar_data::firstSupportedDay;
    // Zero-based day count: 1900-01-31 gives 0, which the loops below turn into day 1 of month 1
    // of lunar 1900.
    long long n = QDate(year, month, day).toJulianDay() - QDate(first.year, first.month, first.day).toJulianDay();

    int lunarYear = lunar_data::firstLunarYear;
    // Afterwards n is the offset within lunarYear, from 0 to one less than that year's length.
    while (n >= lunarYearDays(lunarYear)) {
        n -= lunarYearDays(lunarYear);
        ++lunarYear;
    }
    const int leap = leapMonthOf(lunarYear);
    for (int m = 1; m <= 12; ++m) {
        const int length = monthDaysOf(lunarYear, m);
        if (n < length) return {lunarYear, m, static_cast<int>(n) + 1, false, length};
        n -= length;
        // The leap month comes right after the month whose number it shares, so its days must be
        // used up before month m + 1 is tried.
        if (m == leap) {
            const int leapLength = leapMonthDaysOf(lunarYear);
            if (n < leapLength) return {lunarYear, m, static_cast<int>(n) + 1, true, leapLength};
            n -= leapLength;
        }
    }
    // Reached only if the month lengths visited sum to less than lunarYearDays. A table entry with
    // a leap number above 12 could do that: its leap month is counted in the year but never
    // visited by the loop.
    throw StateError("农历表解码异常：" + plain);
}

} // namespace zp
