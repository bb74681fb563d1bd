/*
 * Checks that the data providers follow the database, the selected date and the current day. A
 * table of cases pairs providers with a write to the rows behind them, and one test runs each case
 * against a followed container and an idle one. The other tests cover side effects of reading,
 * such as creating a day log or adding recurring tasks to the plan, as well as invalidation, a
 * missing database and the passing of midnight. Most expectations compare a value read before a
 * change with one read after it, so the early reads are part of the test and not just setup.
 */
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/tests/StateFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zp;

namespace {

// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
// The comma depends on the text gathered so far, not on the row index: "a" and "b" give "a,b", but
// an empty first text leaves no comma behind.
template <class T> std::string join(const std::vector<T>& rows, std::function<std::string(const T&)> text) {
    std::string out;
    for (const auto& r : rows) out += (out.empty() ? "" : ",") + text(r);
    return out;
}

// Shows a provider's value as short text; "error" or "loading" when it has no data.
template <class T, class F> std::string shown(const AsyncValue<T>& v, F text) {
    // The error is tested first, so a value that carries both an error and data shows as "error".
    if (v.hasError()) return "error";
    if (!v.hasData()) return "loading";
    return text(v.value());
}

// One provider together with a write that must change it. before and after are the texts that show
// returns around the write, and they have to differ, or the case could not detect a stale value.
struct WriteCase {
    std::string name;
    // Used to find the notifier of the provider. It has to be the same provider that show reads,
    // including the key of a keyed one, or the change count would belong to another provider.
    const ProviderBase* provider;
    // What the screen would show of the provider; reading it also keeps the provider alive.
    std::function<std::string(ProviderContainer&)> show;
    // Receives repositories that the test builds itself, not those of either container.
    std::function<void(ZenPlotRepositories&)> write;
    std::string before, after;
};

std::vector<WriteCase> writeCases() {
    // This is the fixture's today and also the date selected at the start, so rows written for it
    // show up in the providers that follow the selection.
    const std::string day = "2025-06-01";
    // This and the next three helpers are captured by value in the cases, which outlive this
    // function; a capture by reference would dangle.
    auto habitNames = [](const std::vector<HabitData>& rows) {
        return join<HabitData>(rows, [](const HabitData& h) { return h.name; });
    };
    auto todoTitles = [](const std::vector<Todo>& rows) {
        return join<Todo>(rows, [](const Todo& t) { return t.title; });
    };
    auto ruleTitles = [](const std::vector<RecurringTaskData>& rows) {
        return join<RecurringTaskData>(rows, [](const RecurringTaskData& t) { return t.title; });
    };
    auto contactNames = [](const std::vector<ContactEvent>& rows) {
        return join<ContactEvent>(rows, [](const ContactEvent& e) { return e.contactName; });
    };
    // Shared by the plan, month and day statistics cases, since one new plan item has to reach all
    // three.
    auto addPlan = [day](ZenPlotRepositories& r) { r.planItem.create(day, "Write"); };
    auto addHabit = [](ZenPlotRepositories& r) { r.habit.create("Read", std::string("2025-05-01")); };
    auto addTodo = [](ZenPlotRepositories& r) { r.todo.create("Buy milk", std::nullopt, std::nullopt, std::nullopt); };
    // All seven weekday bits are set and the start lies before today, so the rule applies on
    // whichever weekday the tests use.
    auto addRule = [](ZenPlotRepositories& r) {
        r.recurring.create({.title = "Stretch", .weekdayMask = 0b1111111, .startDate = std::string("2025-05-01")});
    };
    auto addContact = [](ZenPlotRepositories& r) {
        r.contactEvent.upsertFromContact({.contactKey = "k1", .contactName = "Ann", .eventType = "birthday",
                                          .month = 3, .day = 14});
    };
    return {
        {"slottedTodos", &slottedTodosProvider,
         [](ProviderContainer& c) {
             return shown(c.read(slottedTodosProvider), [](const std::map<std::string, SlottedTodo>& m) {
                 std::string out;
                 for (const auto& [id, slot] : m) out += (out.empty() ? "" : ",") + std::to_string(slot.plannedStart);
                 return out;
             });
         },
         [day](ZenPlotRepositories& r) {
             r.todo.pullToPlan(r.todo.create("Call", std::nullopt, std::nullopt, std::nullopt), day, 600);
         },
         "", "600"},
        {"planItems", &planItemsProvider,
         [](ProviderContainer& c) {
             return shown(c.read(planItemsProvider), [](const std::vector<PlanItemData>& rows) {
                 return join<PlanItemData>(rows, [](const PlanItemData& p) { return p.title; });
             });
         },
         addPlan, "", "Write"},
        {"dayLog", &dayLogProvider,
         [](ProviderContainer& c) {
             // Reading this provider creates the log of the selected day. The text before the
             // write is therefore "log:" with an empty field, and not "none".
             return shown(c.read(dayLogProvider), [](const std::optional<DayLogData>& d) {
                 return d ? "log:" + d->good : std::string("none");
             });
         },
         [day](ZenPlotRepositories& r) { r.dayLog.saveReview(r.dayLog.ensureByDate(day).id, {.good = "walked"}); },
         "log:", "log:walked"},
        {"habitCheckins", &habitCheckinsProvider,
         [](ProviderContainer& c) {
             return shown(c.read(habitCheckinsProvider), [](const std::vector<HabitCheckinData>& rows) {
                 return join<HabitCheckinData>(rows, [](const HabitCheckinData& h) { return h.status; });
             });
         },
         [day](ZenPlotRepositories& r) {
             // No status is given, so the expected "done" is the default of a new check-in.
             r.habit.upsertCheckin({.habitId = r.habit.create("Run", std::string("2025-05-01")), .date = day});
         },
         "", "done"},
        {"habitsForToday", &habitsForTodayProvider, [=](ProviderContainer& c) { return shown(c.read(habitsForTodayProvider), habitNames); },
         addHabit, "", "Read"},
        {"activeHabits", &activeHabitsProvider, [=](ProviderContainer& c) { return shown(c.read(activeHabitsProvider), habitNames); },
         addHabit, "", "Read"},
        {"todoPool", &todoPoolProvider, [=](ProviderContainer& c) { return shown(c.read(todoPoolProvider), todoTitles); }, addTodo, "",
         "Buy milk"},
        {"todoPoolWithDone", &todoPoolWithDoneProvider, [=](ProviderContainer& c) { return shown(c.read(todoPoolWithDoneProvider), todoTitles); },
         addTodo, "", "Buy milk"},
        {"calendarMonth", &calendarMonthProvider("2025-06"),
         [](ProviderContainer& c) {
             return shown(c.read(calendarMonthProvider("2025-06")), [](const CalendarMonthSummary& m) {
                 // Index 0 is June 1, the day addPlan writes to, so its count goes from 0 to 1.
                 return std::to_string(m.days.at(0).planCount);
             });
         },
         addPlan, "0", "1"},
        {"dayStats", &dayStatsProvider, [](ProviderContainer& c) { return std::to_string(c.read(dayStatsProvider).planned); }, addPlan,
         "0", "1"},
        {"moodHistory", &moodDimensionHistoryProvider(7),
         [](ProviderContainer& c) {
             return shown(c.read(moodDimensionHistoryProvider(7)), [](const MoodDimensionHistory& h) {
                 int rated = 0;
                 for (const auto& p : h.dailyPoints) rated += p.rated() ? 1 : 0;
                 // Written as points over rated points. The seven days end today, so scoring today
                 // turns "7/0" into "7/1" without changing the length.
                 return std::to_string(h.dailyPoints.size()) + "/" + std::to_string(rated);
             });
         },
         [day](ZenPlotRepositories& r) {
             r.dayLog.saveMood(r.dayLog.ensureByDate(day).id, {.scores = {{MoodDimension::diligent, 8}}}, "");
         },
         "7/0", "7/1"},
        {"recurringRules", &recurringRulesProvider, [=](ProviderContainer& c) { return shown(c.read(recurringRulesProvider), ruleTitles); },
         addRule, "", "Stretch"},
        {"activeRecurringTasks", &activeRecurringTasksProvider,
         [=](ProviderContainer& c) { return shown(c.read(activeRecurringTasksProvider), ruleTitles); }, addRule, "",
         "Stretch"},
        {"allContactEvents", &allContactEventsProvider,
         [=](ProviderContainer& c) { return shown(c.read(allContactEventsProvider), contactNames); }, addContact, "",
         "Ann"},
        {"contactEventsOfMarch", &contactEventsProvider(3),
         [=](ProviderContainer& c) { return shown(c.read(contactEventsProvider(3)), contactNames); }, addContact, "",
         "Ann"},
        {"festivalPrefs", &festivalPrefsProvider,
         [](ProviderContainer& c) {
             return shown(c.read(festivalPrefsProvider), [](const std::set<std::string>& keys) {
                 return keys.empty() ? std::string() : *keys.begin();
             });
         },
         [](ZenPlotRepositories& r) { r.festivalPref.setEnabled("qingming", false); }, "", "qingming"},
    };
}

} // namespace

// A write through any repository aggregate over the database (a screen's, the scheduler's,
// a sync's) reaches both a provider someone follows and one that is only read now and then.
TEST(ProvidersData, AWriteReachesTheProvidersThatReadItsTable) {
    for (const auto& tc : writeCases()) {
        SCOPED_TRACE(tc.name);
        // A new database for each case, so rows from an earlier case cannot make a later one pass.
        test::StateFixture f;
        auto& followed = *f.container;
        // A second container over the same fixture that nothing connects to. It must still give
        // the new value when it is read again after the write.
        auto idle = f.makeContainer();
        int changes = 0;
        // The context object ends the connection when it is destroyed. It is declared after the
        // counter and so goes first, which means the lambda cannot touch a dead counter.
        QObject context;
        QObject::connect(followed.notifier(*tc.provider), &ProviderNotifier::changed, &context, [&] { ++changes; });
        // These reads also give both containers a value from before the write. Without them the
        // later reads would compute for the first time and prove nothing about staleness.
        ASSERT_EQ(tc.show(followed), tc.before);
        ASSERT_EQ(tc.show(*idle), tc.before);

        ZenPlotRepositories writer(*f.db);
        tc.write(writer);

        EXPECT_EQ(tc.show(followed), tc.after);
        EXPECT_EQ(tc.show(*idle), tc.after);
        EXPECT_GT(changes, 0);
    }
}

TEST(ProvidersData, ShowingADateCreatesItsDayLogAndTheDayFollowsTheSelection) {
    test::StateFixture f;
    auto& c = *f.container;
    auto& repos = *c.read(repositoriesProvider);
    repos.planItem.create("2025-06-05", "Later");
    std::string habit = repos.habit.create("Weekend walk", std::string("2025-05-01"),
                                           {.scheduleType = "weekdays", .weekdays = "4"});
    // These values are read for June 1 first, so the checks after the date change show that they
    // were recomputed.
    c.read(planItemsProvider);
    c.read(habitsForTodayProvider);
    ASSERT_TRUE(c.read(dayLogProvider).value());
    EXPECT_EQ(c.read(dayLogProvider).value()->date, "2025-06-01");

    // Counts the logged operations on the day log table, not its rows, so a repeated write to an
    // existing log would be noticed too.
    auto logRows = [&] {
        int n = 0;
        for (const auto& op : f.oplog()) n += op.entityTable == "day_log" ? 1 : 0;
        return n;
    };
    int before = logRows();
    c.set(selectedDateProvider, std::string("2025-06-05"));
    auto log = c.read(dayLogProvider).value();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->date, "2025-06-05");
    // The one extra operation is the log created for June 5.
    EXPECT_EQ(logRows(), before + 1);
    EXPECT_EQ(c.read(planItemsProvider).value().size(), 1u);
    EXPECT_EQ(c.read(todoPullTargetDateProvider), "2025-06-05");
    ASSERT_EQ(c.read(habitsForTodayProvider).value().size(), 1u); // 2025-06-05 is a Thursday
    EXPECT_EQ(c.read(habitsForTodayProvider).value()[0].id, habit);

    // Coming back to a date reads its day log again instead of writing another.
    c.set(selectedDateProvider, std::string("2025-06-01"));
    c.set(selectedDateProvider, std::string("2025-06-05"));
    c.read(dayLogProvider);
    EXPECT_EQ(logRows(), before + 1);
}

TEST(ProvidersData, ReadingTheMaterializeProviderPutsTheSelectedDatesOccurrencesIntoThePlan) {
    test::StateFixture f;
    auto& c = *f.container;
    c.read(repositoriesProvider)
        ->recurring.create({.title = "Stretch", .weekdayMask = 0b1111111, .startDate = std::string("2025-05-01")});
    c.listen(planItemsProvider, &c, [] {});
    // The rule exists and covers today, yet the plan stays empty until the materialize provider is
    // read.
    EXPECT_TRUE(c.read(planItemsProvider).value().empty());

    // The value is the number of occurrences added. Reading the provider also changed the plan,
    // which the followed provider must reflect at once.
    EXPECT_EQ(c.read(recurringMaterializeProvider).value(), 1);
    ASSERT_EQ(c.read(planItemsProvider).value().size(), 1u);
    EXPECT_EQ(c.read(planItemsProvider).value()[0].title, "Stretch");

    c.set(selectedDateProvider, std::string("2025-06-02"));
    EXPECT_EQ(c.read(recurringMaterializeProvider).value(), 1);
    // The plan shows only the selected date, so it holds one item, while the table below holds
    // two: one for each date visited.
    EXPECT_EQ(c.read(planItemsProvider).value().size(), 1u);
    EXPECT_EQ(f.db->planItem().select().size(), 2u);
}

TEST(ProvidersData, HabitInvalidationKeepsTheValuesOfTheDatabase) {
    test::StateFixture f;
    auto& c = *f.container;
    c.read(repositoriesProvider)->habit.create("Read", std::string("2025-05-01"));
    ASSERT_EQ(c.read(activeHabitsProvider).value().size(), 1u);
    // Invalidation discards computed values and not stored rows, so the next reads must find the
    // habit again and still no check-ins or plan items.
    invalidateHabitCheckinProviders(c);
    EXPECT_EQ(c.read(activeHabitsProvider).value().size(), 1u);
    EXPECT_TRUE(c.read(habitCheckinsProvider).value().empty());
    EXPECT_TRUE(c.read(planItemsProvider).value().empty());
}

TEST(ProvidersData, RepositoriesNeedTheStartUpDatabaseAndAreSharedBySettings) {
    ProviderContainer bare;
    try {
        bare.read(repositoriesProvider);
        // FAIL records the failure and returns from the test instead of throwing, so the catch
        // below does not swallow it.
        FAIL() << "read without the database override";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("databaseProvider 必须在 main() 中被覆盖"), std::string::npos);
    }
    // The same missing database reaches this provider as an error inside its value, whereas
    // reading the repositories throws.
    EXPECT_TRUE(bare.read(todoPoolProvider).hasError());

    test::StateFixture f;
    auto repos = f.container->read(repositoriesProvider);
    // Compares addresses: the settings provider must hand out the member of the shared
    // repositories, not a second object over the same database.
    EXPECT_EQ(f.container->read(settingsRepositoryProvider).get(), &repos->settings);
}

// Past local midnight, "today" moves on and so does everything derived from it.
TEST(ProvidersData, TodayDerivedProvidersMoveOnAtMidnight) {
    test::TempDir dir;
    test::FakeClock clock{test::localMillis(2025, 6, 1, 23, 59, 30)}; // a Sunday, ISO week 22
    // Declared before the container, which only gets a raw pointer to it. The database is
    // therefore destroyed after the container that uses it.
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    ProviderContainer c;
    c.override(databaseProvider, db.get());
    auto timer = std::make_unique<test::FakeDayTimer>();
    // Ownership of the timer moves into the today source on the next line. This raw pointer stays
    // usable because the container keeps that source.
    auto* fire = timer.get();
    c.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(timer)));

    c.listen(calendarMonthProvider("2025-06"), &c, [] {});
    // The index is the day minus one, so index 1 is June 2: tomorrow at first, today after
    // midnight.
    auto isFuture = [&](int index) { return c.read(calendarMonthProvider("2025-06")).value().days.at(index).isFuture; };
    auto historyEnd = [&] { return c.read(moodDimensionHistoryProvider(7)).value().dailyPoints.back().date; };
    EXPECT_TRUE(isFuture(1));
    EXPECT_EQ(historyEnd(), "2025-06-01");
    EXPECT_EQ(c.read(goalCurrentWeekProvider).label(), "2025-W22");
    EXPECT_EQ(c.read(todoPullTargetDateProvider), "2025-06-01");
    EXPECT_EQ(c.read(dayLogProvider).value()->date, "2025-06-01");

    // One minute takes the clock from 23:59:30 to 00:00:30 on June 2. It has to move before the
    // timer fires, or today would be worked out from the old time.
    clock.advanceMillis(60'000);
    fire->fire();

    EXPECT_FALSE(isFuture(1));
    EXPECT_TRUE(isFuture(2));
    EXPECT_EQ(historyEnd(), "2025-06-02");
    // June 2 is a Monday, so the week label changes together with the day.
    EXPECT_EQ(c.read(goalCurrentWeekProvider).label(), "2025-W23");
    // No date has been selected here, so the pull target and the day log move along with today.
    EXPECT_EQ(c.read(todoPullTargetDateProvider), "2025-06-02");
    EXPECT_EQ(c.read(dayLogProvider).value()->date, "2025-06-02");
}
