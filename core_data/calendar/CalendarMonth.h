#pragma once

#include "core_data/calendar/DayStats.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zp {

// One date of a calendar month, as the month view draws it.
struct CalendarDaySummary {
    std::string date;
    std::int64_t doneCount = 0;
    std::int64_t planCount = 0;         // items not cancelled
    std::int64_t doneWithNoteCount = 0;
    std::int64_t habitDoneCount = 0;
    std::int64_t habitDueCount = 0;
    std::optional<double> moodAverage;  // none: no score recorded
    bool moodFailed = false;
    bool hasReview = false;
    bool isFuture = false;

    // Habit counts and isFuture play no part in the channels.
    DayStats dayStats() const;
    ChannelClosures channels() const { return dayStats().channels(); }
    bool operator==(const CalendarDaySummary&) const = default;
};

struct CalendarMonthSummary {
    std::vector<CalendarDaySummary> days; // one per date of the month, in date order

    bool operator==(const CalendarMonthSummary&) const = default;
};

struct CalendarCell {
    std::string date;
    bool inMonth = false;
    bool isWeekend = false;
    bool isMarked = false;

    bool operator==(const CalendarCell&) const = default;
};

// Six Monday-first weeks around the month "YYYY-MM" (the month may be unpadded); an empty
// list for a key that is not a month.
std::vector<CalendarCell> buildMonthGrid(std::string_view monthKey, std::string_view markedDate);

// "周一".."周日", or "" for a text that is not a date.
std::string weekdayLabel(std::string_view date);
// The date, a blank and its weekday label; the text alone when it is not a date.
std::string dateTitle(std::string_view date);

} // namespace zp
