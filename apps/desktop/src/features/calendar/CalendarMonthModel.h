#pragma once

#include "core_data/calendar/CalendarMonth.h"
#include "core_db/tables/PlanItemTable.h"
#include "core_domain/Entities.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zp {

class AppLocalizations;

// Caption lines under the day numbers, by "YYYY-MM-DD"; dates without captions are absent.
using DateCaptions = std::map<std::string, QStringList>;

// Anything recorded that day: plan items, a scheduled habit, noted results, a review or a mood.
bool dayHasRecords(const CalendarDaySummary& day);

// The month's elapsed days and how each of them stands; elapsed = closed + gaps + unrecorded.
struct CalendarMonthTally {
    int elapsed = 0;
    int closed = 0;
    int gaps = 0;
    int unrecorded = 0;

    // Only summaries dated inside the month key and not after today count.
    static CalendarMonthTally of(const std::vector<CalendarDaySummary>& days, std::string_view monthKey);
    bool operator==(const CalendarMonthTally&) const = default;
};

enum class CalendarCellBorder { none, today, unrecorded };
enum class CalendarNumberTone { ink, meta, faint };

// Everything one grid cell draws, decided here so that the widget only paints.
struct CalendarCellState {
    CalendarCell cell; // isMarked: today's cell
    std::optional<CalendarDaySummary> summary;
    QStringList festivals;  // empty outside the shown month
    QStringList contacts;   // empty outside the shown month
    bool afterToday = false;
    bool hasRecords = false;
    bool marksVisible = false;
    ChannelClosures channels; // all open without a summary
    int closed = 0;

    bool isToday() const { return cell.isMarked; }
    bool sealed() const { return closed == 4; }
    // 0 for no wash, else wash1..wash4.
    int wash() const { return marksVisible ? closed : 0; }
    CalendarCellBorder border() const;
    CalendarNumberTone numberTone() const;
    // What a screen reader announces.
    QString accessibleLabel(const AppLocalizations& l10n) const;
};

// The 42 cells of the month key around today; none for a malformed key.
std::vector<CalendarCellState> calendarCells(std::string_view monthKey, const std::vector<CalendarDaySummary>& days,
                                             const std::string& today, const DateCaptions& festivals,
                                             const DateCaptions& contacts);

// The day of month without a leading zero; the text itself when it is not a date.
QString dayNumberText(const std::string& date);

// The month key delta months away, "YYYY-MM"; the key itself when it is not a month.
std::string shiftMonthKey(const std::string& monthKey, int delta);

// Festival names on each day of the month; without lunar ones only the Gregorian-date festivals.
DateCaptions festivalCaptions(const std::string& monthKey, const std::set<std::string>& disabledKeys,
                              bool includeLunar, const AppLocalizations& l10n);
// "<name>·<type>" on each date of the month key's year, by name then type; a 29 February
// event is left out of a common year.
DateCaptions contactCaptions(const std::string& monthKey, const std::vector<ContactEvent>& events,
                             const AppLocalizations& l10n);

// "HH:mm" of a minute count, hours not wrapped: 1440 reads "24:00".
QString clockLabel(std::int64_t minute);
QString planTimeLabel(const PlanItemData& item, const AppLocalizations& l10n);
QString planSourceLabel(const PlanItemData& item, const AppLocalizations& l10n);
// Empty for a status without a label.
QString planStatusLabel(const std::string& status, const AppLocalizations& l10n);

} // namespace zp
