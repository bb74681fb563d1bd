/*
 * Turns the open database into the values that the screens watch. Most bodies go through
 * reposReading, which watches the shared repository aggregate and subscribes the running provider
 * to the tables it names, and then run one query. Those bound to a day also watch
 * selectedDateProvider, so they follow both the date and the tables. Reading the day log or the
 * recurring count can write rows too, and there the subscription comes after the write. Habit
 * writes can also be announced by hand, through invalidateHabitCheckinProviders.
 */
#include "apps/desktop/src/state/DataProviders.h"

#include "apps/desktop/src/state/HabitProviders.h"

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

// Creates the date's day log once per date. Kept apart from dayLogProvider so that a day
// log deleted elsewhere (a sync) is not brought back each time the table changes.
const ProviderFamily<std::string, Provider<std::string>> ensuredDayLogProvider{
    "ensuredDayLogProvider",
    [](Ref& ref, const std::string& date) { return ref.watch(repositoriesProvider)->dayLog.ensureByDate(date).id; }};

} // namespace

// The database is watched as well, so a replaced database runs the caller again and the
// subscription moves with it. Name each table behind the value: one left out means that writes to
// it leave the value stale.
void readAgainWhenChanged(Ref& ref, TableSet tables) {
    ref.invalidateWhenChanged(*ref.watch(databaseProvider), std::move(tables));
}

// The local shared_ptr ends on return, and the aggregate lives on because repositoriesProvider
// holds it too. Use the reference within the provider's body and do not keep it.
ZenPlotRepositories& reposReading(Ref& ref, TableSet tables) {
    auto repos = ref.watch(repositoriesProvider);
    readAgainWhenChanged(ref, std::move(tables));
    return *repos;
}

const Provider<std::shared_ptr<ZenPlotRepositories>> repositoriesProvider{
    "repositoriesProvider",
    [](Ref& ref) { return std::make_shared<ZenPlotRepositories>(*ref.watch(databaseProvider)); }};

const AsyncProvider<std::map<std::string, SlottedTodo>> slottedTodosProvider{
    "slottedTodosProvider", AsyncCreate<std::map<std::string, SlottedTodo>>([](Ref& ref) {
        // Naming both tables means that a change to a to-do alone, with its plan item untouched,
        // also reads the slots again.
        return TimelineStore(reposReading(ref, {"plan_item", "todo"})).slottedTodosAll();
    })};

const AsyncProvider<std::map<std::string, SlottedTodo>> openSlottedTodosProvider{
    "openSlottedTodosProvider", AsyncCreate<std::map<std::string, SlottedTodo>>([](Ref& ref) {
        return TimelineStore(reposReading(ref, {"plan_item", "todo"})).slottedOpenTodos();
    })};

const AsyncProvider<std::map<std::string, bool>> dayTodosProvider{
    "dayTodosProvider", AsyncCreate<std::map<std::string, bool>>([](Ref& ref) {
        auto date = ref.watch(selectedDateProvider);
        return TimelineStore(reposReading(ref, {"plan_item", "todo"})).sourceTodosOf(date);
    })};

const AsyncProvider<std::vector<PlanItemData>> planItemsProvider{
    "planItemsProvider", AsyncCreate<std::vector<PlanItemData>>([](Ref& ref) {
        // Watched, not merely read, so picking another day runs the query again even when no table
        // has changed.
        auto date = ref.watch(selectedDateProvider);
        return reposReading(ref, {"plan_item"}).planItem.listByDate(date);
    })};

const AsyncProvider<std::optional<DayLogData>> dayLogProvider{
    "dayLogProvider", AsyncCreate<std::optional<DayLogData>>([](Ref& ref) {
        auto date = ref.watch(selectedDateProvider);
        // Taken straight from the provider, because reposReading would subscribe before the
        // ensuring write below.
        auto repos = ref.watch(repositoriesProvider);
        // The id it gives is not used; the row is looked up by date below. After a delete
        // elsewhere the ensured value is still cached, so the lookup gives none and no new row is
        // made.
        ref.watch(ensuredDayLogProvider(date));
        // Subscribed only after the ensuring write, which is no change to read again for.
        readAgainWhenChanged(ref, {"day_log"});
        return repos->dayLog.findByDate(date);
    })};

const AsyncProvider<std::vector<HabitCheckinData>> habitCheckinsProvider{
    "habitCheckinsProvider", AsyncCreate<std::vector<HabitCheckinData>>([](Ref& ref) {
        auto date = ref.watch(selectedDateProvider);
        // The same date as both ends asks for a range of one day.
        return reposReading(ref, {"habit_checkin"}).habit.listCheckinsRange(date, date);
    })};

const AsyncProvider<std::vector<HabitData>> habitsForTodayProvider{
    "habitsForTodayProvider", AsyncCreate<std::vector<HabitData>>([](Ref& ref) {
        auto date = ref.watch(selectedDateProvider);
        return reposReading(ref, {"habit"}).habit.listScheduledFor(date);
    })};

const Provider<std::string> todoPullTargetDateProvider{
    "todoPullTargetDateProvider", [](Ref& ref) { return ref.watch(selectedDateProvider); }};

const AsyncProvider<std::vector<Todo>> todoPoolProvider{
    "todoPoolProvider",
    AsyncCreate<std::vector<Todo>>([](Ref& ref) { return reposReading(ref, {"todo"}).todo.listOpen(); })};

const AsyncProvider<std::vector<Todo>> todoPoolWithDoneProvider{
    "todoPoolWithDoneProvider",
    AsyncCreate<std::vector<Todo>>([](Ref& ref) { return reposReading(ref, {"todo"}).todo.listWithDone(); })};

const AsyncProvider<std::vector<HabitData>> activeHabitsProvider{
    "activeHabitsProvider",
    AsyncCreate<std::vector<HabitData>>([](Ref& ref) { return reposReading(ref, {"habit"}).habit.listActive(); })};

// Reaches values that a check-in would not touch through their tables: planItemsProvider
// subscribes to plan_item and activeHabitsProvider to habit, so a write to habit_checkin alone
// would leave both as they were.
void invalidateHabitCheckinProviders(ProviderContainer& container) {
    invalidateHabitManagerProgress(container);
    container.invalidate(habitCheckinsProvider);
    container.invalidate(activeHabitsProvider);
    container.invalidate(planItemsProvider);
    invalidateHabitManagerLists(container);
}

const AsyncProvider<int> recurringMaterializeProvider{
    "recurringMaterializeProvider", AsyncCreate<int>([](Ref& ref) {
        auto date = ref.watch(selectedDateProvider);
        auto repos = ref.watch(repositoriesProvider);
        // The count is that of this run alone, so a run after a rule change replaces the number
        // from the run before.
        int made = repos->recurring.materializeDate(date);
        // A changed rule may fall on the date now; our own write above is no reason to run again.
        readAgainWhenChanged(ref, {"recurring_task"});
        return made;
    })};

const AsyncProvider<std::vector<RecurringTaskData>> recurringRulesProvider{
    "recurringRulesProvider", AsyncCreate<std::vector<RecurringTaskData>>([](Ref& ref) {
        auto& repos = reposReading(ref, {"recurring_task"});
        // A watch answers at once; the rows of that first answer are all we keep of it.
        std::vector<RecurringTaskData> rows;
        // Declared after rows, so the handle is destroyed before the vector that its callback
        // fills by reference. Swapping the two declarations would reverse that.
        auto handle = repos.recurring.watchAll([&rows](const std::vector<RecurringTaskData>& r) { rows = r; });
        return rows;
    })};

const AsyncProvider<std::vector<RecurringTaskData>> activeRecurringTasksProvider{
    "activeRecurringTasksProvider", AsyncCreate<std::vector<RecurringTaskData>>([](Ref& ref) {
        return reposReading(ref, {"recurring_task"}).recurring.listActive();
    })};

const AsyncProvider<std::vector<ContactEvent>> allContactEventsProvider{
    "allContactEventsProvider", AsyncCreate<std::vector<ContactEvent>>([](Ref& ref) {
        return reposReading(ref, {"contact_event"}).contactEvent.listAll();
    })};

// Each month number has its own value and subscription, so one contact_event write reads again the
// months in use. The number goes to listForMonth as given, without a range check here.
const ProviderFamily<int, AsyncProvider<std::vector<ContactEvent>>> contactEventsProvider{
    "contactEventsProvider",
    [](Ref& ref, int month) { return reposReading(ref, {"contact_event"}).contactEvent.listForMonth(month); }};

const AsyncProvider<std::set<std::string>> festivalPrefsProvider{
    "festivalPrefsProvider", AsyncCreate<std::set<std::string>>([](Ref& ref) {
        return reposReading(ref, {"festival_pref"}).festivalPref.disabledKeys();
    })};

} // namespace zp
