#pragma once

#include "core_domain/GoalEnums.h"

#include <QDate>
#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zp {

// One year, month or ISO week that goals are set for. Periods are counted in UTC: a period
// starts at 00:00 UTC of its first day, and goal rows store those instants.
class GoalPeriod {
public:
    // Validating factories; they throw InvalidArgumentError for a year outside 1..9999 and for
    // a month or ISO week that the year does not have.
    static GoalPeriod year(int year);
    static GoalPeriod month(int year, int month);
    static GoalPeriod week(int isoYear, int isoWeek);
    // The period of `unit` that contains the instant, read in UTC.
    static GoalPeriod fromStartMillis(std::int64_t millis, GoalPeriodUnit unit);

    int year() const { return year_; }
    std::optional<int> month() const { return month_; }  // month periods only
    std::optional<int> week() const { return week_; }    // week periods only (ISO week)
    GoalPeriodUnit unit() const { return unit_; }

    // First and last millisecond of the period.
    QDateTime startUtc() const;
    QDateTime endUtc() const;
    std::int64_t startMillis() const;
    std::int64_t endMillis() const;

    // The period just before, of the same unit; there is none before year 1.
    GoalPeriod previous() const;

    // "2025", "2025-03", "2025-W07"
    std::string label() const;
    std::string toString() const { return label(); }

    // Monday 00:00 UTC of the ISO week.
    static QDateTime isoWeekStart(int isoYear, int isoWeek);
    static int isoWeeksInYear(int isoYear);
    // ISO week number and week-numbering year of a calendar date.
    static int isoWeekOf(const QDate& date);
    static int isoYearOf(const QDate& date);

    bool operator==(const GoalPeriod&) const = default;
    std::size_t hash() const;

private:
    GoalPeriod(GoalPeriodUnit unit, int year, std::optional<int> month, std::optional<int> week)
        : unit_(unit), year_(year), month_(month), week_(week) {}
    static void checkYear(int year);

    GoalPeriodUnit unit_;
    int year_;
    std::optional<int> month_;
    std::optional<int> week_;
};

} // namespace zp

template <>
struct std::hash<zp::GoalPeriod> {
    std::size_t operator()(const zp::GoalPeriod& period) const noexcept { return period.hash(); }
};
