/*
 * Turns stored plan items into the entries of a day grid and does the minute arithmetic for
 * placing and dragging them. The hour preferences become a DayWindow, whose start cuts the entries
 * and bounds the rounding functions. Times are minutes of the day, with 1440 for midnight at the
 * end. The functions share no state, and the current date and minute are passed in.
 */
#include "core_data/stores/SlotModel.h"

#include "core_data/preferences/AppPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace zp {

DayWindow DayWindow::fromHours(int startHour, int endHour) {
    const int start = std::clamp(startHour, 0, 23);
    // An end past the start is only capped, so -3 and 30 give 0..24. Otherwise the window lasts
    // one hour: 20 and 8 give 20..21.
    const int end = start < endHour ? std::clamp(endHour, 1, 24) : std::min(start + 1, 24);
    return DayWindow(start, end);
}

std::size_t DayWindow::hash() const {
    return std::hash<int>()(startHour_) * 31u + std::hash<int>()(endHour_);
}

std::string toText(const DayWindow& window) {
    return "DayWindow(" + std::to_string(window.startHour()) + ".." + std::to_string(window.endHour()) + ")";
}

std::string toText(SlotKind kind) {
    switch (kind) {
    case SlotKind::habit: return "SlotKind.habit";
    case SlotKind::backfill: return "SlotKind.backfill";
    case SlotKind::done: return "SlotKind.done";
    case SlotKind::plannedOpen: return "SlotKind.plannedOpen";
    }
    return "SlotKind.plannedOpen";
}

std::string toText(GridOrigin origin) {
    return origin == GridOrigin::recurring ? "GridOrigin.recurring" : "GridOrigin.learning";
}

DayWindow dayWindowOf(const AppPreferences& preferences) {
    return DayWindow::fromHours(preferences.dailyStartHour, preferences.dailyEndHour);
}

bool isBackfill(const std::string& date, int nowMinute, int startMinute, const std::string& today) {
    // Dates are compared as text, so both must use the same zero-padded form.
    if (date < today) return true;
    return date == today && nowMinute >= startMinute;
}

namespace {

std::optional<GridOrigin> originOf(const std::optional<std::string>& ref) {
    if (!ref || ref->empty()) return std::nullopt;
    if (ref->starts_with("recurring:")) return GridOrigin::recurring;
    if (ref->starts_with("learning:")) return GridOrigin::learning;
    return std::nullopt;
}

} // namespace

std::vector<GridEntry> gridEntriesOf(const std::vector<PlanItemData>& rows, const std::string& date, int nowMinute,
                                     const std::string& today, const DayWindow& window) {
    const std::int64_t lower = window.startMinute();
    std::vector<GridEntry> out;
    for (const auto& row : rows) {
        if (!row.plannedStart || !row.plannedEnd) continue;
        if (*row.plannedStart >= *row.plannedEnd) continue;
        // With a window from 06:00, an item from 300 to 420 is cut to 360..420. One from 300 to
        // 350 collapses to 360..360 and is dropped below. The window's end is not applied, so
        // later items stay in the list.
        const std::int64_t start = std::clamp<std::int64_t>(*row.plannedStart, lower, 1440);
        const std::int64_t end = std::clamp<std::int64_t>(*row.plannedEnd, lower, 1440);
        if (start >= end) continue;

        GridEntry entry{.id = row.id,
                        .title = row.title,
                        .startMinute = static_cast<int>(start),
                        .endMinute = static_cast<int>(end),
                        .done = row.status == "done",
                        .origin = originOf(row.originRef)};
        // Study sessions are written when they happen, so they never read as entered late.
        // Decided on the stored start: cutting the entry at the window must not change its kind.
        const int storedStart = static_cast<int>(std::clamp<std::int64_t>(*row.plannedStart, 0, 1440));
        const bool backfill =
            entry.origin != GridOrigin::learning && isBackfill(date, nowMinute, storedStart, today);
        // The order sets the priority: a habit stays a habit even when late, and a done item from
        // an earlier day shows as backfill, with its done flag still set.
        if (row.isHabitRef == 1) entry.kind = SlotKind::habit;
        else if (backfill) entry.kind = SlotKind::backfill;
        else if (entry.done) entry.kind = SlotKind::done;
        else entry.kind = SlotKind::plannedOpen;
        out.push_back(std::move(entry));
    }
    // Stable, so entries with the same start keep the order of the rows passed in.
    std::stable_sort(out.begin(), out.end(),
                     [](const GridEntry& a, const GridEntry& b) { return a.startMinute < b.startMinute; });
    return out;
}

int minuteDeltaOfDrag(double pixels, double quarterWidth) {
    if (quarterWidth <= 0) return 0;
    // With a quarter 100 pixels wide, 50 pixels are 7.5 minutes and give 8; -50 give -8.
    return static_cast<int>(std::lround(pixels / quarterWidth * 15));
}

std::string formatMinute(int minute) {
    // 1440 is let through and prints as "24:00".
    const int m = std::clamp(minute, 0, 1440);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", m / 60, m % 60);
    return text;
}

int alignMinuteDown(int minute, const DayWindow& window) {
    if (minute < window.startMinute()) return window.startMinute();
    if (minute > 1440) return 1440;
    // 607 becomes 600. The window starts on a full hour, so rounding down cannot pass it.
    return minute - minute % 15;
}

int alignMinuteUp(int minute, const DayWindow& window) {
    if (minute < window.startMinute()) return window.startMinute();
    if (minute >= 1440) return 1440;
    const int rest = minute % 15;
    // 607 leaves a rest of 7 and becomes 615, while 600 stays. 1439 becomes 1440, so the result
    // never passes the day's end.
    return rest == 0 ? minute : minute + 15 - rest;
}

} // namespace zp
