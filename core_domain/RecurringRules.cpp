#include "core_domain/RecurringRules.h"

#include "core_domain/Errors.h"
#include "core_domain/Validate.h"

namespace zp {

namespace {

// A validated date is exactly "YYYY-MM-DD" with a four-digit year, so its text orders as the
// day does; comparing text also keeps year 0000 usable, which QDate cannot represent.
std::optional<std::string> tryParseCalendarDate(std::string_view text) {
    try {
        return Validate::calendarDate(text, "date");
    } catch (const DomainValidationException&) {
        return std::nullopt;
    }
}

} // namespace

bool isWithinRecurringRange(std::string_view date, std::optional<std::string_view> startDate,
                            std::optional<std::string_view> endDate) {
    const auto day = tryParseCalendarDate(date);
    if (!day) return false;
    if (startDate) {
        const auto start = tryParseCalendarDate(*startDate);
        if (!start || *day < *start) return false;
    }
    if (!endDate) return true;
    const auto end = tryParseCalendarDate(*endDate);
    return end && *day <= *end;
}

std::string effectiveRecurringStartDate(std::optional<std::string_view> startDate, std::string_view fallback) {
    if (startDate && tryParseCalendarDate(*startDate)) return std::string(*startDate);
    return std::string(fallback);
}

std::string formatMinuteOfDay(std::int64_t minuteOfDay) {
    if (minuteOfDay < 0 || minuteOfDay > 1439)
        throw InvalidArgumentError("minuteOfDay", "必须在 0..1439", std::to_string(minuteOfDay), false);
    const auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return two(minuteOfDay / 60) + ":" + two(minuteOfDay % 60);
}

} // namespace zp
