/*
 * Drives the habit manager page with mouse clicks, key presses and direct list calls, then
 * compares what the page shows with what the repositories hold. The page tests share one pattern:
 * seed habits through the fixture, open the page, queue the answers that dialogs will take, act,
 * let events settle, then check. The clock belongs to the fixture, so "today" is 2025-03-04 until
 * a test moves it. Further down, plain tests call the times parser, the chart series builder, the
 * line painter and the editor dialog without a page. The last group treats the list and the chart
 * switcher as painted widgets and checks keyboard movement, accessible names, lazy reads and
 * contrast.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/features/habits/HabitEditorDialog.h"
#include "apps/desktop/src/features/habits/HabitFrequencyChoices.h"
#include "apps/desktop/src/features/habits/HabitManagerPage.h"
#include "apps/desktop/src/features/habits/HabitManagerList.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/features/habits/HabitChartSwitcher.h"
#include "apps/desktop/src/features/habits/HabitCompletionChart.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The page is built in open() rather than in a constructor, so that a test can seed habits first.
// Until open() has run, page is null, and list(), progress(), switcher() and the click helpers
// must not be called.
struct ManagerTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04
    ControlWindow window{AppLocalizations::en(), false, {1000, 900}};
    HabitManagerPage* page = nullptr;

    void open() {
        page = window.add(new HabitManagerPage(f.container, window.body));
        window.show();
    }
    HabitManagerList* list() { return page->list(); }
    QString progress(const std::string& id) { return list()->cellText(id, HabitCell::progress); }
    HabitChartSwitcher* switcher() { return child<HabitChartSwitcher>(page, "habit-chart-habit-switch"); }
    // ASSERT_FALSE returns from this helper alone, so after a failure the test body still goes on
    // with the old chart. The check comes first because a null rect has no chip to click.
    void pickChart(const std::string& id) {
        ASSERT_FALSE(switcher()->chipRect(id).isNull()) << id;
        QTest::mouseClick(switcher(), Qt::LeftButton, {}, switcher()->chipRect(id).center());
        settle();
    }
    // A click on a painted part of a row, as the pointer gives it.
    void clickCell(const std::string& id, HabitCell cell) {
        const QRect at = list()->cellRect(id, cell);
        // A null rect still has a center point, so without this check the click would land on an
        // unrelated spot and the test would fail later for a confusing reason.
        if (at.isNull()) {
            ADD_FAILURE() << "no such part shown on " << id;
            return;
        }
        // The list is the click target for its parts because they are painted; a rect's center, in
        // list coordinates, picks the part.
        QTest::mouseClick(list(), Qt::LeftButton, {}, at.center());
        settle();
    }
    // The date is fixed and does not follow the fixture's clock. The midnight test relies on this
    // to show that the old day stayed at 0.
    double todayValue(const std::string& id) { return f.habits().checkinCount("2025-03-04", id); }
};

} // namespace

TEST_F(ManagerTest, TwoQuickCheckInsCountTwiceAndUndoKeepsTheDonePlanItem) {
    const std::string id = f.habit("Read");
    open();
    // A habit without a frequency has a target of one per day, hence "0/1 d". With nothing counted
    // there is also no Undo to click, which the null rect on the next line shows.
    EXPECT_EQ(progress(id), "0/1 d");
    EXPECT_TRUE(list()->cellRect(id, HabitCell::undo).isNull());
    clickCell(id, HabitCell::checkin);
    clickCell(id, HabitCell::checkin);
    EXPECT_EQ(todayValue(id), 2);
    // The count is not capped at the target: two clicks against a target of 1 read "2/1 d".
    EXPECT_EQ(progress(id), "2/1 d");
    EXPECT_TRUE(list()->isDone(id));
    clickCell(id, HabitCell::undo);
    // Undo takes one off instead of clearing the day, so 2 becomes 1 and the target of 1 is still
    // met. The two check-ins must have left a single plan item, and the undo must not reopen it.
    EXPECT_EQ(todayValue(id), 1);
    const auto items = f.repos().planItem.listByDate("2025-03-04");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].status, "done");
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(ManagerTest, UndoWithNothingTodayWritesNothing) {
    const std::string id = f.habit("Read", "2025-01-01", [] {
        HabitOptions o;
        o.frequencyUnit = HabitFrequencyUnit::week;
        o.frequencyTimes = 3;
        return o;
    }());
    // The check-in is put on Monday, the day before the fixture's today. It counts for the week
    // but leaves today without a row, which is the state this test needs.
    f.habits().upsertCheckin({id, "2025-03-03", 1, CheckinStatus::done, ""});
    open();
    // Monday's check-in makes the week done, so Undo shows, yet it only lowers today.
    EXPECT_EQ(progress(id), "1/3 w");
    // The row count of oplog stands in for "something was written". An undo that saved even an
    // unchanged value would raise it.
    auto writes = [&] { return f.db->selectFirst("SELECT COUNT(*) AS n FROM oplog")->integer("n"); };
    const auto before = writes();
    clickCell(id, HabitCell::undo);
    EXPECT_EQ(writes(), before);
    // Undo must not leave a row with value 0 for today either, so the check is for a missing row
    // and not for a zero count.
    EXPECT_FALSE(f.habits().findCheckin(id, "2025-03-04"));
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(ManagerTest, CheckInAfterMidnightLandsOnTheNewDay) {
    const std::string id = f.habit("Read");
    open();
    // The page was opened on 03-04 and the clock now says ten past midnight on 03-05. The click
    // has to use the day at the time of the click, not the one the page was opened with.
    f.moveTo(localMillis(2025, 3, 5, 0, 10));
    settle();
    clickCell(id, HabitCell::checkin);
    EXPECT_EQ(f.habits().checkinCount("2025-03-05", id), 1);
    EXPECT_EQ(todayValue(id), 0);
}

TEST_F(ManagerTest, DeleteAsksAndTheChartFallsBackToTheFirstHabit) {
    const std::string a = f.habit("Read");
    const std::string b = f.habit("Walk");
    open();
    pickChart(b);
    EXPECT_EQ(page->chartedHabitId(), b);
    // Answers are queued before the click, because the confirmation is asked and answered while
    // the click is being handled. A false leaves both habits in place, as the size of 2 below
    // shows.
    f.dialogs->confirms.push_back(false);
    clickCell(b, HabitCell::remove);
    EXPECT_EQ(f.dialogs->confirmRequests.back().message, "Delete \"Walk\"? Past check-ins are kept.");
    EXPECT_EQ(f.dialogs->confirmRequests.back().confirmKey, "habit-manager-delete-confirm");
    EXPECT_EQ(f.habits().listActive().size(), 2u);
    f.dialogs->confirms.push_back(true);
    clickCell(b, HabitCell::remove);
    EXPECT_EQ(f.habits().listActive().size(), 1u);
    // The chart was showing the habit that has just been deleted, so it has to move to one that is
    // left. After the last habit goes too, both the list and the chart show their empty labels.
    EXPECT_EQ(page->chartedHabitId(), a);
    f.dialogs->confirms.push_back(true);
    clickCell(a, HabitCell::remove);
    EXPECT_TRUE(child<QLabel>(page, "habit-manager-empty"));
    EXPECT_TRUE(child<QLabel>(page, "habit-chart-empty"));
}

TEST_F(ManagerTest, AFailedWriteKeepsItsMessageAfterALaterSuccess) {
    const std::string id = f.habit("Read");
    open();
    // The storage refuses every change of a habit row.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON habit BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    list()->startNameEdit(id);
    child<QLineEdit>(page, QString::fromStdString("habit-manager-name-edit-" + id))->setText("Book");
    list()->commitName();
    EXPECT_TRUE(page->errorText().startsWith("Write failed: ")) << page->errorText().toStdString();
    EXPECT_TRUE(page->errorText().contains("disk full"));
    // A refused write keeps the editor open, so the typed name is not lost, while the stored name
    // stays "Read".
    EXPECT_TRUE(list()->editingName(id));
    EXPECT_EQ(f.habits().listActive().at(0).name, "Read");
    // A press outside commits once, however far the press travels up the parents.
    const auto before = f.db->selectFirst("SELECT COUNT(*) AS n FROM oplog")->integer("n");
    // The trigger is still in place, so this press tries the commit again and fails again. The
    // editor stays open and oplog does not grow, which means a failed write leaves no log row
    // behind.
    QTest::mouseClick(list(), Qt::LeftButton, {}, list()->cellRect(id, HabitCell::progress).center());
    EXPECT_TRUE(list()->editingName(id));
    EXPECT_EQ(f.db->selectFirst("SELECT COUNT(*) AS n FROM oplog")->integer("n"), before);
    f.db->executeScript("DROP TRIGGER refuse;");
    // The message is kept to compare it after a check-in that succeeds. Success must not clear it,
    // or the user could miss that an earlier change was refused.
    const QString message = page->errorText();
    clickCell(id, HabitCell::checkin);
    EXPECT_EQ(todayValue(id), 1);
    EXPECT_EQ(page->errorText(), message);

    // A refused delete has its own prefix and replaces the line.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON habit BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    // The trigger fires on UPDATE of a habit row, yet it stops the delete. Deleting therefore
    // updates the row instead of just removing it, and the habit stays in the active list when
    // that update fails.
    f.dialogs->confirms.push_back(true);
    clickCell(id, HabitCell::remove);
    EXPECT_TRUE(page->errorText().startsWith("Delete failed: ")) << page->errorText().toStdString();
    EXPECT_EQ(f.habits().listActive().size(), 1u);
}

TEST_F(ManagerTest, NameEditorCommitsTrimmedAndRestoresOnEmptyOrEscape) {
    const std::string id = f.habit("Read");
    open();
    // The row makes its editor when it first opens one.
    EXPECT_FALSE(page->findChild<QLineEdit*>(QString::fromStdString("habit-manager-name-edit-" + id)));
    // Both keys must close the editor without a change when the text is blank: Return because
    // nothing is left after trimming, Escape because it cancels. The field's own text is checked
    // after closing, since the next opening uses the field again.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        list()->startNameEdit(id);
        auto* edit = child<QLineEdit>(page, QString::fromStdString("habit-manager-name-edit-" + id));
        ASSERT_TRUE(edit);
        edit->setText("   ");
        QTest::keyClick(edit, Qt::Key(key));
        EXPECT_FALSE(list()->editingName(id));
        EXPECT_EQ(edit->text(), "Read");
    }
    list()->startNameEdit(id);
    auto* edit = child<QLineEdit>(page, QString::fromStdString("habit-manager-name-edit-" + id));
    EXPECT_TRUE(edit->isVisible());
    edit->setText("  Book ");
    // A press elsewhere on the page commits.
    QTest::mouseClick(list(), Qt::LeftButton, {}, list()->cellRect(id, HabitCell::progress).center());
    EXPECT_FALSE(list()->editingName(id));
    // The stored name has lost the spaces around it: "  Book " is saved as "Book".
    EXPECT_EQ(f.habits().listActive().at(0).name, "Book");
}

TEST_F(ManagerTest, FrequencyEditorChecksTheUnitLimitAndNoneClearsBoth) {
    const std::string id = f.habit("Read");
    open();
    const QString error = QString::fromStdString("habit-manager-freq-error-" + id);
    list()->startFreqEdit(id);
    auto* times = child<QLineEdit>(page, QString::fromStdString("habit-manager-freq-times-" + id));
    ASSERT_TRUE(times);
    list()->chooseUnit(HabitFrequencyUnit::week);
    // A week allows 1 to 7, so 8 is refused. The refusal shows the error, leaves the editor open
    // and stores neither the number nor the newly chosen unit.
    times->setText("8");
    list()->commitFrequency();
    EXPECT_EQ(textOf(page, error), "Times must be between 1 and 7");
    EXPECT_TRUE(list()->editingFrequency(id));
    EXPECT_FALSE(f.habits().listActive().at(0).frequencyUnit);
    // The spaces are trimmed before the number is read, so this stores 3.
    times->setText(" 3 ");
    list()->commitFrequency();
    EXPECT_FALSE(list()->editingFrequency(id));
    EXPECT_EQ(textOf(page, QString::fromStdString("habit-manager-freq-" + id)), "<none>");
    auto freq = [&] { return list()->cellText(id, HabitCell::frequency); };
    EXPECT_EQ(freq(), "3× Per week");
    EXPECT_EQ(habit_frequency::frequencyLabel(AppLocalizations::zh(), std::string("week"), 3), "3次 每周");
    list()->startFreqEdit(id);
    // This is the same field pointer as before the commit, so the row keeps its editor and fills
    // it again from the stored value, "3" without the spaces typed earlier.
    EXPECT_EQ(times->text(), "3");
    // Choosing no unit has to clear the times as well. A leftover 3 without a unit would have no
    // meaning, so both stored fields are checked.
    list()->chooseUnit(std::nullopt);
    list()->commitFrequency();
    const HabitData h = f.habits().listActive().at(0);
    EXPECT_FALSE(h.frequencyUnit);
    EXPECT_FALSE(h.frequencyTimes);
    EXPECT_EQ(freq(), "None");
}

TEST(HabitTimes, TrimmedSignedAsciiDigitsWithinTheUnitLimit) {
    using habit_frequency::parseTimes;
    // The upper limits are 24 for a day, 7 for a week and 31 for a month, each tested at the limit
    // and one above it. "010" is read as decimal 10, not octal 8, and "0x5" is no number.
    // 99999999999 does not fit in a 32-bit int and must give no value instead of a wrapped one.
    // The full-width digit is refused because ASCII digits are required.
    const std::tuple<const char*, HabitFrequencyUnit, std::optional<int>> cases[] = {
        {"24", HabitFrequencyUnit::day, 24},   {" 24 ", HabitFrequencyUnit::day, 24},
        {"25", HabitFrequencyUnit::day, {}},   {"7", HabitFrequencyUnit::week, 7},
        {"8", HabitFrequencyUnit::week, {}},   {"31", HabitFrequencyUnit::month, 31},
        {"32", HabitFrequencyUnit::month, {}}, {"+5", HabitFrequencyUnit::week, 5},
        {"0", HabitFrequencyUnit::day, {}},    {"-1", HabitFrequencyUnit::day, {}},
        {"", HabitFrequencyUnit::day, {}},     {"abc", HabitFrequencyUnit::day, {}},
        {"0x5", HabitFrequencyUnit::day, {}},  {"３", HabitFrequencyUnit::day, {}},
        {"010", HabitFrequencyUnit::day, 10},  {"99999999999", HabitFrequencyUnit::day, {}},
    };
    for (const auto& [text, unit, want] : cases) EXPECT_EQ(parseTimes(QString::fromUtf8(text), unit), want) << text;
    // The message takes its upper bound from the same unit, so the text and the parser have to
    // agree on 24 for a day.
    EXPECT_EQ(habit_frequency::timesError(AppLocalizations::zh(), HabitFrequencyUnit::day), "次数需在 1–24 之间");
    EXPECT_EQ(habit_frequency::timesError(AppLocalizations::en(), HabitFrequencyUnit::day),
              "Times must be between 1 and 24");
}

TEST_F(ManagerTest, NewHabitDialogDraftCreatesADailyHabitListedLast) {
    f.habit("Read");
    open();
    // An empty draft is what a cancelled dialog gives, and it must create nothing.
    f.dialogs->drafts.push_back(std::nullopt);
    click(page, "habit-manager-add");
    EXPECT_EQ(f.habits().listActive().size(), 1u);
    // One second between the two habits gives them different creation times, so that "listed last"
    // does not depend on how a tie is broken.
    f.clock.advanceMillis(1000);
    f.dialogs->drafts.push_back(HabitDraft{"Walk", "outside", HabitFrequencyUnit::week, 2});
    click(page, "habit-manager-add");
    const auto habits = f.habits().listActive();
    ASSERT_EQ(habits.size(), 2u);
    EXPECT_EQ(habits[1].name, "Walk");
    EXPECT_EQ(habits[1].startDate, "2025-03-04");
    // The frequency and the schedule are separate fields: two times a week still creates a habit
    // with the schedule type "daily".
    EXPECT_EQ(habits[1].scheduleType, "daily");
    EXPECT_EQ(habits[1].frequencyTimes, 2);
    EXPECT_TRUE(list()->hasRow(habits[1].id));
}

TEST_F(ManagerTest, RangeChipsRechartTheSameHabit) {
    f.habit("Read");
    const std::string b = f.habit("Walk");
    open();
    pickChart(b);
    // The first range covers 30 days with both ends counted: 26 days from 02-03 to 02-28 and 4 in
    // March.
    EXPECT_EQ(textOf(page, "habit-chart-first-date"), "02-03");
    EXPECT_EQ(textOf(page, "habit-chart-last-date"), "03-04");
    QTest::mouseClick(child<QWidget>(page, "habit-chart-range-90"), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->rangeDays(), 90);
    EXPECT_EQ(page->chartedHabitId(), b);
    // Ninety days back from 03-04, both ends counted, start at 12-05: 27 days in December, 31 in
    // January, 28 in February and 4 in March.
    EXPECT_EQ(textOf(page, "habit-chart-first-date"), "12-05");
    auto* chart = child<HabitCompletionChart>(page, "habit-chart");
    ASSERT_TRUE(chart);
    // A habit without a frequency gets one value per day, so 90 days give 90 values. A weekly
    // habit would give one per calendar week.
    EXPECT_EQ(chart->series().at(0).values.size(), 90u);
}

// The chart.

namespace {

HabitData habitOf(const std::string& id, std::optional<std::string> unit, std::optional<std::int64_t> times) {
    HabitData h{};
    h.id = id;
    h.name = id;
    h.frequencyUnit = unit;
    h.frequencyTimes = times;
    return h;
}

// The status is plain text here and not the enum, so a test can pass a stored value such as
// "failed" directly.
HabitCheckinData checkin(const std::string& habit, const std::string& date, double value,
                         const std::string& status = "done") {
    HabitCheckinData c{};
    c.habitId = habit;
    c.date = date;
    c.value = value;
    c.status = status;
    return c;
}

} // namespace

TEST(HabitChart, WeeklyHabitsBucketByMondayWithPartialWeeks) {
    // 2025-03-04 is a Tuesday: the range 02-26 (Wed) .. 03-04 cuts two weeks.
    const auto series = buildHabitChartSeries(
        {checkin("w", "2025-03-03", 1), checkin("w", "2025-03-04", 1), checkin("other", "2025-03-04", 5)},
        "2025-03-04", "w", {habitOf("w", "week", 3)}, {Qt::red}, 7);
    ASSERT_EQ(series.size(), 1u);
    const auto& s = series[0];
    EXPECT_EQ(s.bucketDays, 7);
    // The first bucket holds 02-26 to 03-02 and the second 03-03 to 03-04. The 5 from the other
    // habit must not leak into the second one, which stays at 1 + 1 = 2.
    EXPECT_EQ(s.values, (std::vector<double>{0, 2}));
    // A bucket sits at the middle of the days it covers, measured over the range's 6 day steps.
    // The first covers days 0 to 4, with middle 2, so 2/6. The second covers days 5 and 6, with
    // middle 5.5, so 5.5/6 = 11/12.
    EXPECT_EQ(s.positions, (std::vector<double>{2.0 / 6, 11.0 / 12}));
    // A week cut short by the range is still held to the full target: 2 of 3 is not reached.
    EXPECT_EQ(s.reached, (std::vector<bool>{false, false}));
}

TEST(HabitChart, OnlyDoneRowsAddAndTheTargetDecidesReached) {
    const auto series = buildHabitChartSeries(
        {checkin("d", "2025-03-04", 0.5), checkin("d", "2025-03-04", 0.5), checkin("d", "2025-03-04", 1),
         checkin("d", "2025-03-03", 1, "skip"), checkin("d", "2025-03-02", 1, "failed")},
        "2025-03-04", "d", {habitOf("d", "day", 2)}, {Qt::red}, 3);
    ASSERT_EQ(series.size(), 1u);
    // Several rows on one day are added together, 0.5 + 0.5 + 1 = 2, which meets the target of 2
    // exactly. The "skip" and "failed" rows carry a value of 1 but leave their days at 0.
    EXPECT_EQ(series[0].values, (std::vector<double>{0, 0, 2}));
    EXPECT_EQ(series[0].reached, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(series[0].positions, (std::vector<double>{0, 0.5, 1}));

    // With a single day there are no steps to divide by, so the point goes to the middle, 0.5.
    const auto one = buildHabitChartSeries({}, "2025-03-04", "d", {habitOf("d", std::nullopt, std::nullopt)}, {Qt::red}, 1);
    EXPECT_EQ(one.at(0).positions, (std::vector<double>{0.5}));
    // An unknown habit, an empty color list and a range of 0 days each give no series at all, not
    // a series without values.
    EXPECT_TRUE(buildHabitChartSeries({}, "2025-03-04", "x", {habitOf("d", {}, {})}, {Qt::red}, 7).empty());
    EXPECT_TRUE(buildHabitChartSeries({}, "2025-03-04", "d", {habitOf("d", {}, {})}, {}, 7).empty());
    EXPECT_TRUE(buildHabitChartSeries({}, "2025-03-04", "d", {habitOf("d", {}, {})}, {Qt::red}, 0).empty());
}

TEST(HabitChart, ATinyPlotPaintsNothingWhileALargerOnePaintsTheGrid) {
    HabitChartSeries s;
    s.values = {1, 3};
    s.positions = {0, 1};
    s.reached = {false, true};
    s.color = Qt::blue;
    for (const auto& [size, painted] : {std::pair{QSize(5, 100), false}, std::pair{QSize(100, 5), false},
                                        std::pair{QSize(100, 60), true}}) {
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Filling it with transparent is what allows the
        // alpha test below to tell painted from unpainted.
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The image can have whole pixels only, but a laid-out plot can have a fractional size.
        // Passing 5.2 for the short side checks that a plot slightly over 5 still paints nothing.
        paintHabitLines(p, QSizeF(size.width() == 5 ? 5.2 : size.width(), size.height() == 5 ? 5.2 : size.height()),
                        {s}, 3, Qt::gray, Qt::black, Qt::green, Qt::yellow);
        p.end();
        bool any = false;
        for (int y = 0; y < image.height() && !any; ++y)
            for (int x = 0; x < image.width() && !any; ++x) any = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_EQ(any, painted) << size.width() << "x" << size.height();
    }
}

TEST(HabitChart, EmptySeriesShowOnlyTheEmptyTextAndDatesDropTheYear) {
    ControlWindow window{AppLocalizations::zh()};
    auto* empty = window.add(new HabitCompletionChart({}, "2025-02-03", "2025-03-04", AppLocalizations::zh(), window.body));
    EXPECT_EQ(textOf(empty, "habit-chart-empty"), "这段时间还没有打卡记录。");
    EXPECT_FALSE(child<QWidget>(empty, "habit-chart-plot"));
    EXPECT_EQ(habitAxisLabel("2025-02-03"), "02-03");
    // A text that is already without a year comes back unchanged instead of losing its first
    // characters.
    EXPECT_EQ(habitAxisLabel("03-04"), "03-04");
}

TEST(HabitEditor, ValidatesNameAndTimesAndNoneDropsTheTimes) {
    ControlWindow window{AppLocalizations::en()};
    window.show();
    HabitEditorDialog dialog(window.body);
    auto* name = child<QLineEdit>(&dialog, "habit-manager-name-field");
    auto* times = child<QLineEdit>(&dialog, "habit-manager-times-field");
    // The name is still empty at this point, so the first submit stops at the name error. With the
    // name filled in, the next submit gets as far as the times.
    dialog.submit();
    EXPECT_EQ(textOf(&dialog, "habit-manager-form-error"), "Habit name cannot be empty");
    name->setText("  Walk ");
    dialog.chooseUnit(HabitFrequencyUnit::week);
    times->setText("8");
    dialog.submit();
    EXPECT_EQ(textOf(&dialog, "habit-manager-form-error"), "Times must be between 1 and 7");
    // A refused submit leaves the draft unset, so a caller cannot pick up half-checked input.
    EXPECT_FALSE(dialog.draft());
    // Dropping the unit also empties the times field. The invalid 8 is gone, and the next submit
    // succeeds with a trimmed name and no frequency.
    dialog.chooseUnit(std::nullopt);
    EXPECT_TRUE(times->text().isEmpty());
    dialog.submit();
    EXPECT_EQ(dialog.draft(), (HabitDraft{"Walk", "", std::nullopt, std::nullopt}));

    // The first dialog already holds a draft, so a new one is used to check the upper limit of a
    // month, 31, typed with spaces around it.
    HabitEditorDialog second(window.body);
    child<QLineEdit>(&second, "habit-manager-name-field")->setText("Run");
    second.chooseUnit(HabitFrequencyUnit::month);
    child<QLineEdit>(&second, "habit-manager-times-field")->setText(" 31 ");
    second.submit();
    EXPECT_EQ(second.draft(), (HabitDraft{"Run", "", HabitFrequencyUnit::month, 31}));
}

// The painted list: keyboard, screen readers, rows read as they are painted, a live switch.

namespace {

// This is the relative luminance defined by WCAG: each sRGB channel is made linear, then weighted
// by how bright it looks. The result runs from 0 for black to 1 for white.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter color goes on top, so the order of the arguments does not matter. The ratio runs
// from 1 for equal colors to 21 for black on white, 1.05 / 0.05.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of any pixel in the box against the box's top-left pixel, its ground.
double inkContrast(const QImage& image, const QRect& box) {
    const QColor ground = image.pixelColor(box.topLeft());
    // One is the lowest possible ratio, so a box in a single color returns 1 and fails the checks
    // for 3.0.
    double best = 1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) best = std::max(best, contrast(image.pixelColor(x, y), ground));
    return best;
}

} // namespace

TEST_F(ManagerTest, TheKeyboardWalksRowsAndPartsAndActsWithEnterAndSpace) {
    const std::string a = f.habit("Read");
    f.clock.advanceMillis(1000); // listed oldest first
    const std::string b = f.habit("Walk");
    open();
    list()->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(list()->hasFocus());
    EXPECT_EQ(list()->currentId(), a);
    EXPECT_EQ(list()->currentCell(), HabitCell::checkin);
    // Down changes the row but keeps the part, so Return checks in the second habit and leaves the
    // first at 0.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    settle();
    EXPECT_EQ(todayValue(b), 1);
    EXPECT_EQ(todayValue(a), 0);
    // Undo has appeared to the right of Check in.
    QTest::keyClick(list(), Qt::Key_Right);
    EXPECT_EQ(list()->currentCell(), HabitCell::undo);
    QTest::keyClick(list(), Qt::Key_Space);
    settle();
    EXPECT_EQ(todayValue(b), 0);
    // Undo disappears once the count is back to 0. The current part has to move to one that is
    // still shown, and the next Right then goes straight to remove.
    EXPECT_EQ(list()->currentCell(), HabitCell::checkin);
    QTest::keyClick(list(), Qt::Key_Right);
    EXPECT_EQ(list()->currentCell(), HabitCell::remove);
    f.dialogs->confirms.push_back(false);
    // Qt reports the keypad's Enter as a key of its own, apart from Key_Return, so both are
    // exercised in this test.
    QTest::keyClick(list(), Qt::Key_Enter);
    EXPECT_EQ(f.dialogs->confirmRequests.back().message, "Delete \"Walk\"? Past check-ins are kept.");
    // Up to the first row's name: Enter opens its field, Escape gives the keyboard back.
    QTest::keyClick(list(), Qt::Key_Up);
    for (int i = 0; i < 4; ++i) QTest::keyClick(list(), Qt::Key_Left);
    EXPECT_EQ(list()->currentId(), a);
    EXPECT_EQ(list()->currentCell(), HabitCell::name);
    QTest::keyClick(list(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(list()->editingName(a));
    auto* edit = child<QLineEdit>(page, QString::fromStdString("habit-manager-name-edit-" + a));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(list()->editingName(a));
    EXPECT_TRUE(list()->hasFocus());
    // Frequency is the part directly right of the name, so one Right and Space open its editor.
    QTest::keyClick(list(), Qt::Key_Right);
    QTest::keyClick(list(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(list()->editingFrequency(a));
}

TEST_F(ManagerTest, EachRowHasAnAccessibleNameThatFollowsItsProgress) {
    const std::string a = f.habit("Read");
    f.clock.advanceMillis(1000);
    f.habit("Walk", "2025-01-01", [] {
        HabitOptions o;
        o.frequencyUnit = HabitFrequencyUnit::week;
        o.frequencyTimes = 3;
        return o;
    }());
    open();
    // The rows are painted, so the list's accessible interface has to supply a child for each of
    // them. The same interface is kept through the check-in, the language switch and the delete,
    // and its answers must follow each one.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->role(), QAccessible::List);
    ASSERT_EQ(rows->childCount(), 2);
    EXPECT_EQ(rows->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "Read, frequency None, today 0/1 d");
    EXPECT_EQ(rows->child(1)->text(QAccessible::Name), "Walk, frequency 3× Per week, today 0/3 w");
    EXPECT_EQ(rows->indexOfChild(rows->child(1)), 1);
    clickCell(a, HabitCell::checkin);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "Read, frequency None, today 1/1 d, checked in");
    window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), "Read，频率 不限，今日 1/1 日，已打卡");
    f.dialogs->confirms.push_back(true);
    clickCell(a, HabitCell::remove);
    // After the first habit is deleted, index 0 must give the remaining one, not the row that is
    // gone.
    EXPECT_EQ(rows->childCount(), 1);
    EXPECT_TRUE(rows->child(0)->text(QAccessible::Name).startsWith("Walk"));
}

TEST(HabitManagerRows, OnlyRowsThatComeIntoViewReadTheirProgress) {
    HabitFixture f;
    std::vector<std::string> ids;
    // The clock moves on between habits so that creation order is clear: ids.front() is the top
    // row and ids.back() the bottom one, far below a window 500 high.
    for (int i = 0; i < 60; ++i) {
        ids.push_back(f.habit("Habit " + std::to_string(i)));
        f.clock.advanceMillis(1000);
    }
    ControlWindow window{AppLocalizations::en(), false, {800, 500}};
    auto* scroll = new QScrollArea(window.body);
    scroll->setWidgetResizable(true);
    auto* page = new HabitManagerPage(f.container, scroll);
    scroll->setWidget(page);
    window.column->addWidget(scroll, 1);
    window.window.show();
    settle();
    (void)window.window.grab();
    // This asks whether the container holds a value already. The query is built from the list's
    // own copy of the habit, so that it matches the one the row uses.
    auto read = [&](const std::string& id) {
        const HabitData h = *page->list()->habit(id);
        return f.container.hasValue(habitProgressProvider(HabitProgressQuery::of(h, "2025-03-04")));
    };
    EXPECT_TRUE(read(ids.front()));
    EXPECT_FALSE(read(ids.back()));
    // The keyboard's End brings the last row into view, which then reads and shows it.
    page->list()->setFocus();
    QTest::keyClick(page->list(), Qt::Key_End);
    settle();
    (void)window.window.grab();
    EXPECT_TRUE(read(ids.back()));
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    // A moved scroll bar alone does not prove much, so this also checks that part of the last row
    // lies in the list's visible region.
    EXPECT_TRUE(page->list()->visibleRegion().intersects(page->list()->rowRect(ids.back())));
}

TEST(HabitManagerRows, FollowALiveThemeAndLanguageSwitchWithReadableButtonsAndTitles) {
    HabitFixture f;
    const std::string id = f.habit("阅读");
    // The check-in makes Undo appear, as its text and contrast are checked further down.
    f.habits().incrementCheckinAndBackfill("2025-03-04", id);
    ControlWindow window{AppLocalizations::zh(), false, {1000, 900}};
    auto* page = window.add(new HabitManagerPage(f.container, window.body));
    window.show();
    HabitManagerList* list = page->list();
    EXPECT_EQ(list->cellText(id, HabitCell::checkin), "打卡");
    EXPECT_EQ(textOf(page, "habit-manager-title"), "习惯管理");

    // Theme and language change on a page that is already shown. Texts taken once at construction
    // would stay Chinese and fail the checks below.
    AppTheme::install(&window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
    window.scope->setLocalizations(AppLocalizations::en());
    settle();
    EXPECT_EQ(list->cellText(id, HabitCell::checkin), "Check in");
    EXPECT_EQ(list->cellText(id, HabitCell::undo), "Undo");
    EXPECT_EQ(textOf(page, "habit-manager-title"), "Habit manager");
    EXPECT_EQ(textOf(page, "habit-chart-title"), "Completion history");
    EXPECT_EQ(child<QAbstractButton>(page, "habit-manager-add")->text(), "New habit");

    const QImage picture = window.window.grab().toImage();
    const qreal dpr = picture.devicePixelRatio();
    // Widget rects are in logical pixels, while the grabbed image is in device pixels. At a ratio
    // of 2, the point (10, 20) in the window is pixel (20, 40) in the picture.
    auto inWindow = [&](QWidget* w, const QRect& r) {
        const QRect at(w->mapTo(&window.window, r.topLeft()) * dpr, r.size() * dpr);
        return at;
    };
    const ThemeTokens& dark = ThemeTokens::of(page);
    // The list box is the dark paper, not a light card.
    const QRect row = list->rowRect(id);
    EXPECT_EQ(picture.pixelColor(inWindow(list, row).topLeft() + QPoint(2, 2)), dark.paper);
    // A ratio of 3.0 is the WCAG minimum for large text and for the parts of controls.
    for (HabitCell cell : {HabitCell::checkin, HabitCell::undo, HabitCell::name, HabitCell::progress})
        EXPECT_GE(inkContrast(picture, inWindow(list, list->cellRect(id, cell))), 3.0) << int(cell);
    for (const char* key : {"habit-manager-title", "habit-chart-title", "habit-manager-add"}) {
        QWidget* w = child<QWidget>(page, key);
        EXPECT_GE(inkContrast(picture, inWindow(w, w->rect())), 3.0) << key;
    }
}

TEST_F(ManagerTest, TheChartSwitcherIsOneWidgetThatTheKeyboardAndScreenReadersReach) {
    const std::string a = f.habit("Read");
    f.clock.advanceMillis(1000);
    const std::string b = f.habit("Walk");
    open();
    ASSERT_TRUE(switcher());
    EXPECT_EQ(switcher()->selected(), a);
    // No child widgets means that the chips are painted, so focus and accessible names have to
    // come from the switcher itself.
    EXPECT_TRUE(switcher()->findChildren<QWidget*>().isEmpty());
    QAccessibleInterface* chips = QAccessible::queryAccessibleInterface(switcher());
    ASSERT_EQ(chips->childCount(), 2);
    EXPECT_EQ(chips->child(1)->text(QAccessible::Name), "Walk");
    switcher()->setFocus(Qt::TabFocusReason);
    // Right only moves to the second chip; Space is what selects it and changes the chart.
    QTest::keyClick(switcher(), Qt::Key_Right);
    QTest::keyClick(switcher(), Qt::Key_Space);
    settle();
    EXPECT_EQ(page->chartedHabitId(), b);
    EXPECT_EQ(switcher()->selected(), b);
    // A rename reaches the chip; the chart keeps its habit.
    f.habits().updateHabit(b, [] {
        HabitUpdate u;
        u.name = "Run";
        return u;
    }());
    // The rename went straight to the repository, past the page, so the shared reset is needed to
    // make the page read the habits again.
    invalidateHabitCheckinProviders(f.container);
    settle();
    EXPECT_EQ(chips->child(1)->text(QAccessible::Name), "Run");
    EXPECT_EQ(page->chartedHabitId(), b);
}
