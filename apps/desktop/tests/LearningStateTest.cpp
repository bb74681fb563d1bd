/*
 * Checks how time spent on a learning section turns into a finished plan item, and the state
 * around it. A gate reads a clock and a timer on each tick, drops a session when the clock shows a
 * gap, and hands the writer one item once more than a minute has been studied. The timer outlives
 * the gates, so a later gate continues from the first start. The tests move a fake clock by hand,
 * with wall time and steady time apart, and read the rows back from the plan table. Page state,
 * week starts and the providers are checked as well.
 */
#include "apps/desktop/src/features/learning/LearningSessionGate.h"
#include "apps/desktop/src/state/learning/LearningWeekStart.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zp;

namespace {

// The default day is the one items() lists by default, so a test that names no date writes and
// reads the same day.
QDateTime at(int h, int m, int s = 0, QDate day = QDate(2025, 6, 2)) { return QDateTime(day, QTime(h, m, s)); }

// A study clock the test moves: wall clock and steady reading apart, as a sleep or a
// changed system time would move them.
struct StudyClock {
    LearningStudyInstant now{at(9, 10), 0};
    // Moves both readings by the same amount, as undisturbed time does. Tests of a sleep or a
    // changed clock set the two fields themselves instead.
    void pass(int seconds) {
        now.local = now.local.addSecs(seconds);
        now.monotonicMs += seconds * 1000LL;
    }
    // Ticks once per second, which the gate accepts as continuous study. One pass(40) followed by
    // a single tick is a gap to it, so the two are not interchangeable.
    void tickFor(LearningSessionGate& gate, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            pass(1);
            gate.tick();
        }
    }
    LearningStudyClock clock() {
        // The closure keeps a pointer to this object, so the clock must outlive every gate that
        // uses it.
        return [this] { return now; };
    }
};

// A Qt message handler is a plain function without captures, so the lines it collects need a place
// that capture() can reach by itself.
QStringList& captured() {
    static QStringList lines;
    return lines;
}
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { captured() << message; }

struct LearningStateFixture : ::testing::Test {
    // The order of the members matters: the references and the writer below are all taken from
    // this fixture's container and must be initialised after it.
    test::StateFixture f;
    ProviderContainer& c = *f.container;
    ZenPlotRepositories& repos = *c.read(repositoriesProvider);
    StudyClock clock;
    // Shared by the gates of one test, which is how a second gate finds the start that the first
    // one recorded.
    LearningStudyTimer timer;
    std::shared_ptr<LearningBackfillWriter> writer = c.read(learningBackfillWriterProvider);
    LearningSessionFields fields{"p1", "m1", "s1", "Verbs", 30};

    // The fields are read through a callback, so a test can change them, for example the section
    // id, before it makes the gate.
    std::unique_ptr<LearningSessionGate> gate() {
        return std::make_unique<LearningSessionGate>(clock.clock(), timer, *writer, [this] { return fields; });
    }
    std::vector<PlanItemData> items(const std::string& date = "2025-06-02") { return repos.planItem.listByDate(date); }
    // Both minutes must be set, as they are dereferenced unchecked. They count from midnight: 9:10
    // to 9:40 reads "550-580".
    std::string minutesOf(const PlanItemData& item) {
        return std::to_string(*item.plannedStart) + "-" + std::to_string(*item.plannedEnd);
    }
};

} // namespace

TEST(LearningPageControllerTest, ReplacesStateOnlyOnChange) {
    LearningPageController controller;
    QSignalSpy changes(&controller, &LearningPageController::stateChanged);
    // The controller starts on the manage tab, so choosing it again must not emit.
    controller.selectTab(LearningPageTab::manage);
    EXPECT_EQ(changes.count(), 0);

    controller.openSection("s9");
    EXPECT_EQ(controller.state(), (LearningPageState{LearningPageTab::study, std::nullopt, std::nullopt, "s9"}));
    controller.studyNow("m1", "p1");
    // Studying a material sets plan and material, clears the open section "s9" and keeps the study
    // tab. The state lists the plan before the material, the reverse of the call.
    EXPECT_EQ(controller.state(), (LearningPageState{LearningPageTab::study, "p1", "m1", std::nullopt}));
    controller.openSection("s2");
    controller.selectTab(LearningPageTab::manage);
    EXPECT_EQ(controller.state(), (LearningPageState{LearningPageTab::manage, "p1", "m1", "s2"}));
    // Two openSection calls, one studyNow and one switch to the manage tab make four; the
    // selection that changed nothing is not counted.
    EXPECT_EQ(changes.count(), 4);
    controller.selectTab(LearningPageTab::manage);
    EXPECT_EQ(changes.count(), 4);
}

TEST(LearningStudyTimerTest, KeepsTheFirstStartUntilForgotten) {
    EXPECT_EQ(LearningStudyTimer::keyOf("p1", "m1", "s1"), "p1|m1|s1");
    LearningStudyTimer timer;
    timer.start({at(9, 0), 0}, "p1", "m1", "s1");
    // A second start under the same key is ignored. Only forget() makes room for a new one.
    timer.start({at(9, 5), 300000}, "p1", "m1", "s1");
    EXPECT_EQ(timer.startOf("p1", "m1", "s1")->local, at(9, 0));
    EXPECT_FALSE(timer.startOf("p1", "m1", "s2"));
    timer.forget("p1", "m1", "s1");
    timer.start({at(9, 5), 300000}, "p1", "m1", "s1");
    EXPECT_EQ(timer.startOf("p1", "m1", "s1")->local, at(9, 5));
}

TEST(LearningWeekStartTest, MondayOfTheWeek) {
    // 2025-01-01 is a Wednesday, so its week starts in the old year. 2024-03-03 is a Sunday and
    // still belongs to the Monday before it, across the leap day. A Monday maps to itself.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2025-01-01", "2024-12-30"}, {"2024-03-03", "2024-02-26"}, {"2025-06-02", "2025-06-02"},
        {"2024-03-01", "2024-02-26"}};
    for (const auto& [day, monday] : cases) EXPECT_EQ(learningWeekStartOf(day), monday) << day;
}

TEST(LearningBackfillMinutesTest, CoversTheSectionAndReachesNow) {
    struct Case {
        QDateTime startedAt, now;
        int minutes;
        LearningBackfillMinutes expected;
    };
    const QDate evening(2025, 6, 1);
    // The item ends at start plus planned minutes or at the present minute, whichever is later,
    // and no later than 1439. So 550 + 30 gives 580, but at 10:05 it becomes 605, and 1430 + 30 is
    // cut to 1439.
    const std::vector<Case> cases = {
        {at(9, 10), at(9, 12), 30, {"2025-06-02", 550, 580}},
        {at(9, 10), at(10, 5), 30, {"2025-06-02", 550, 605}},
        {at(23, 50), at(23, 51), 30, {"2025-06-02", 1430, 1439}},
        {at(23, 59), at(23, 59, 30), 45, {"2025-06-02", 1439, 1439}},
        // The clock moved back: the present minute is the start.
        {at(10, 0), at(9, 30), 20, {"2025-06-02", 570, 590}},
        // Past midnight the item stays on the evening it began.
        {at(23, 50, 0, evening), at(0, 2), 30, {"2025-06-01", 1430, 1439}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(learningBackfillMinutes(c.now, c.startedAt, c.minutes), c.expected)
            << c.startedAt.toString().toStdString();
}

TEST_F(LearningStateFixture, WriterFilesADoneItemAndSkipsBlankTitles) {
    auto none = writer->write(at(9, 12), "m1", "s1", 30, at(9, 10), "   ");
    // A title of blanks yields an empty id rather than an error, and no row is made.
    EXPECT_FALSE(none.result());
    EXPECT_TRUE(items().empty());

    auto id = writer->write(at(9, 12), "m1", "s1", 30, at(9, 10), "  Verbs ");
    ASSERT_TRUE(id.result());
    const auto rows = items();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, *id.result());
    EXPECT_EQ(rows[0].title, "Verbs");
    // The reference joins material and section. The repeated write below has a later time and
    // still returns no id, so the minutes do not make it a new item.
    EXPECT_EQ(rows[0].originRef, std::optional<std::string>("learning:m1:s1"));
    EXPECT_EQ(minutesOf(rows[0]), "550-580");
    // The same section again on that date adds nothing.
    EXPECT_FALSE(writer->write(at(10, 5), "m1", "s1", 30, at(9, 10), "Verbs").result());
}

TEST_F(LearningStateFixture, GateWritesOnceAfterTheMinute) {
    auto g = gate();
    // Exactly 60 seconds is not enough: the write needs more than a minute.
    clock.tickFor(*g, 60);
    EXPECT_TRUE(items().empty());
    clock.pass(1);
    g->close(); // the last check catches the 61st second
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(minutesOf(items()[0]), "550-580");

    // Coming back later in the run counts from the first start and writes nothing new.
    auto again = gate();
    // This new gate finds the start at 9:10 in the shared timer, so 61 seconds have already passed
    // at its first tick. The attempt counts as written although the row was there before.
    again->tick();
    EXPECT_TRUE(again->written());
    EXPECT_EQ(items().size(), 1u);
}

TEST_F(LearningStateFixture, AGapInTheClockIsNeverStudyTime) {
    // Sleep: the wall clock jumps two hours, the steady reading one second.
    auto g = gate();
    clock.tickFor(*g, 30);
    // The wall clock gains 7200 s and the steady one 1 s. That disagreement marks the sleep, and
    // the 30 seconds studied before it are lost.
    clock.now.local = clock.now.local.addSecs(7200);
    clock.now.monotonicMs += 1000;
    g->tick();
    EXPECT_TRUE(items().empty());
    // 9:10:30 plus two hours: the session begins anew at the moment of waking, so another 61
    // seconds are needed before anything is filed.
    EXPECT_EQ(timer.startOf("p1", "m1", "s1")->local, at(11, 10, 30));
    clock.tickFor(*g, 60);
    EXPECT_TRUE(items().empty());
    clock.tickFor(*g, 1);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(*items()[0].plannedStart, 11 * 60 + 10);
}

TEST_F(LearningStateFixture, ClockSetBackRestartsTheSession) {
    fields.sectionId = "s2";
    auto g = gate();
    clock.tickFor(*g, 40);
    // One hour back, less the second that really passed: 9:10:40 becomes 8:10:41. The new session
    // is therefore filed from minute 490.
    clock.now.local = clock.now.local.addSecs(-3600 + 1);
    clock.now.monotonicMs += 1000;
    g->tick();
    clock.tickFor(*g, 60);
    EXPECT_TRUE(items().empty());
    clock.tickFor(*g, 1);
    // Two more minutes of ticks after the write must not add a second row.
    clock.tickFor(*g, 120);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(*items()[0].plannedStart, 8 * 60 + 10);
}

TEST_F(LearningStateFixture, ALongPauseEndsTheSessionAtTheLastTick) {
    // The event loop stalled for 40 s right at the minute: the stalled time does not count.
    auto g = gate();
    clock.tickFor(*g, 60);
    // Both readings move together here, so the length of the step alone ends the session, not a
    // disagreement between the clocks.
    clock.pass(40);
    g->tick();
    EXPECT_TRUE(items().empty());
    clock.tickFor(*g, 61);
    ASSERT_EQ(items().size(), 1u);
    // Counted from 9:11, not 9:10: the first 60 seconds were dropped with the old session.
    EXPECT_EQ(*items()[0].plannedStart, 9 * 60 + 11);
}

TEST_F(LearningStateFixture, OldEntryRestartsAtTheNextDate) {
    clock.now.local = at(23, 50, 0, QDate(2025, 6, 1));
    // Making and closing a gate is enough to record a start at 23:50 in the shared timer.
    gate()->close();
    clock.now.local = at(9, 0);
    clock.now.monotonicMs += 10000;
    auto g = gate();
    // No tick has run yet, so the gate replaces the start from the earlier date as it is made.
    EXPECT_EQ(timer.startOf("p1", "m1", "s1")->local, at(9, 0));
}

TEST_F(LearningStateFixture, SessionAcrossMidnightIsFiledOnItsEvening) {
    clock.now.local = at(23, 50, 0, QDate(2025, 6, 1));
    auto g = gate();
    // Twelve minutes from 23:50 end at 0:02. The row is filed in the second minute, still in the
    // evening, and ticking on past midnight must not add one for the new date.
    clock.tickFor(*g, 12 * 60);
    const auto rows = items("2025-06-01");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(minutesOf(rows[0]), "1430-1439");
    EXPECT_TRUE(items().empty());
}

TEST_F(LearningStateFixture, BackgroundFailurePrintsItsLine) {
    // Makes every insert into plan_item fail with a known text, so the error has to travel from
    // the database to the log line.
    f.db->executeScript("CREATE TRIGGER full BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    captured().clear();
    auto previous = qInstallMessageHandler(capture);
    auto g = gate();
    clock.tickFor(*g, 61);
    // The handler belongs to the whole process, so it is put back before the assertions, which may
    // leave the test early.
    qInstallMessageHandler(previous);
    ASSERT_EQ(captured().size(), 1);
    EXPECT_TRUE(captured()[0].startsWith("learning.backfill.error=m1:s1 ")) << captured()[0].toStdString();
    EXPECT_TRUE(captured()[0].contains("disk full"));
    // Stays true after a failed insert: it records that the gate has made its attempt, not that a
    // row exists.
    EXPECT_TRUE(g->written());
}

TEST_F(LearningStateFixture, ProvidersShareOneTimerAndFollowTheCatalogue) {
    EXPECT_EQ(c.read(learningStudyTimerProvider), c.read(learningStudyTimerProvider));
    EXPECT_EQ(c.read(learningRepositoryProvider), &repos.learning);
    const std::string cat = repos.learning.upsertCategory("Lang");
    const std::string material = repos.learning.upsertMaterial(cat, "Verbs");
    auto titles = [&](const LearningCategoryKey& key) {
        std::vector<std::string> out;
        // `rows` holds its own list, so the loop does not lean on the lifetime of what read()
        // returned.
        const auto rows = c.read(learningMaterialsProvider(key)).value();
        for (const auto& m : rows) out.push_back(m.title);
        return out;
    };
    EXPECT_EQ(titles({cat}), std::vector<std::string>{"Verbs"});
    repos.learning.replaceSections(material, {{"a", 10}, {"b", 5}});
    EXPECT_EQ(c.read(learningSectionsProvider(material)).value().size(), 2u);
    const std::string plan = repos.learning.createPlan(
        {.dailyMinutes = 15, .materialId = material, .startDay = "2025-06-02", .weekdayMask = 127});
    repos.learning.markSectionDone(plan, c.read(learningSectionsProvider(material)).value().at(0).id, "2025-06-02");
    // Two sections, one of them marked done.
    EXPECT_EQ(c.read(learningPlanProgressProvider(plan)).value(), (LearningPlanProgress{2, 1}));
}
