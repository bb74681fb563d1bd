/*
 * Turns years, months and ISO weeks into UTC instants and back, using plain day numbers for the
 * arithmetic. The factories check their ranges before constructing, so the other methods can rely
 * on the year and on the optional that belongs to the unit being set. fromStartMillis and previous
 * go through the same factories and therefore throw when the result leaves years 1 to 9999. Ends
 * are found as the next period's start minus one millisecond, and QDateTime appears only when a
 * result is handed out.
 */
#include "core_domain/GoalPeriod.h"

#include "core_domain/Errors.h"
#include "core_domain/Hash.h"
#include "core_domain/IntegerMath.h"

#include <QTimeZone>

#include <string>

namespace zp {

namespace {

constexpr std::int64_t msPerDay = 86'400'000;


// Proleptic Gregorian day numbers (days since 1970-01-01) with astronomical years, so the ISO
// arithmetic below also works for the years around 1 that the range checks then refuse.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. The 153/5 step yields the month lengths: 1 March gives
    // 0, 1 April 31, 1 January 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 shifts day 0 from 0000-03-01 to 1970-01-01. For that
    // date era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

// Inverse of daysFromCivil, with the same March-based years; the last line moves January and
// February back into the following civil year.
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365, so the last day of a leap year does
    // not spill into the next year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

// 1 = Monday ... 7 = Sunday; day 0 (1970-01-01) was a Thursday.
int isoWeekdayOfDays(std::int64_t days) { return static_cast<int>(days + 3 - floorDiv(days + 3, 7) * 7) + 1; }

std::int64_t isoWeekStartDays(std::int64_t isoYear, std::int64_t isoWeek) {
    // 4 January is in ISO week 1 of every year. In 2025 it is a Saturday, so going back 5 days
    // gives Monday 2024-12-30, and week 7 starts 42 days later on 2025-02-10.
    const std::int64_t jan4 = daysFromCivil(isoYear, 1, 4);
    return jan4 - (isoWeekdayOfDays(jan4) - 1) + (isoWeek - 1) * 7;
}

// A week belongs to the year that holds its Thursday: 2024-12-30 maps to 2025-01-02 and so counts
// towards 2025.
std::int64_t isoThursdayDays(std::int64_t days) { return days + (4 - isoWeekdayOfDays(days)); }

std::int64_t isoWeeksInYearOf(std::int64_t isoYear) {
    // 28 December is always in the last ISO week. In 2020 it lies 364 days after the start of week
    // 1, giving 364 / 7 + 1 = 53.
    return floorDiv(daysFromCivil(isoYear, 12, 28) - isoWeekStartDays(isoYear, 1), 7) + 1;
}

int isoWeekOfDays(std::int64_t days) {
    const std::int64_t thursday = isoThursdayDays(days);
    const std::int64_t isoYear = civilFromDays(thursday).year;
    return static_cast<int>(floorDiv(thursday - isoWeekStartDays(isoYear, 1), 7) + 1);
}

std::int64_t daysOf(const QDate& date) {
    // QDate counts 1 BC as year -1; the day numbers above count it as year 0.
    const int y = date.year() < 0 ? date.year() + 1 : date.year();
    return daysFromCivil(y, date.month(), date.day());
}

QDateTime utcAt(std::int64_t millis) { return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()); }

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

} // namespace

void GoalPeriod::checkYear(int year) {
    if (year < 1 || year > 9999)
        throw InvalidArgumentError("year", "年份必须在 1..9999", std::to_string(year), false);
}

GoalPeriod GoalPeriod::year(int year) {
    checkYear(year);
    return GoalPeriod(GoalPeriodUnit::year, year, std::nullopt, std::nullopt);
}

GoalPeriod GoalPeriod::month(int year, int month) {
    checkYear(year);
    if (month < 1 || month > 12)
        throw InvalidArgumentError("month", "月份必须在 1..12", std::to_string(month), false);
    return GoalPeriod(GoalPeriodUnit::month, year, month, std::nullopt);
}

GoalPeriod GoalPeriod::week(int isoYear, int isoWeek) {
    checkYear(isoYear);
    // The year is checked first because the upper limit, 52 or 53, depends on it.
    const int weeks = isoWeeksInYear(isoYear);
    if (isoWeek < 1 || isoWeek > weeks) {
        const std::string n = std::to_string(weeks);
        throw InvalidArgumentError("week",
                                   "ISO 周号必须在 1.." + n + " 之间（" + std::to_string(isoYear) + " 年有 " + n + " 周）",
                                   std::to_string(isoWeek), false);
    }
    return GoalPeriod(GoalPeriodUnit::week, isoYear, std::nullopt, isoWeek);
}

GoalPeriod GoalPeriod::fromStartMillis(std::int64_t millis, GoalPeriodUnit unit) {
    // Rounds down, so -1 ms falls on day -1 (1969-12-31) and not on day 0.
    const std::int64_t days = floorDiv(millis, msPerDay);
    const Civil t = civilFromDays(days);
    // Every instant's year fits an int (about ±292 million years); the factories refuse it.
    const auto asYear = [](std::int64_t y) { return static_cast<int>(y); };
    switch (unit) {
    case GoalPeriodUnit::week:
        // The year must come from the Thursday too; t.year would pair 2024-12-30 with week 1 of
        // 2024.
        return week(asYear(civilFromDays(isoThursdayDays(days)).year), isoWeekOfDays(days));
    case GoalPeriodUnit::month:
        return month(asYear(t.year), t.month);
    case GoalPeriodUnit::year:
        break;
    }
    return year(asYear(t.year));
}

std::int64_t GoalPeriod::startMillis() const {
    switch (unit_) {
    case GoalPeriodUnit::week:
        return isoWeekStartDays(year_, *week_) * msPerDay;
    case GoalPeriodUnit::month:
        return daysFromCivil(year_, *month_, 1) * msPerDay;
    case GoalPeriodUnit::year:
        break;
    }
    return daysFromCivil(year_, 1, 1) * msPerDay;
}

std::int64_t GoalPeriod::endMillis() const {
    std::int64_t next = 0;
    switch (unit_) {
    case GoalPeriodUnit::week:
        next = (isoWeekStartDays(year_, *week_) + 7) * msPerDay;
        break;
    case GoalPeriodUnit::month:
        // Works on day numbers and not through month(), so December 9999 still has an end although
        // year 10000 would be refused.
        next = (*month_ == 12 ? daysFromCivil(year_ + 1, 1, 1) : daysFromCivil(year_, *month_ + 1, 1)) * msPerDay;
        break;
    case GoalPeriodUnit::year:
        next = daysFromCivil(year_ + 1, 1, 1) * msPerDay;
        break;
    }
    return next - 1;
}

QDateTime GoalPeriod::startUtc() const { return utcAt(startMillis()); }

QDateTime GoalPeriod::endUtc() const { return utcAt(endMillis()); }

GoalPeriod GoalPeriod::previous() const {
    switch (unit_) {
    case GoalPeriodUnit::week:
        if (*week_ > 1) return week(year_, *week_ - 1);
        // Week 1 steps back to the last week of the year before, which may be 53: 2021-W01 gives
        // 2020-W53. From year 1 the factory throws.
        return week(year_ - 1, isoWeeksInYear(year_ - 1));
    case GoalPeriodUnit::month:
        return *month_ == 1 ? month(year_ - 1, 12) : month(year_, *month_ - 1);
    case GoalPeriodUnit::year:
        break;
    }
    return year(year_ - 1);
}

std::string GoalPeriod::label() const {
    switch (unit_) {
    case GoalPeriodUnit::week:
        return std::to_string(year_) + "-W" + twoDigits(*week_);
    case GoalPeriodUnit::month:
        return std::to_string(year_) + "-" + twoDigits(*month_);
    case GoalPeriodUnit::year:
        break;
    }
    return std::to_string(year_);
}

// Makes no range check, unlike week(): a week number past the year's last simply runs on into the
// next year.
QDateTime GoalPeriod::isoWeekStart(int isoYear, int isoWeek) { return utcAt(isoWeekStartDays(isoYear, isoWeek) * msPerDay); }

int GoalPeriod::isoWeeksInYear(int isoYear) { return static_cast<int>(isoWeeksInYearOf(isoYear)); }

int GoalPeriod::isoWeekOf(const QDate& date) { return isoWeekOfDays(daysOf(date)); }

// Can differ from the calendar year: 2021-01-01 is a Friday whose Thursday is 2020-12-31, so the
// result is 2020.
int GoalPeriod::isoYearOf(const QDate& date) {
    return static_cast<int>(civilFromDays(isoThursdayDays(daysOf(date))).year);
}

std::size_t GoalPeriod::hash() const { return hashOf(unit_, year_, month_, week_); }

} // namespace zp
