#pragma once

#include <cstdint>
#include <optional>

namespace zp {

// The units an estimated duration is typed in, in chip order.
enum class EstUnit { minute, hour, day, week, month };

// Minutes of one unit: a day is 24 hours, a week 7 days, a month 30 days.
std::int64_t minutesPerUnit(EstUnit unit);

// The number in the unit as whole minutes, halves away from zero; none below one minute.
std::optional<std::int64_t> estMinutesOf(EstUnit unit, double number);

} // namespace zp
