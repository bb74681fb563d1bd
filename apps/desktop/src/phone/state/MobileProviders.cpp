/*
 * Supplies the phone's screens with their data: to-dos, plan entries of today, yesterday and a
 * chosen range, habits, the day log, the standup brief and the week's learning sessions. Most
 * providers watch the current date and name the tables they read, so they run again at a new day
 * or after a write to those tables. The brief builds on the today and yesterday lists instead of
 * querying the plan again. Plain helpers at the end check dates, total up sessions and invalidate
 * views after a change.
 */
#include "apps/desktop/src/phone/state/MobileProviders.h"

#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "core_data/repositories/TodoPoolQueries.h"
#include "core_domain/Dates.h"

#include <QRegularExpression>

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

// Ensures the day log once per date, apart from the stream, so that a log deleted elsewhere
// (a sync) is not created again at each change of the table.
const ProviderFamily<std::string, Provider<std::string>> mobileEnsuredDayLogProvider{
    "mobileEnsuredDayLogProvider",
    [](Ref& ref, const std::string& date) { return ref.watch(repositoriesProvider)->dayLog.ensureByDate(date).id; }};

} // namespace

std::string toText(const MobileDateRange& range) {
    return "MobileDateRange(" + range.first + ".." + range.last + ")";
}

const StateProvider<bool> mobileTodoShowDoneProvider{"mobileTodoShowDoneProvider", [](Ref&) { return false; }};

// The switch picks which pool is watched, so the done to-dos are only asked for while they are
// shown.
const AsyncProvider<std::vector<Todo>> mobileTodosProvider{
    "mobileTodosProvider", AsyncCreate<std::vector<Todo>>([](Ref& ref) {
        auto pool = ref.watch(mobileTodoShowDoneProvider) ? ref.watch(todoPoolWithDoneProvider)
                                                          : ref.watch(todoPoolProvider);
        // value() passes the pool's error on; the rows are moved out of this copy, not copied
        // again (years of done to-dos are many).
        return std::move(const_cast<std::vector<Todo>&>(pool.value()));
    })};

// Looks the to-do up by id in the database, not in the list above. None comes back for an unknown
// id and, while done to-dos are hidden, for one that is no longer open; an open view of a to-do
// therefore loses it once it is ticked off.
const ProviderFamily<std::string, AsyncProvider<std::optional<Todo>>> mobileTodoOfProvider{
    "mobileTodoOfProvider", [](Ref& ref, const std::string& id) {
        const bool withDone = ref.watch(mobileTodoShowDoneProvider);
        readAgainWhenChanged(ref, {"todo"});
        auto found = TodoPoolQueries(*ref.watch(databaseProvider)).find(id);
        if (!found || (!withDone && found->todo.status != TodoStatus::open)) return std::optional<Todo>();
        return std::optional<Todo>(std::move(found->todo));
    }};

const AsyncProvider<std::vector<PlanItemData>> mobileTodayEntriesProvider{
    "mobileTodayEntriesProvider", AsyncCreate<std::vector<PlanItemData>>([](Ref& ref) {
        const auto today = ref.watch(todayProvider);
        return reposReading(ref, {"plan_item"}).planItem.listByDate(today);
    })};

// No value means the default range, worked out by the reader, so that it moves along with the
// current date; a range set here stays as it is.
const StateProvider<std::optional<MobileDateRange>> mobileRecordsRangeProvider{
    "mobileRecordsRangeProvider", [](Ref&) { return std::optional<MobileDateRange>(); }};

const AsyncProvider<std::vector<PlanItemData>> mobileHistoryEntriesProvider{
    "mobileHistoryEntriesProvider", AsyncCreate<std::vector<PlanItemData>>([](Ref& ref) {
        const auto today = ref.watch(todayProvider);
        const auto range = ref.watch(mobileRecordsRangeProvider).value_or(mobileDefaultRange(today));
        return reposReading(ref, {"plan_item"}).planItem.listRange(range.first, range.last);
    })};

const AsyncProvider<std::vector<HabitData>> mobileHabitsProvider{
    "mobileHabitsProvider", AsyncCreate<std::vector<HabitData>>([](Ref& ref) {
        const auto today = ref.watch(todayProvider);
        return reposReading(ref, {"habit"}).habit.listScheduledFor(today);
    })};

const Provider<std::string> mobileYesterdayProvider{
    "mobileYesterdayProvider", [](Ref& ref) { return previousIsoDate(ref.watch(todayProvider)); }};

const AsyncProvider<std::vector<PlanItemData>> mobileYesterdayEntriesProvider{
    "mobileYesterdayEntriesProvider", AsyncCreate<std::vector<PlanItemData>>([](Ref& ref) {
        const auto yesterday = ref.watch(mobileYesterdayProvider);
        return reposReading(ref, {"plan_item"}).planItem.listByDate(yesterday);
    })};

// The ensuring provider is keyed by date and does not depend on the table, so a change of day_log
// repeats the read but not the write. A log deleted later on the same day hence reads as none, and
// callers have to allow for that.
const AsyncProvider<std::optional<DayLogData>> mobileDayLogProvider{
    "mobileDayLogProvider", AsyncCreate<std::optional<DayLogData>>([](Ref& ref) {
        const auto today = ref.watch(todayProvider);
        auto repos = ref.watch(repositoriesProvider);
        ref.watch(mobileEnsuredDayLogProvider(today));
        // Subscribed after the ensuring write, which needs no second read.
        readAgainWhenChanged(ref, {"day_log"});
        return repos->dayLog.findByDate(today);
    })};

const AsyncProvider<StandupBrief> mobileStandupBriefProvider{
    "mobileStandupBriefProvider", AsyncCreate<StandupBrief>([](Ref& ref) {
        ref.watch(todayProvider);
        const auto yesterday = ref.watch(mobileYesterdayProvider);
        // Yesterday's "good" text; the plan rows come from the two providers below.
        auto& repos = reposReading(ref, {"day_log"});
        // Copies: the AsyncValues are temporaries. value() rethrows either list's error.
        const auto todayRows = ref.watch(mobileTodayEntriesProvider).value();
        const auto yesterdayRows = ref.watch(mobileYesterdayEntriesProvider).value();
        // Yesterday's log is only looked up, not ensured: building the brief creates no row for a
        // past day, and a missing log gives an empty text.
        const auto log = repos.dayLog.findByDate(yesterday);
        StandupInput input;
        for (const auto& row : todayRows) input.today.push_back(mobileToStandupPlanRow(row));
        for (const auto& row : yesterdayRows) input.yesterday.push_back(mobileToStandupPlanRow(row));
        input.yesterdayGoodText = log ? log->good : std::string();
        return StandupBuilder::build(input);
    })};

const AsyncProvider<std::vector<LearningSessionData>> mobileLearningWeekSessionsProvider{
    "mobileLearningWeekSessionsProvider", AsyncCreate<std::vector<LearningSessionData>>([](Ref& ref) {
        const auto weekStart = ref.watch(learningWeekStartProvider);
        auto* learning = ref.watch(learningRepositoryProvider);
        // Called for its subscription alone: a write to learning_session runs this provider again,
        // which is what keeps the rows current.
        reposReading(ref, {"learning_session"});
        std::vector<LearningSessionData> rows;
        // Used as a single read: it counts on watchWeek() calling back with the rows before it
        // returns. The callback writes to the local rows by reference, so the handle must not
        // outlive this function; declared after rows, it is destroyed first.
        auto handle = learning->watchWeek(weekStart, [&rows](const auto& r) { rows = r; });
        return rows;
    })};

// 30 days counting both ends: for 2024-03-30 the range starts at 2024-03-01.
MobileDateRange mobileDefaultRange(const std::string& today) { return {shiftIsoDate(today, -29), today}; }

// Two checks: the shape turns away "2024-3-5", and the round trip through the parser turns away a
// well-shaped text that is no real day, such as "2024-02-30", since it either fails to parse or
// does not come back as the same text.
bool mobileIsCalendarDate(const std::string& text) {
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    if (!shape.match(QString::fromStdString(text)).hasMatch()) return false;
    const auto parsed = parseIsoDate(text);
    return parsed && isoDate(*parsed) == text;
}

StandupPlanRow mobileToStandupPlanRow(const PlanItemData& item) { return StandupPlanRow::fromPlanItem(item); }

// The day is compared as text, so isoDay has to be written in the same form as the sessions' day.
int mobileLearningDoneCount(const std::vector<LearningSessionData>& sessions, const std::string& isoDay) {
    int n = 0;
    for (const auto& s : sessions)
        if (s.status == "done" && s.day == isoDay) ++n;
    return n;
}

// Adds up the done sessions of whatever list it is given, with no filter by day, unlike the count
// above; an empty list gives 0.
std::int64_t mobileLearningDoneMinutes(const std::vector<LearningSessionData>& sessions) {
    std::int64_t sum = 0;
    for (const auto& s : sessions)
        if (s.status == "done") sum += s.minutes;
    return sum;
}

// For changes that the table subscriptions of these lists may not cover. Yesterday's list is left
// as it is.
void mobileRefreshTimeline(ProviderContainer& container) {
    container.invalidate(mobileTodayEntriesProvider);
    container.invalidate(mobileHistoryEntriesProvider);
}

// Names the two timeline lists itself instead of calling mobileRefreshTimeline(), so a list added
// there has to be added here too if habits affect it.
void mobileInvalidateHabitViews(ProviderContainer& container) {
    container.invalidate(habitManagerTodayCheckinsProvider);
    container.invalidate(mobileTodayEntriesProvider);
    container.invalidate(mobileHistoryEntriesProvider);
    container.invalidate(mobileHabitsProvider);
}

} // namespace zp
