#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zp {

// Whether a recurring task runs on `date`: both bounds inclusive, a missing end is open.
// Any date that is not a real "YYYY-MM-DD" day (the date or a given bound) gives false.
bool isWithinRecurringRange(std::string_view date, std::optional<std::string_view> startDate,
                            std::optional<std::string_view> endDate);

// The task's start date when it is a real day (returned as given), otherwise the fallback.
std::string effectiveRecurringStartDate(std::optional<std::string_view> startDate, std::string_view fallback);

// "HH:MM"; throws InvalidArgumentError outside 0..1439.
std::string formatMinuteOfDay(std::int64_t minuteOfDay);

} // namespace zp
