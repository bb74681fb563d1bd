#pragma once

#include "core_db/tables/PlanItemTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zp {

struct AppPreferences;

// The hour rows the day grid shows: startHour 0..23, endHour startHour + 1..24.
class DayWindow {
public:
    // 06:00 to 24:00, the stored defaults.
    DayWindow() = default;
    // Any two integers; an end at or before the start gives a one-hour window.
    static DayWindow fromHours(int startHour, int endHour);

    int startHour() const { return startHour_; }
    int endHour() const { return endHour_; }
    int startMinute() const { return startHour_ * 60; }
    int endMinute() const { return endHour_ * 60; }
    // Pixels when every row keeps its minimum height.
    double height() const { return (endHour_ - startHour_) * 44.0; }

    bool operator==(const DayWindow&) const = default;
    std::size_t hash() const;

private:
    DayWindow(int start, int end) : startHour_(start), endHour_(end) {}

    int startHour_ = 6;
    int endHour_ = 24;
};

// "DayWindow(6..24)".
std::string toText(const DayWindow& window);

// The window of the user's "daily_start_hour" and "daily_end_hour".
DayWindow dayWindowOf(const AppPreferences& preferences);

// Declared order matters: the tiles' state labels follow it.
enum class SlotKind { habit, backfill, done, plannedOpen };

enum class GridOrigin { recurring, learning };

// "SlotKind.habit", "GridOrigin.learning".
std::string toText(SlotKind kind);
std::string toText(GridOrigin origin);

// One scheduled plan item as the grid sees it.
struct GridEntry {
    std::string id;
    std::string title;
    int startMinute = 0; // window start .. 1439
    int endMinute = 0;   // startMinute + 1 .. 1440
    SlotKind kind = SlotKind::plannedOpen;
    bool done = false;
    std::optional<GridOrigin> origin;

    bool operator==(const GridEntry&) const = default;
};

// The plan items of one date that have a time range, cut at the window's start, sorted by
// start. nowMinute is the current minute when the date is today, else -1.
std::vector<GridEntry> gridEntriesOf(const std::vector<PlanItemData>& rows, const std::string& date, int nowMinute,
                                     const std::string& today, const DayWindow& window = DayWindow());

// A slot counts as entered after the fact once its start has come (a slot starting this very
// minute included); every earlier date counts, no later one does.
bool isBackfill(const std::string& date, int nowMinute, int startMinute, const std::string& today);

// "HH:mm", clamped into 00:00..24:00.
std::string formatMinute(int minute);

// Whole minutes for a horizontal drag: one quarter column stands for 15 minutes, halves away
// from zero; 0 without a positive column width.
int minuteDeltaOfDrag(double pixels, double quarterWidth);

// Down to a quarter hour, kept within the window's start and 24:00.
int alignMinuteDown(int minute, const DayWindow& window = DayWindow());
// Up to a quarter hour, kept within the window's start and 24:00.
int alignMinuteUp(int minute, const DayWindow& window = DayWindow());

} // namespace zp
