/*
 * Supplies the goal tabs with the current week, one shared GoalStore and the lists read from it.
 * The week comes from todayProvider, so the week view moves on with the day. The lists go through
 * storeReading, which ties each to the tables it names, and the draft saver hands the same store
 * out as a plain function.
 */
#include "apps/desktop/src/state/GoalProviders.h"

#include "apps/desktop/src/state/DataProviders.h"
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

// The store, with this value read again whenever one of the tables changes.
GoalStore& storeReading(Ref& ref, TableSet tables) {
    // As with reposReading, the provider keeps the object alive after this shared_ptr ends, so the
    // reference is for use within the body.
    auto store = ref.watch(goalStoreProvider);
    readAgainWhenChanged(ref, std::move(tables));
    return *store;
}

std::vector<GoalRow> openGoals(Ref& ref, GoalKind kind) { return storeReading(ref, {"goal"}).openGoals(kind); }

} // namespace

const Provider<GoalPeriod> goalCurrentWeekProvider{"goalCurrentWeekProvider", [](Ref& ref) {
    auto today = ref.watch(todayProvider);
    auto date = parseIsoDate(today);
    if (!date) throw InvalidArgumentError("today", "不是日期：" + today, today);
    // Noon UTC of the calendar date lies inside that date's UTC week whatever the local zone.
    QDateTime noon(*date, QTime(12, 0), QTimeZone::utc());
    // Any instant of the week will do as the start: noon on a Wednesday gives the week that began
    // on the Monday before.
    return GoalPeriod::fromStartMillis(noon.toMSecsSinceEpoch(), GoalPeriodUnit::week);
}};

const Provider<std::shared_ptr<GoalStore>> goalStoreProvider{
    "goalStoreProvider", [](Ref& ref) { return std::make_shared<GoalStore>(*ref.watch(repositoriesProvider)); }};

const AsyncProvider<GoalWeekView> goalWeekViewProvider{
    "goalWeekViewProvider", AsyncCreate<GoalWeekView>([](Ref& ref) {
        auto week = ref.watch(goalCurrentWeekProvider);
        return storeReading(ref, {"goal", "goal_link", "plan_item"}).weekView(week);
    })};

const AsyncProvider<std::vector<GoalRow>> yearOpenGoalsProvider{
    "yearOpenGoalsProvider",
    AsyncCreate<std::vector<GoalRow>>([](Ref& ref) { return openGoals(ref, GoalKind::yearly); })};

const AsyncProvider<std::vector<GoalRow>> monthOpenGoalsProvider{
    "monthOpenGoalsProvider",
    AsyncCreate<std::vector<GoalRow>>([](Ref& ref) { return openGoals(ref, GoalKind::monthly); })};

const AsyncProvider<std::vector<GoalRow>> weekOpenGoalsProvider{
    "weekOpenGoalsProvider",
    AsyncCreate<std::vector<GoalRow>>([](Ref& ref) { return openGoals(ref, GoalKind::weekly); })};

const ProviderFamily<int, AsyncProvider<GoalStore::TitlePage>> weekOpenGoalTitlesProvider{
    "weekOpenGoalTitlesProvider", [](Ref& ref, int limit) {
        // A negative limit becomes 0 before the cast; -1 cast directly to std::size_t would turn
        // into the largest value and lift the limit.
        return storeReading(ref, {"goal"}).openGoalTitlesUpTo(GoalKind::weekly, std::size_t(std::max(0, limit)));
    }};

const Provider<std::function<int(const std::vector<GoalDraft>&)>> goalDraftSaverProvider{
    "goalDraftSaverProvider", [](Ref& ref) {
        auto store = ref.watch(goalStoreProvider);
        // The lambda owns a share of the store, so a saver kept by a caller still has its store
        // after the provider has let it go.
        return std::function<int(const std::vector<GoalDraft>&)>(
            [store](const std::vector<GoalDraft>& drafts) { return store->saveWeeklyDrafts(drafts); });
    }};

} // namespace zp
