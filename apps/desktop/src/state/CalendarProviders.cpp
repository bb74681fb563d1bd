/*
 * Turns plan items, habits, check-ins and day logs into figures for the month calendar, the day
 * statistics and the mood views. The month summary creates a record for each day first, then fills
 * those records from one table after another. Dates are handled as ISO strings, whose text order
 * is also their date order; comparisons and the map's ordering rely on this. The providers that
 * query repositories directly also follow the tables they read, so that a change leads to a new
 * computation.
 */
#include "apps/desktop/src/state/CalendarProviders.h"

#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>

namespace zp {

namespace {

// Text made only of whitespace counts as empty.
bool hasText(const std::string& text) { return !QString::fromStdString(text).trimmed().isEmpty(); }

bool hasReview(const std::optional<DayLogData>& log) {
    return log && (hasText(log->good) || hasText(log->improve) || hasText(log->learning));
}

std::vector<std::optional<std::int64_t>> moodValues(const DayLogData& log) {
    return {log.mood1, log.mood2, log.mood3, log.mood4, log.mood5, log.mood6, log.mood7, log.mood8};
}

// Only recorded scores count: 4 and 2 with six columns empty give 6 / 2 = 3. With no score at all
// the result is empty rather than 0, which also avoids dividing by zero.
std::optional<double> moodAverageOf(const DayLogData& log) {
    double sum = 0;
    int count = 0;
    for (const auto& v : moodValues(log))
        if (v) {
            sum += static_cast<double>(*v);
            ++count;
        }
    if (count == 0) return std::nullopt;
    return sum / count;
}

// Only the first two parts are read, so a full date is accepted as well and yields the first day
// of its month.
QDate firstOfMonthKey(const std::string& key) {
    QStringList parts = QString::fromStdString(key).split(QLatin1Char('-'));
    if (parts.size() < 2) throw InvalidArgumentError("monthKey", "不是月份：" + key, key);
    bool yearOk = false, monthOk = false;
    int year = parts[0].toInt(&yearOk);
    int month = parts[1].toInt(&monthOk);
    if (!yearOk || !monthOk) throw InvalidArgumentError("monthKey", "不是月份：" + key, key);
    // Month 13 is January of the next year, month 0 December of the one before.
    QDate first = QDate(year, 1, 1).addMonths(month - 1);
    if (!first.isValid()) throw InvalidArgumentError("monthKey", "不是月份：" + key, key);
    return first;
}

CalendarMonthSummary summarizeMonth(ZenPlotRepositories& repos, const std::string& key, const std::string& today) {
    QDate first = firstOfMonthKey(key);
    // Going to the next month's first day and back by one gives the right end for months of any
    // length, leap years included.
    QDate last = first.addMonths(1).addDays(-1);
    std::string from = isoDate(first), to = isoDate(last);

    auto items = repos.planItem.listRange(from, to);
    auto checkins = repos.habit.listCheckinsRange(from, to);
    auto logs = repos.dayLog.listRange(from, to);
    auto habits = repos.habit.listActive();

    // Days without any data get a record too, so the result covers the whole month.
    std::map<std::string, CalendarDaySummary> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        CalendarDaySummary day;
        day.date = isoDate(d);
        day.isFuture = day.date > today;
        // The map's pair builds its key before its value, so the date is copied before the move
        // empties day.
        days.emplace(day.date, std::move(day));
    }
    for (const auto& item : items) {
        auto it = days.find(item.date);
        // Cancelled items count neither as planned nor as done.
        if (it == days.end() || item.status == "cancelled") continue;
        ++it->second.planCount;
        if (item.status == "done") {
            ++it->second.doneCount;
            if (hasText(item.resultNote)) ++it->second.doneWithNoteCount;
        }
    }
    for (const auto& checkin : checkins) {
        auto it = days.find(checkin.date);
        if (it != days.end() && checkin.status == "done") ++it->second.habitDoneCount;
    }
    for (const auto& log : logs) {
        auto it = days.find(log.date);
        if (it == days.end()) continue;
        it->second.moodAverage = moodAverageOf(log);
        it->second.moodFailed = log.moodFailed == 1;
        it->second.hasReview = hasReview(log);
    }
    // Each habit is tested against each day of the month. A day before the habit's start date is
    // not due, even if the schedule matches it.
    for (const auto& habit : habits)
        for (auto& [date, day] : days)
            if (HabitRepository::isScheduledFor(habit, date) && habit.startDate <= date) ++day.habitDueCount;

    CalendarMonthSummary out;
    // The map iterates in key order, so the days come out from first to last. They can be moved
    // out because the map is not used again.
    for (auto& [date, day] : days) out.days.push_back(std::move(day));
    return out;
}

} // namespace

const ProviderFamily<std::string, AsyncProvider<CalendarMonthSummary>> calendarMonthProvider{
    "calendarMonthProvider", [](Ref& ref, const std::string& key) {
        auto repos = ref.watch(repositoriesProvider);
        auto today = ref.watch(todayProvider);
        readAgainWhenChanged(ref, {"plan_item", "habit_checkin", "day_log", "habit"});
        return summarizeMonth(*repos, key, today);
    }};

const Provider<DayStats> dayStatsProvider{"dayStatsProvider", [](Ref& ref) {
    auto items = ref.watch(planItemsProvider);
    auto log = ref.watch(dayLogProvider);
    std::vector<PlanItemStat> stats;
    // While the items are not available the statistics are computed from an empty list, and a
    // missing log counts as no mood and no review.
    if (items.hasData())
        for (const auto& item : items.value()) stats.push_back({item.status, hasText(item.resultNote)});
    std::optional<DayLogData> day = log.hasData() ? log.value() : std::nullopt;
    bool moodRecorded = false;
    if (day) {
        // A mood marked as failed counts as recorded even when all eight scores are empty.
        moodRecorded = day->moodFailed == 1;
        for (const auto& v : moodValues(*day)) moodRecorded = moodRecorded || v.has_value();
    }
    return computeDayStats(stats, moodRecorded, hasReview(day));
}};

const ProviderFamily<DayLogData, Provider<MoodSummary>, DayLogRowOrder> moodProvider{
    "moodProvider", [](Ref&, const DayLogData& row) {
        MoodSummary out;
        out.scores = MoodRules::fromColumns(moodColumnsOfDayLog(row));
        out.failed = row.moodFailed != 0;
        out.moodNote = row.moodNote;
        return out;
    }};

const ProviderFamily<int, AsyncProvider<MoodDimensionHistory>> moodDimensionHistoryProvider{
    "moodDimensionHistoryProvider", [](Ref& ref, int days) {
        // Returns before anything is watched, so an empty range follows neither the date nor the
        // table.
        if (days < 1) return MoodDimensionHistory{};
        auto today = ref.watch(todayProvider);
        // The day_log table itself is followed rather than dayLogProvider: that one writes the
        // table while it computes, and a provider that watched both would be asked to read it
        // in the middle of its own computation.
        auto repos = ref.watch(repositoriesProvider);
        readAgainWhenChanged(ref, {"day_log"});
        // Both ends of the range are included: for 7 days the shift is 1 - 7 = -6, and that day
        // through today makes 7.
        std::string start = shiftIsoDate(today, 1 - days);
        auto logs = repos->dayLog.listRange(start, today);
        return MoodDimensionHistory{moodDailyDimensionPoints(start, today, logs),
                                    moodWeeklyDimensionPoints(start, today, logs)};
    }};

// Dashes are removed before the length check, so "2024-05" and "202405" both give 5, while
// "2024-5" leaves five characters and gives no value. Unlike firstOfMonthKey(), a bad key does not
// throw, and months outside 1 to 12 are refused rather than carried into another year.
std::optional<int> monthOfKey(std::string_view monthKey) {
    QString text = QString::fromUtf8(monthKey.data(), static_cast<qsizetype>(monthKey.size()));
    text = text.remove(QLatin1Char('-')).trimmed();
    if (text.size() != 6) return std::nullopt;
    bool ok = false;
    int month = text.mid(4).toInt(&ok);
    if (!ok || month < 1 || month > 12) return std::nullopt;
    return month;
}

} // namespace zp
