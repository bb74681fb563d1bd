/*
 * Turns stored habit check-ins into progress counts, week sums and check-in lists for the screens.
 * Apart from the habit list, which follows activeHabitsProvider, the providers reach the
 * repositories through reposReading with the tables they depend on. Progress has two routes, one
 * query per habit or one week read shared by many habits, and both cut the sum and floor the
 * target alike. Dates travel as "YYYY-MM-DD" text, and the helpers at the top do the date
 * arithmetic.
 */
#include "apps/desktop/src/state/HabitProviders.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "core_domain/EnumTraits.h"

#include <QDate>

#include <cmath>

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

std::optional<QDate> parseIso(const std::string& date) {
    // Ten bytes exactly, so a date with a time behind it is refused before parsing; the validity
    // check then refuses days such as "2024-02-30".
    if (date.size() != 10) return std::nullopt;
    QDate d = QDate::fromString(QString::fromStdString(date), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

std::string formatIso(const QDate& d) {
    // Zero padding keeps text order equal to date order for four-digit years: 5 March 2024 becomes
    // "2024-03-05", not "2024-3-5".
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .toStdString();
}

// Folding the shifted seed back in makes the result depend on the order of the parts, and two
// equal parts do not cancel out as they would under a plain xor.
void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

} // namespace

namespace habit_dates {

std::string shiftIsoDate(const std::string& date, int days) {
    auto d = parseIso(date);
    // Shifting goes through the calendar, so month ends and leap days come out right: "2024-02-28"
    // shifted by 2 gives "2024-03-01".
    return d ? formatIso(d->addDays(days)) : date;
}

std::string mondayOf(const std::string& date) {
    auto d = parseIso(date);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the shift lies between 0 and -6:
    // Wednesday "2024-05-15" moves by -2 to "2024-05-13".
    return d ? formatIso(d->addDays(1 - d->dayOfWeek())) : date;
}

} // namespace habit_dates

bool HabitProgressQuery::weekly() const {
    // An absent unit is handed on as nullopt, so fromCode decides what it means. The view points
    // into frequencyUnit, which outlives the call.
    return fromCode<HabitFrequencyUnit>(frequencyUnit ? std::optional<std::string_view>(*frequencyUnit)
                                                      : std::nullopt) == HabitFrequencyUnit::week;
}

std::size_t hashOf(const HabitProgressQuery& q) {
    std::size_t seed = 0;
    combine(seed, std::hash<std::string>{}(q.habitId));
    combine(seed, std::hash<std::string>{}(q.date));
    // An absent option adds a fixed filler, so two queries that compare equal also hash equal. A
    // field added to the query belongs here and in toKeyText too.
    combine(seed, q.frequencyUnit ? std::hash<std::string>{}(*q.frequencyUnit) : 0x51ULL);
    combine(seed, q.frequencyTimes ? std::hash<std::int64_t>{}(*q.frequencyTimes) : 0x52ULL);
    return seed;
}

std::string toKeyText(const HabitProgressQuery& q) {
    // "-" stands for an absent option: "h1,2024-05-15,week,3" against "h1,2024-05-15,-,-".
    return q.habitId + "," + q.date + "," + q.frequencyUnit.value_or("-") + "," +
           (q.frequencyTimes ? std::to_string(*q.frequencyTimes) : "-");
}

const ProviderFamily<HabitProgressQuery, AsyncProvider<HabitProgress>> habitProgressProvider{
    "habitProgressProvider", [](Ref& ref, const HabitProgressQuery& q) {
        auto& habits = reposReading(ref, {"habit", "habit_checkin"}).habit;
        HabitProgress progress;
        progress.weekly = q.weekly();
        double sum = 0;
        if (progress.weekly) {
            const std::string monday = habit_dates::mondayOf(q.date);
            // Monday plus 6 is Sunday. For a date that does not parse, both helpers hand the text
            // back, so the range shrinks to that one text.
            sum = habits.checkinCountInRange(q.habitId, monday, habit_dates::shiftIsoDate(monday, 6));
        } else {
            sum = habits.checkinCount(q.date, q.habitId);
        }
        // Sums are doubles and part counts are cut, so 2.7 shows as 2. A target of 0 or less
        // becomes 1, as does a missing one. habitProgressFrom repeats both rules, so change them
        // together.
        progress.count = static_cast<std::int64_t>(std::trunc(sum));
        progress.target = q.frequencyTimes ? std::max<std::int64_t>(1, *q.frequencyTimes) : 1;
        return progress;
    }};

const ProviderFamily<std::string, AsyncProvider<HabitWeekSums>> habitWeekSumsProvider{
    "habitWeekSumsProvider", [](Ref& ref, const std::string& date) {
        auto& habits = reposReading(ref, {"habit_checkin"}).habit;
        const std::string monday = habit_dates::mondayOf(date);
        HabitWeekSums sums;
        // The date goes along with the sums, so a holder can tell which day the "day" and "done"
        // values belong to.
        sums.date = date;
        // The day lies inside its week, so one read of the week gives both.
        for (const auto& row : habits.checkinSumsInRange(monday, habit_dates::shiftIsoDate(monday, 6), date))
            sums.byHabit[row.habitId] = {.day = row.day, .week = row.range, .done = row.doneOnDay};
        return sums;
    }};

HabitProgress habitProgressFrom(const HabitWeekSums& sums, const HabitProgressQuery& q) {
    HabitProgress progress;
    progress.weekly = q.weekly();
    const auto it = sums.byHabit.find(q.habitId);
    // A habit with no entry in the map had no row in that week and counts as 0; otherwise the
    // query's own unit picks the week or the day sum.
    const double sum = it == sums.byHabit.end() ? 0.0 : progress.weekly ? it->second.week : it->second.day;
    progress.count = static_cast<std::int64_t>(std::trunc(sum));
    progress.target = q.frequencyTimes ? std::max<std::int64_t>(1, *q.frequencyTimes) : 1;
    return progress;
}

QString habitProgressLabel(const AppLocalizations& l10n, const HabitProgress& p) {
    const QString suffix = p.weekly ? l10n.pick(QStringLiteral(" 周"), QStringLiteral(" w"))
                                    : l10n.pick(QStringLiteral(" 日"), QStringLiteral(" d"));
    return QString::number(p.count) + QLatin1Char('/') + QString::number(p.target) + suffix;
}

const AsyncProvider<std::vector<HabitData>> habitManagerListProvider{
    "habitManagerListProvider", AsyncCreate<std::vector<HabitData>>([](Ref& ref) {
        // Watched, not read once, so the manager's list is rebuilt when the active habits change.
        return ref.watch(activeHabitsProvider).value();
    })};

const AsyncProvider<std::vector<HabitCheckinData>> habitManagerTodayCheckinsProvider{
    "habitManagerTodayCheckinsProvider", AsyncCreate<std::vector<HabitCheckinData>>([](Ref& ref) {
        const std::string today = ref.watch(todayProvider);
        auto& repos = reposReading(ref, {"habit_checkin"});
        // A watch answers at once; its first answer is the value.
        std::vector<HabitCheckinData> rows;
        // The callback writes into rows by reference, so rows is declared first and outlives
        // handle. Later changes come from this provider running again, not from the watch.
        auto handle = repos.habit.watchCheckinsByDate(today, [&rows](const auto& r) { rows = r; });
        return rows;
    })};

const ProviderFamily<int, AsyncProvider<std::vector<HabitCheckinData>>> habitManagerRangeCheckinsProvider{
    "habitManagerRangeCheckinsProvider", [](Ref& ref, int days) {
        const std::string today = ref.watch(todayProvider);
        // Today counts as one of the days, hence 1 - days: 7 days ending "2024-05-15" start at
        // "2024-05-09", and 1 day is today alone.
        return reposReading(ref, {"habit_checkin"})
            .habit.listCheckinsRange(habit_dates::shiftIsoDate(today, 1 - days), today);
    }};

std::string toKeyText(const HabitChartQuery& q) { return q.habitId + "," + std::to_string(q.days); }

const ProviderFamily<HabitChartQuery, AsyncProvider<std::vector<HabitCheckinData>>> habitManagerChartCheckinsProvider{
    "habitManagerChartCheckinsProvider", [](Ref& ref, const HabitChartQuery& q) {
        // Watching the day moves the window at midnight without a new key, since the key holds a
        // length and not a date.
        const std::string today = ref.watch(todayProvider);
        return reposReading(ref, {"habit_checkin"})
            .habit.listCheckinsRangeOf(q.habitId, habit_dates::shiftIsoDate(today, 1 - q.days), today);
    }};

// Both providers hold the same counts in different shapes, so they are reset together; otherwise a
// list and a single habit could show different progress.
void invalidateHabitManagerProgress(ProviderContainer& container) {
    container.invalidate(habitProgressProvider);
    container.invalidate(habitWeekSumsProvider);
}

// Resets what the manager page shows besides progress. A new manager list provider has to be added
// here to take part in the reset.
void invalidateHabitManagerLists(ProviderContainer& container) {
    container.invalidate(habitManagerListProvider);
    container.invalidate(habitManagerTodayCheckinsProvider);
    container.invalidate(habitManagerRangeCheckinsProvider);
    container.invalidate(habitManagerChartCheckinsProvider);
}

} // namespace zp
