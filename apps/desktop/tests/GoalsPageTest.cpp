/*
 * Exercises the goals page and its week, month and year tabs, together with the rail panel of open
 * weekly goals, through real clicks, keys and drops. Rows are painted rather than built from
 * widgets, so shown() and tap() look for a widget first and then for a painted part with the same
 * key. Dialog answers are queued before the click that asks for them. Results are read back from
 * the store, and settle() lets the page catch up before its rows are checked.
 */
#include "apps/desktop/src/features/goals/GoalsMonthPage.h"
#include "apps/desktop/src/features/goals/GoalsPage.h"
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/features/goals/GoalsWeekPage.h"
#include "apps/desktop/src/features/goals/GoalsYearPage.h"
#include "apps/desktop/src/features/goals/WeekGoalRailPanel.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/features/goals/GoalDragPayload.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"
#include "apps/desktop/tests/GoalsTestSupport.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Period starts are epoch milliseconds at midnight UTC. The week starts one day after the month,
// so a goal with the wrong one of the two is told apart.
constexpr std::int64_t kWeekStart = 1748822400000;
constexpr std::int64_t kJuneStart = 1748736000000;
constexpr std::int64_t kYearStart = 1735689600000;
constexpr std::int64_t kYearEnd = 1767225599999;

// Widget names and painted parts share this scheme of a fixed prefix followed by the goal's id.
QString key(const char* prefix, const std::string& id) { return QLatin1String(prefix) + QString::fromStdString(id); }

// A label's text, or a painted row part's.
QString shown(QWidget* root, const QString& key) {
    // Hidden and missing give different texts on purpose: some messages stay in place and are
    // hidden, others are removed, and the tests tell which.
    if (auto* label = root->findChild<ShellLabel*>(key))
        return label->isVisibleTo(root) ? label->text() : QStringLiteral("<hidden>");
    if (auto* list = paintedWith(root, key)) return list->textOf(key);
    return QStringLiteral("<missing %1>").arg(key);
}

// Clicks a widget, or a painted row part, in its middle.
void tap(QWidget* root, const QString& key) {
    // A widget has to be tried first, since clickPart() serves painted rows. A key found in
    // neither place is reported as a failure, but the test runs on.
    if (auto* w = root->findChild<QWidget*>(key)) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
        return;
    }
    if (!clickPart(root, key)) ADD_FAILURE() << "no " << key.toStdString();
}

struct PageTest : ::testing::Test {
    GoalsFixture f;
    ControlWindow window{AppLocalizations::en(), false, {1000, 900}};

    // Works for any page built from a container and a parent. The first load is done when it
    // returns, so a test that wants the loading state can't use it.
    template <class P> P* open() {
        auto* page = window.add(new P(f.container, window.body));
        window.show();
        settle();
        return page;
    }
    std::vector<GoalRow> goalsOf(GoalKind kind) { return f.store().listGoals({.kind = kind}); }
};

} // namespace

// ---- tabs ----

TEST_F(PageTest, TheStoredTabOpensAndOnlyAChangedTapIsStored) {
    // The unknown "day" and an absent value both fall back to the week tab.
    const struct {
        const char* stored;
        const char* tab;
    } cases[] = {{"year", "year"}, {"month", "month"}, {"day", "week"}, {nullptr, "week"}};
    for (const auto& c : cases) {
        // A fixture for each case keeps one stored tab from reaching the next; the value is
        // written before the page is built, because the page picks its tab at construction.
        GoalsFixture fx;
        if (c.stored) fx.container.read(preferencesStoreProvider)->write("goals_tab", c.stored);
        GoalsPage page(fx.container);
        EXPECT_EQ(page.tabId(), c.tab) << (c.stored ? c.stored : "none");
        EXPECT_TRUE(page.findChild<GoalsTab*>(QStringLiteral("goals-tab-") + c.tab)->selected());
    }

    auto* page = open<GoalsPage>();
    EXPECT_EQ(page->tabId(), "week");
    EXPECT_TRUE(page->findChild<GoalsWeekPage*>());
    // Tapping the tab that is already open must not store it again.
    const auto before = f.writes();
    click(page, "goals-tab-week");
    EXPECT_EQ(f.writes(), before);
    click(page, "goals-tab-month");
    EXPECT_EQ(page->tabId(), "month");
    EXPECT_TRUE(page->findChild<GoalsMonthPage*>());
    EXPECT_EQ(f.container.read(currentPreferencesProvider).goalsTab, "month");

    // A later preference change (the language) keeps the tapped tab.
    f.container.read(preferencesStoreProvider)->write("goals_tab", "year");
    f.container.read(preferencesStoreProvider)->setLanguage(AppLanguage::zh);
    EXPECT_EQ(page->tabId(), "month");
}

TEST_F(PageTest, AStoredTabArrivingLaterSwitchesUntilTheUserChooses) {
    // Stands for preferences that are not loaded yet: the page sees the defaults and opens the
    // week tab, then the second override delivers the stored "year".
    AppPreferences loading = AppPreferences::defaults();
    f.container.overrideWith(currentPreferencesProvider, std::function<AppPreferences(Ref&)>([&](Ref&) { return loading; }));
    auto* page = open<GoalsPage>();
    EXPECT_EQ(page->tabId(), "week");
    AppPreferences loaded = loading;
    loaded.goalsTab = "year";
    f.container.overrideWith(currentPreferencesProvider, std::function<AppPreferences(Ref&)>([=](Ref&) { return loaded; }));
    EXPECT_EQ(page->tabId(), "year");
    EXPECT_TRUE(page->findChild<GoalsYearPage*>());

    // A save that fails still switches the tab.
    f.container.override(goalsTabSaverProvider,
                         std::function<void(const std::string&)>([](const std::string&) { throw std::runtime_error("disk full"); }));
    click(page, "goals-tab-week");
    EXPECT_EQ(page->tabId(), "week");
}

TEST_F(PageTest, SwitchingTabsStartsTheWeekPageAfresh) {
    const GoalRow monthly = f.row(f.goal(GoalKind::monthly, "Fitness", {.periodStart = kJuneStart}));
    auto* page = open<GoalsPage>();
    const QString item = GoalUpstreamPanel::itemKey(GoalKind::monthly, QString::fromStdString(monthly.id));
    tap(page, item);
    ASSERT_EQ(goalsOf(GoalKind::weekly).size(), 1u);
    // The week page remembers which panel goals it has added. Deleting the weekly goal does not
    // clear that memory, so the second tap creates nothing; leaving the tab and coming back does,
    // and the third tap creates the goal again.
    page->findChild<GoalsWeekPage*>()->state().deleteGoal(goalsOf(GoalKind::weekly).at(0));
    tap(page, item);
    EXPECT_TRUE(goalsOf(GoalKind::weekly).empty());
    click(page, "goals-tab-month");
    click(page, "goals-tab-week");
    tap(page, item);
    EXPECT_EQ(goalsOf(GoalKind::weekly).size(), 1u);
}

// The year tab is hidden when another one opens, not destroyed. On return the same widget shows
// the old row together with the goal that was added while it was hidden.
TEST_F(PageTest, KeptTabsShowTheirRowsAgainWithWhatChangedMeanwhile) {
    const std::string save = f.goal(GoalKind::yearly, "Save", {.periodStart = kYearStart});
    auto* page = open<GoalsPage>();
    click(page, "goals-tab-year");
    EXPECT_EQ(shown(page, key("goal-year-row-", save)), "Save");
    auto* year = page->findChild<GoalsYearPage*>();
    click(page, "goals-tab-week");
    EXPECT_FALSE(year->isVisibleTo(page));
    const std::string run = f.goal(GoalKind::yearly, "Run", {.periodStart = kYearStart});
    settle();
    click(page, "goals-tab-year");
    // One child and the same pointer: a second page built on return would fail here even if its
    // rows were right.
    EXPECT_EQ(page->findChildren<GoalsYearPage*>().size(), 1);
    EXPECT_EQ(page->findChild<GoalsYearPage*>(), year);
    EXPECT_EQ(shown(page, key("goal-year-row-", run)), "Run");
    EXPECT_EQ(shown(page, key("goal-year-row-", save)), "Save");
}

TEST(GoalsRegistryTest, TheGoalsRouteShowsTheGoalsPage) {
    GoalsFixture f;
    ControlWindow window(AppLocalizations::en());
    // As with other routes, the registry wraps the page in an outer one that carries the route's
    // name.
    const ShellPage page = shellPageFor("goals").factory({f.container, {}}, window.body);
    EXPECT_EQ(page.page->objectName(), "page-goals");
    EXPECT_TRUE(page.page->findChild<GoalsPage*>());
}

// ---- week ----

TEST_F(PageTest, WeekInputCreatesEmptiesAndKeepsFocus) {
    auto* page = open<GoalsWeekPage>();
    EXPECT_EQ(shown(page, "goals-week-empty"), "No weekly goals yet.");
    auto* field = page->findChild<QLineEdit*>("goal-week-input");
    field->setFocus();
    // Blanks alone create nothing, and the text is left in the field instead of being cleared.
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(goalsOf(GoalKind::weekly).empty());
    EXPECT_EQ(field->text(), "   ");
    field->clear();
    QTest::keyClicks(field, "Run");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    const auto goals = goalsOf(GoalKind::weekly);
    ASSERT_EQ(goals.size(), 1u);
    // The goal is placed in the current week without a period being asked for. The field is then
    // emptied but keeps the focus, so the next goal can be typed straight away.
    EXPECT_EQ(goals[0].periodStart, kWeekStart);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(page->findChild<QWidget*>("goal-week-table"));
    // "+" right after: the field is empty, nothing more is made.
    click(page, "goal-week-input-add");
    EXPECT_EQ(goalsOf(GoalKind::weekly).size(), 1u);

    // When the write fails, the typed text stays for another try and the table is not replaced by
    // the error.
    f.failGoalWrites();
    QTest::keyClicks(field, "Swim");
    click(page, "goal-week-input-add");
    EXPECT_EQ(shown(page, "goal-week-input-error"), "Operation failed");
    EXPECT_TRUE(page->findChild<QWidget*>("goal-week-table"));
    EXPECT_EQ(field->text(), "Swim");
}

TEST_F(PageTest, WeekDropsHoverAndAddOnlyPanelGoals) {
    const GoalRow monthly = f.row(f.goal(GoalKind::monthly, "Fitness", {.periodStart = kJuneStart}));
    const GoalRow yearly = f.row(f.goal(GoalKind::yearly, "Elsewhere", {.periodStart = kYearStart}));
    auto* page = open<GoalsWeekPage>();
    GoalDropTarget& drop = page->dropTarget();
    // Hovering accepts a goal's drag data without asking which goal it is; the id is checked only
    // at the drop. A yearly goal is not on the week's panel, so the drop is refused, and the hint
    // has to go away all the same.
    auto stranger = goalDragMimeData(QString::fromStdString(yearly.id));
    EXPECT_TRUE(drop.enter(stranger.get()));
    EXPECT_EQ(shown(page, "goal-week-drop-hint"), "Click or drag to add to this period");
    EXPECT_FALSE(drop.drop(stranger.get()));
    EXPECT_TRUE(goalsOf(GoalKind::weekly).empty());
    EXPECT_EQ(shown(page, "goal-week-drop-hint"), "<hidden>");

    auto mine = goalDragMimeData(QString::fromStdString(monthly.id));
    // A drop is handled without an enter before it. The goal it makes starts as a draft.
    EXPECT_TRUE(drop.drop(mine.get()));
    settle();
    const auto made = goalsOf(GoalKind::weekly);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].status, GoalStatus::draft);
    EXPECT_TRUE(paintedWith(page, key("goal-week-title-", made[0].id)));
}

TEST_F(PageTest, WeekTableActionsGoThroughTheDialogs) {
    const std::string id = f.goal(GoalKind::weekly, "Run", {.periodStart = kWeekStart});
    auto* page = open<GoalsWeekPage>();
    // The refused confirmation comes first, so the goal is still there for the edit that follows.
    f.dialogs.goalDeleteConfirms = {false};
    tap(page, key("goal-week-row-delete-", id));
    EXPECT_TRUE(f.store().findGoal(id));

    GoalFormResult r;
    r.title = "Run far";
    f.dialogs.goalForms = {r};
    tap(page, key("goal-week-row-edit-", id));
    EXPECT_EQ(f.row(id).title, "Run far");
    ASSERT_EQ(f.dialogs.goalFormRequests.size(), 1u);
    EXPECT_EQ(f.dialogs.goalFormRequests[0].existing->id, id);
}

TEST_F(PageTest, UpstreamPanelStandsBelowUnder514) {
    GoalsWeekPage page(f.container); // a window of its own, so its width is the test's
    page.show();
    auto* split = page.findChild<GoalsSplitRow*>();
    // Goes up over the limit and back down, since the panel has to move both ways. At 514 the
    // panel's 290 and the gap of 14 leave 210 for the table block; one pixel less and the panel
    // goes below, at full width and 12 px under the block.
    for (const auto& [width, beside] : {std::pair{513, false}, std::pair{514, true}, std::pair{513, false}}) {
        page.resize(width, 600);
        settle();
        EXPECT_EQ(split->panelBeside(), beside) << width;
        auto* panel = page.findChild<GoalUpstreamPanel*>();
        auto* block = page.findChild<QWidget*>("goal-week-drop-target");
        EXPECT_EQ(panel->width(), beside ? 290 : width) << width;
        if (beside) EXPECT_EQ(panel->x() - (block->x() + block->width()), 14);
        else EXPECT_EQ(panel->y() - (block->y() + block->height()), 12);
    }
}

// ---- month ----

TEST_F(PageTest, MonthShowsTheRingThenTheEmptyListAndAddsFromYearly) {
    const GoalRow yearly = f.row(f.goal(GoalKind::yearly, "Health", {.domain = "health", .periodStart = kYearStart}));
    // Built by hand so that the state before the load can be checked: the ring is there and the
    // input row is hidden, although it already exists.
    auto* page = window.add(new GoalsMonthPage(f.container, window.body));
    EXPECT_TRUE(page->findChild<QWidget*>("goal-month-loading"));
    EXPECT_FALSE(page->findChild<QWidget*>("goal-month-input-row")->isVisibleTo(page));
    window.show();
    settle();
    EXPECT_EQ(shown(page, "goal-month-goals-empty"), "No goals this month yet.");
    EXPECT_TRUE(page->findChild<QWidget*>("goal-month-input-row")->isVisibleTo(page));

    // The month page takes its goals from yearly ones. A tap on the panel is enough to copy the
    // title into a new monthly goal.
    tap(page, GoalUpstreamPanel::itemKey(GoalKind::yearly, QString::fromStdString(yearly.id)));
    const auto made = goalsOf(GoalKind::monthly);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(shown(page, key("goal-month-row-", made[0].id)), "Health");
    // The empty message is removed once there is a row, not merely hidden.
    EXPECT_EQ(shown(page, "goal-month-goals-empty"), "<missing goal-month-goals-empty>");
}

TEST_F(PageTest, MonthInlineEditAndToggle) {
    const std::string id =
        f.goal(GoalKind::monthly, "Read", {.periodStart = kJuneStart, .status = GoalStatus::draft});
    auto* page = open<GoalsMonthPage>();
    // The count is taken before the editor opens, so it covers opening as well as the Escape:
    // neither may write.
    const auto before = f.writes();
    tap(page, key("goal-month-title-", id));
    auto* editor = page->findChild<QLineEdit*>(key("goal-month-title-edit-", id));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "Read");
    QTest::keyClick(editor, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page->findChild<QLineEdit*>(key("goal-month-title-edit-", id)));
    EXPECT_EQ(f.writes(), before);

    tap(page, key("goal-month-title-", id));
    // The first editor was removed on Escape, so the new one has to be looked up again.
    editor = page->findChild<QLineEdit*>(key("goal-month-title-edit-", id));
    editor->setText("Read more");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(f.row(id).title, "Read more");
    EXPECT_EQ(shown(page, key("goal-month-row-", id)), "Read more");

    // The draft state is not restored: ticking gives done, and ticking again gives active.
    tap(page, key("goal-row-done-", id));
    EXPECT_EQ(f.row(id).status, GoalStatus::done);
    tap(page, key("goal-row-done-", id));
    EXPECT_EQ(f.row(id).status, GoalStatus::active);

    f.dialogs.goalDeleteConfirms = {false};
    tap(page, key("goal-month-row-delete-", id));
    EXPECT_TRUE(f.store().findGoal(id));
}

// ---- year ----

TEST_F(PageTest, YearNewGoalStoresTheYearAndShowsItsPeriod) {
    // The language is set before the page is built, so the empty text is expected in Chinese from
    // the start.
    window.scope->setLocalizations(AppLocalizations::zh());
    auto* page = open<GoalsYearPage>();
    EXPECT_EQ(shown(page, "goal-year-goals-empty"), "本年度还没有目标。");
    // The form returns only a title. The period stored below therefore comes from the page, which
    // also offered the same dates to the dialog.
    GoalFormResult r;
    r.title = "Save";
    f.dialogs.goalForms = {r};
    click(page, "goal-year-add");
    ASSERT_EQ(f.dialogs.goalFormRequests.size(), 1u);
    const GoalFormRequest& asked = f.dialogs.goalFormRequests[0];
    // Year goals are counted in UTC days, so the period is the same calendar year whatever the
    // local zone is.
    EXPECT_EQ(asked.newGoalZone, GoalDayZone::utc);
    EXPECT_EQ(asked.initialPeriodStart->toMSecsSinceEpoch(), kYearStart);
    EXPECT_EQ(asked.initialPeriodEnd->toMSecsSinceEpoch(), kYearEnd);
    const auto made = goalsOf(GoalKind::yearly);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].periodStart, kYearStart);
    EXPECT_EQ(made[0].periodEnd, kYearEnd);

    auto* table = paintedWith(page, key("goal-year-period-", made[0].id));
    ASSERT_TRUE(table);
    // The period is painted as two separate texts under one key, so it is read as a list.
    EXPECT_EQ(table->textsWithin(key("goal-year-period-", made[0].id)), (QStringList{"2025-01-01", "2025-12-31"}));

    // Clearing the period takes the goal out of the year without deleting it: the store still has
    // it, while the page goes back to its empty text.
    f.dialogs.goalPeriods = {GoalPeriodResult{0, std::nullopt}};
    tap(page, key("goal-year-period-", made[0].id));
    EXPECT_EQ(f.dialogs.goalPeriodRequests.at(0).zone, GoalDayZone::utc);
    EXPECT_EQ(f.row(made[0].id).periodStart, 0);
    EXPECT_EQ(shown(page, "goal-year-goals-empty"), "本年度还没有目标。");
}

TEST_F(PageTest, YearFailureShowsAtTheTopAndKeepsTheList) {
    const std::string id = f.goal(GoalKind::yearly, "Save", {.periodStart = kYearStart});
    auto* page = open<GoalsYearPage>();
    // The error line exists from the start and is hidden; it shows only after a write has failed.
    EXPECT_EQ(shown(page, "goal-year-error"), "<hidden>");
    f.failGoalWrites();
    tap(page, key("goal-row-done-", id));
    EXPECT_EQ(shown(page, "goal-year-error"), "Operation failed");
    // A failed toggle must not cost the user the list that was already loaded.
    EXPECT_EQ(shown(page, key("goal-year-row-", id)), "Save");
}

// ---- rail panel ----

TEST_F(PageTest, RailPanelListsOpenWeeklyGoalsOfAnyWeek) {
    auto* panel = open<WeekGoalRailPanel>();
    EXPECT_EQ(shown(panel, "week-goal-empty"), "No open goals");
    // The goals are added while the panel is open, so it also has to notice changes by itself.
    const std::string past = f.goal(GoalKind::weekly, "Last week", {.periodStart = kWeekStart - 7 * 86400000LL});
    const std::string cancelled =
        f.goal(GoalKind::weekly, "Dropped", {.periodStart = kWeekStart, .status = GoalStatus::cancelled});
    const std::string done = f.goal(GoalKind::weekly, "Done", {.periodStart = kWeekStart, .status = GoalStatus::done});
    settle();
    WeekGoalListModel* rows = panel->model();
    EXPECT_GE(rows->rowOf(key("week-goal-", past)), 0);
    // Open here means not done: a cancelled goal is still listed, and so is one from a week that
    // has passed.
    EXPECT_GE(rows->rowOf(key("week-goal-", cancelled)), 0);
    EXPECT_EQ(rows->rowOf(key("week-goal-", done)), -1);
    ASSERT_TRUE(panel->list() && panel->list()->isVisibleTo(panel));
    EXPECT_EQ(shown(panel, "week-goal-empty"), "<missing week-goal-empty>");

    // At 80 px the title needs far more than two lines. The result stops at two, and the second
    // ends in an ellipsis to show that text was cut.
    const QStringList lines = weekGoalTitleLines(QStringLiteral("a long title that runs on over many many lines of the rail"),
                                                 goalFont(panel, GoalText::body), 80);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
}

// Hundreds of open goals: the panel reads a batch, and each scroll to the end reads the next,
// until every goal is listed in list order; a change reads again as far as was read.
TEST_F(PageTest, RailPanelReadsABatchAndTheRestAsTheListScrolls) {
    // Two full batches and five more, so the last read is a partial one and the end of the list
    // has to be recognised.
    const int total = 2 * weekOpenGoalTitlesBatch + 5;
    for (int i = 0; i < total; ++i) f.goal(GoalKind::weekly, "Goal " + std::to_string(i));
    auto* panel = open<WeekGoalRailPanel>();
    WeekGoalListModel* rows = panel->model();
    EXPECT_EQ(rows->rowCount(), weekOpenGoalTitlesBatch);
    ASSERT_TRUE(panel->list());
    // The rounds are limited so that a list which stops growing ends in the failed check below and
    // not in an endless loop.
    for (int round = 0; round < 6 && rows->rowCount() < total; ++round) {
        panel->list()->scrollToBottom();
        settle();
    }
    ASSERT_EQ(rows->rowCount(), total);
    // The store's full list is the reference for the order: batches put together wrongly would
    // show up as a gap, a repeat or a swapped row.
    const std::vector<GoalTitleRow> all = f.store().openGoalTitles(GoalKind::weekly);
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(rows->index(i).data(WeekGoalListModel::KeyRole).toString(), key("week-goal-", all[std::size_t(i)].id));
    // A change must neither fall back to the first batch nor read further. The limit stays as it
    // was and already covers one more row.
    const int read = panel->limit();
    f.goal(GoalKind::weekly, "One more");
    settle();
    EXPECT_EQ(rows->rowCount(), total + 1);
    EXPECT_EQ(panel->limit(), read);
}

// A change keeps the rows it does not touch: their indexes stay valid and the view is not reset.
TEST(WeekGoalListModel, AChangeMovesOnlyTheRowsItTouches) {
    using Row = WeekGoalListModel::Row;
    WeekGoalListModel model;
    model.setRows({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}});
    // Persistent indexes follow their row as the model changes and turn invalid on a reset, so
    // they show whether rows were really kept.
    const QPersistentModelIndex a(model.index(0)), c(model.index(2)), d(model.index(3));
    // The spies are attached after the first fill, so only the second setRows() is counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // b goes, x and y come in, and c gets a new title. One dataChanged is enough, for c alone; a
    // moves from 0 to 1 and d from 3 to 4, while c stays at 2 because b leaves and x arrives above
    // it.
    model.setRows({{"x", "X"}, {"a", "A"}, {"c", "C2"}, {"y", "Y"}, {"d", "D"}});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(a.row(), 1);
    EXPECT_EQ(c.row(), 2);
    EXPECT_EQ(d.row(), 4);
    QStringList order;
    for (int i = 0; i < model.rowCount(); ++i)
        order << model.index(i).data(WeekGoalListModel::KeyRole).toString() + "=" + model.index(i).data().toString();
    EXPECT_EQ(order, (QStringList{"x=X", "a=A", "c=C2", "y=Y", "d=D"}));
    // Kept rows in another order: the list starts over, with the new rows.
    model.setRows({Row{"d", "D"}, Row{"a", "A"}});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowOf("d"), 0);
    EXPECT_EQ(model.rowOf("x"), -1);
}

TEST_F(PageTest, RailPanelShowsAFailedList) {
    // The provider is keyed by its limit, so the override has to use the size of the first batch,
    // and it must be in place before the panel is opened and reads.
    f.container.overrideWith(weekOpenGoalTitlesProvider(weekOpenGoalTitlesBatch),
                             std::function<GoalStore::TitlePage(Ref&)>([](Ref&) -> GoalStore::TitlePage {
                                 throw std::runtime_error("disk full");
                             }));
    auto* panel = open<WeekGoalRailPanel>();
    // The panel adds the exception's own text to the message, which the pages leave out when a
    // write fails.
    EXPECT_EQ(shown(panel, "week-goal-error"), "Operation failed: disk full");
}
