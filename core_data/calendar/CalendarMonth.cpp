/*
 * Turns date texts into what a month view draws: a grid of cells, weekday labels and day titles.
 * Keys are parsed strictly, and one that does not parse gives an empty result or comes back
 * unchanged, without an exception. The weekday functions build on each other, so an empty label is
 * how a title learns that its text is no date.
 */
#include "core_data/calendar/CalendarMonth.h"

#include "core_domain/Dates.h"

#include <array>
#include <charconv>

namespace zp {

namespace {

// Accepts digits only, so signs and blanks are refused; what from_chars can still reject is a
// number too large for int.
std::optional<int> wholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

DayStats CalendarDaySummary::dayStats() const {
    return {.planned = planCount,
            .done = doneCount,
            .doneWithNote = doneWithNoteCount,
            .reviewed = hasReview,
            .moodRecorded = moodFailed || moodAverage.has_value()};
}

std::vector<CalendarCell> buildMonthGrid(std::string_view monthKey, std::string_view markedDate) {
    std::size_t dash = monthKey.find('-');
    if (dash == std::string_view::npos || monthKey.find('-', dash + 1) != std::string_view::npos) return {};
    auto year = wholeNumber(monthKey.substr(0, dash));
    auto month = wholeNumber(monthKey.substr(dash + 1));
    if (!year || !month || *month < 1 || *month > 12) return {};
    QDate firstOfMonth(*year, *month, 1);
    if (!firstOfMonth.isValid()) return {};

    // Steps back to Monday: 2025-01-01 is a Wednesday, day 3, so the grid starts two days earlier,
    // on 2024-12-30.
    const QDate firstCell = firstOfMonth.addDays(-(isoWeekday(firstOfMonth) - 1));
    std::vector<CalendarCell> cells;
    cells.reserve(42);
    for (int i = 0; i < 42; ++i) {
        QDate d = firstCell.addDays(i);
        std::string date = isoDate(d);
        // Compared before date is moved into the cell.
        bool marked = date == markedDate;
        cells.push_back({.date = std::move(date),
                         .inMonth = d.year() == *year && d.month() == *month,
                         .isWeekend = isoWeekday(d) >= 6,
                         .isMarked = marked});
    }
    return cells;
}

std::string weekdayLabel(std::string_view date) {
    static constexpr std::array<const char*, 7> labels = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    auto parsed = parseIsoDate(date);
    if (!parsed) return "";
    return labels[isoWeekday(*parsed) - 1];
}

std::string dateTitle(std::string_view date) {
    std::string label = weekdayLabel(date);
    if (label.empty()) return std::string(date);
    return std::string(date) + " " + label;
}

} // namespace zp
