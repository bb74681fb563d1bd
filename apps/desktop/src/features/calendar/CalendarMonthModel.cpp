/*
 * Turns month data into what the calendar shows: a state for each grid cell, a tally of the month,
 * and the texts for captions and plan items. The caption builders return maps keyed by ISO date,
 * which calendarCells joins with the day summaries by the same key. The functions share no state
 * and work from their arguments alone. Dates stay "YYYY-MM-DD" strings for lookups and comparisons
 * and become QDate only for calendar arithmetic.
 */
#include "apps/desktop/src/features/calendar/CalendarMonthModel.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_data/calendar/Festivals.h"
#include "core_domain/Dates.h"

#include <QDate>

#include <algorithm>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

bool startsWith(const std::optional<std::string>& text, std::string_view prefix) {
    return text && text->rfind(prefix, 0) == 0;
}

// The first of a "YYYY-MM" key; invalid for anything else.
QDate firstOfMonth(const std::string& monthKey) {
    // Callers must test isValid() before they use the result.
    const auto first = parseIsoDate(monthKey + "-01");
    return first && monthKey.size() == 7 ? *first : QDate();
}

} // namespace

// One due habit is enough, and so is a failed mood. The average counts by being present, so an
// average of zero is a record too.
bool dayHasRecords(const CalendarDaySummary& day) {
    return day.planCount > 0 || day.habitDueCount > 0 || day.doneWithNoteCount > 0 || day.hasReview ||
           day.moodFailed || day.moodAverage.has_value();
}

CalendarMonthTally CalendarMonthTally::of(const std::vector<CalendarDaySummary>& days, std::string_view monthKey) {
    CalendarMonthTally out;
    const std::string prefix = std::string(monthKey) + "-";
    for (const auto& day : days) {
        // The list may reach into neighbouring months: for "2024-05" only dates starting with
        // "2024-05-" count, and future days are left out.
        if (day.date.rfind(prefix, 0) != 0 || day.isFuture) continue;
        ++out.elapsed;
        // Each counted day lands in exactly one group, so elapsed equals closed + gaps +
        // unrecorded. Ten elapsed days with three sealed and five others with records leave two
        // unrecorded.
        if (day.channels().sealed())
            ++out.closed;
        else if (dayHasRecords(day))
            ++out.gaps;
        else
            ++out.unrecorded;
    }
    return out;
}

CalendarCellBorder CalendarCellState::border() const {
    // Today comes first, so it keeps its own border even while it has no records.
    if (isToday()) return CalendarCellBorder::today;
    if (cell.inMonth && !afterToday && !hasRecords) return CalendarCellBorder::unrecorded;
    return CalendarCellBorder::none;
}

CalendarNumberTone CalendarCellState::numberTone() const {
    if (isToday()) return CalendarNumberTone::ink;
    if (!cell.inMonth) return CalendarNumberTone::faint;
    // A past day without records falls through to the same faint tone as a future day; the border
    // tells the two apart.
    if (!afterToday && hasRecords) return cell.isWeekend ? CalendarNumberTone::meta : CalendarNumberTone::ink;
    return CalendarNumberTone::faint;
}

QString CalendarCellState::accessibleLabel(const AppLocalizations& l10n) const {
    const bool future = summary && summary->isFuture;
    // A day inside the month that has no summary is also described as belonging to another month.
    const bool otherMonth = !(cell.inMonth && summary);
    return l10n.calendarCellStateSemantics(qs(cell.date), closed, future, hasRecords, otherMonth);
}

std::vector<CalendarCellState> calendarCells(std::string_view monthKey, const std::vector<CalendarDaySummary>& days,
                                             const std::string& today, const DateCaptions& festivals,
                                             const DateCaptions& contacts) {
    std::map<std::string, const CalendarDaySummary*> byDate;
    // The map points into days, which outlives it. If a date occurs twice, the later summary wins.
    for (const auto& day : days) byDate[day.date] = &day;
    std::vector<CalendarCellState> out;
    for (const CalendarCell& cell : buildMonthGrid(monthKey, today)) {
        CalendarCellState state;
        state.cell = cell;
        // The summary is copied, so the returned cells do not depend on days.
        if (auto it = byDate.find(cell.date); it != byDate.end()) state.summary = *it->second;
        // Cells outside the month keep empty captions even if the maps hold their date.
        if (cell.inMonth) {
            if (auto it = festivals.find(cell.date); it != festivals.end()) state.festivals = it->second;
            if (auto it = contacts.find(cell.date); it != contacts.end()) state.contacts = it->second;
        }
        // Comparing strings works because ISO dates sort in calendar order: "2024-09-30" is less
        // than "2024-10-01".
        state.afterToday = cell.date > today;
        state.hasRecords = state.summary && dayHasRecords(*state.summary);
        state.marksVisible = cell.inMonth && !state.afterToday && state.hasRecords;
        if (state.summary) state.channels = state.summary->channels();
        const auto bits = state.channels.bits();
        // Counts the channels that are set: true, false, true gives 2.
        state.closed = static_cast<int>(std::count(bits.begin(), bits.end(), true));
        out.push_back(std::move(state));
    }
    return out;
}

QString dayNumberText(const std::string& date) {
    const auto day = parseIsoDate(date);
    // "2024-05-07" becomes "7"; a text that does not parse is shown as it is.
    return day ? QString::number(day->day()) : qs(date);
}

std::string shiftMonthKey(const std::string& monthKey, int delta) {
    const QDate first = firstOfMonth(monthKey);
    if (!first.isValid()) return monthKey;
    // Counting from the first of the month avoids any clamping at month ends: "2024-01" shifted by
    // -1 passes through 2023-12-01 and gives "2023-12". An invalid key comes back unchanged.
    return isoDate(first.addMonths(delta)).substr(0, 7);
}

DateCaptions festivalCaptions(const std::string& monthKey, const std::set<std::string>& disabledKeys,
                              bool includeLunar, const AppLocalizations& l10n) {
    DateCaptions out;
    const QDate first = firstOfMonth(monthKey);
    if (!first.isValid()) return out;
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
        const std::string date = isoDate(d);
        QStringList labels;
        for (const auto& key : festivalsOn(date, disabledKeys, includeLunar)) labels << l10n.festivalLabel(qs(key));
        // Days without a festival get no entry, so a found key always has at least one label.
        if (!labels.isEmpty()) out[date] = labels;
    }
    return out;
}

DateCaptions contactCaptions(const std::string& monthKey, const std::vector<ContactEvent>& events,
                             const AppLocalizations& l10n) {
    DateCaptions out;
    const QDate first = firstOfMonth(monthKey);
    if (!first.isValid()) return out;
    std::vector<ContactEvent> sorted = events;
    // Several events on one date are listed by name and then by type; equal ones keep their input
    // order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ContactEvent& a, const ContactEvent& b) {
        return std::tie(a.contactName, a.eventType) < std::tie(b.contactName, b.eventType);
    });
    for (const auto& event : sorted) {
        // The year comes from the month key but the month from the event, so the map covers events
        // of the whole year and calendarCells picks those it needs. A 29 February is skipped in a
        // year that lacks it.
        const QDate date(first.year(), event.month, event.day);
        if (!date.isValid()) continue;
        out[isoDate(date)] << qs(event.contactName) + QStringLiteral("·") + l10n.contactEventTypeLabel(qs(event.eventType));
    }
    return out;
}

// Minutes count from midnight: 545 gives 9 and 5, padded to "09:05". Nothing wraps, so 1440 reads
// "24:00".
QString clockLabel(std::int64_t minute) {
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

QString planTimeLabel(const PlanItemData& item, const AppLocalizations& l10n) {
    // Without a start the end is ignored, even if one is set.
    if (!item.plannedStart) return l10n.calendarDayPlanNoTime();
    if (!item.plannedEnd) return clockLabel(*item.plannedStart);
    return clockLabel(*item.plannedStart) + QStringLiteral("–") + clockLabel(*item.plannedEnd);
}

QString planSourceLabel(const PlanItemData& item, const AppLocalizations& l10n) {
    if (startsWith(item.originRef, "learning:")) return l10n.calendarSourceLearning();
    if (startsWith(item.originRef, "recurring:")) return l10n.calendarSourceRecurring();
    if (item.sourceType == "habit") return l10n.calendarSourceHabit();
    if (item.sourceType == "todo") return l10n.calendarSourceTodo();
    if (item.sourceType == "project") return l10n.calendarSourceProject();
    if (item.sourceType == "increment") return l10n.calendarSourceIncrement();
    return l10n.calendarSourceManual();
}

QString planStatusLabel(const std::string& status, const AppLocalizations& l10n) {
    if (status == "done") return l10n.calendarStatusDone();
    if (status == "cancelled") return l10n.calendarStatusCancelled();
    if (status == "deferred") return l10n.calendarStatusDeferred();
    // Any other status gives an empty string, on which planRow relies to leave the label out.
    return {};
}

} // namespace zp
