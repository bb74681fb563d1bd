/*
 * Drives the to-do pool page through clicks, key presses and direct calls, and checks the outcome
 * in three places: the database, the table's cells and the page's error banner. Tests seed rows
 * through the repository, queue the answers the fixture's dialogs are to give, act on the page,
 * and run settle() so that the page catches up before it is read. The selected day and today
 * differ on purpose, which shows which of the two a feature follows. Counting operation log rows
 * before and after an action proves that a choice without effect wrote nothing.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/features/todos/TodoPoolPage.h"
#include "apps/desktop/src/features/todos/TodoPoolModel.h"
#include "apps/desktop/src/features/todos/TodoPoolTable.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Members are destroyed in reverse order, so the window, and the page inside its body, go before
// the container they were built on. Keep the fixture first.
struct PoolPageTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04
    ControlWindow window{AppLocalizations::en(), false, {1200, 900}};
    TodoPoolPage* page = nullptr;

    void SetUp() override {
        // Set before the page is built, and about three months after the clock's today, so a
        // mix-up of the two days fails a test.
        f.container.set(selectedDateProvider, std::string("2025-06-01"));
        page = window.add(new TodoPoolPage(f.container, window.body));
        window.show();
    }
    TodoRepository& todos() { return f.repos().todo; }
    std::string todo(const std::string& title, std::optional<std::string> due = std::nullopt,
                     std::optional<std::string> quadrant = std::nullopt) {
        // Steps the clock so that each to-do gets a time of its own; tests that look at list order
        // build on this.
        f.clock.advanceMillis(10);
        return todos().create(title, due, std::nullopt, quadrant);
    }
    // The id must exist, because the lookup's result is dereferenced unchecked. It reads the table
    // itself, so a stale list on the page cannot hide a missing write.
    TodoData stored(const std::string& id) { return *f.db->todo().findById(id); }
    // Used as a difference: read it before an action and compare afterwards. Equal counts mean
    // that nothing was recorded.
    std::size_t oplogRows() { return f.db->oplog().select({}).size(); }
    QLineEdit* field(const QString& key) { return child<QLineEdit>(page, key); }
    void tapChip(const QString& key) {
        auto* chip = child<ChipButton>(page, key);
        // A fatal assertion leaves only this helper, not the test that called it, so the key goes
        // into the message to tell which tap failed.
        ASSERT_TRUE(chip) << key.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
    }
    QString summary() { return textOf(page, "todo-pool-summary"); }
    std::vector<PlanItemData> itemsOn(const std::string& date) { return f.repos().planItem.listByDate(date); }
    TodoPoolTable* table() { return page->table(); }
    // Goes by the table's layout: an id without a valid row rectangle counts as absent.
    bool shown(const std::string& id) { return table()->rowRect(id).isValid(); }
    QString cellText(const std::string& id, PoolCell cell) { return table()->cellText(id, cell); }
    // A real click where the row paints the part, through the table's own hit test.
    void clickCell(const std::string& id, PoolCell cell) {
        // A part that the row does not have gives an empty rectangle. Without the assertion below,
        // its centre would be a meaningless point and the click could land on another cell.
        const QRect r = table()->cellRect(id, cell);
        ASSERT_FALSE(r.isEmpty()) << id << " part " << int(cell);
        QTest::mouseClick(table(), Qt::LeftButton, {}, r.center());
        settle();
    }
    // The flag picks the axis: true for importance, false for urgency. The action is triggered
    // directly, without popping the menu, and relies on the positive choice standing at index 0
    // and the negative one at index 1.
    void chooseAxis(const std::string& id, bool importance, bool value) {
        ASSERT_TRUE(table()->cellEnabled(id, importance ? PoolCell::importance : PoolCell::urgency));
        table()->axisMenu(id, importance)->actions().at(value ? 0 : 1)->trigger();
        settle();
    }
};

} // namespace

// An axis without a value counts as a plain no. Both axes give Q1, importance alone Q2, urgency
// alone Q3 and neither Q4.
TEST(PoolQuadrants, AxesAndOneAxisChanges) {
    EXPECT_EQ(quadrantOfAxes(std::nullopt, std::nullopt), Quadrant::q4);
    EXPECT_EQ(quadrantOfAxes(true, std::nullopt), Quadrant::q2);
    EXPECT_EQ(quadrantOfAxes(std::nullopt, true), Quadrant::q3);
    EXPECT_EQ(quadrantOfAxes(true, true), Quadrant::q1);
    EXPECT_EQ(quadrantOfAxes(false, false), Quadrant::q4);
    struct Case {
        std::optional<Quadrant> current;
        bool importance;
        bool chosen;
        Quadrant expected;
    };
    // Changing one axis must keep the other. Q3 is urgent but not important, so choosing important
    // gives Q1; Q1 made not important falls back to Q3. A to-do without a quadrant starts with
    // both axes off, so choosing not urgent still stores Q4 instead of leaving it empty.
    for (const Case& c : std::vector<Case>{{std::nullopt, true, true, Quadrant::q2},
                                           {std::nullopt, false, false, Quadrant::q4},
                                           {Quadrant::q3, true, true, Quadrant::q1},
                                           {Quadrant::q1, true, false, Quadrant::q3},
                                           {Quadrant::q2, false, true, Quadrant::q1},
                                           {Quadrant::q1, false, false, Quadrant::q2}})
        EXPECT_EQ(reclassifiedQuadrant(c.current, c.importance, c.chosen), c.expected);
}

// One submit makes two writes: the to-do, and a plan item for the selected day. The same form is
// used for all cases in turn, so anything left over from one round would spoil the next.
TEST_F(PoolPageTest, FormStoresTheAxesAsAQuadrantAndPullsIntoTheSelectedDay) {
    struct Case {
        std::vector<QString> chips;
        const char* quadrant;
    };
    // No chip at all still stores Q4. The last case presses two chips of the same axis: the later
    // press wins, so not urgent followed by urgent counts as urgent and gives Q1 with important.
    const std::vector<Case> cases{{{}, "Q4"},
                                  {{"todo-new-important-important"}, "Q2"},
                                  {{"todo-new-urgent-urgent"}, "Q3"},
                                  {{"todo-new-urgent-noturgent", "todo-new-urgent-urgent", "todo-new-important-important"}, "Q1"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        f.clock.advanceMillis(10);
        // The spaces around the title are trimmed before it is stored: " Task 0 " must come back
        // as "Task 0".
        field("todo-new-title")->setText(QString(" Task %1 ").arg(i));
        for (const QString& chip : cases[i].chips) tapChip(chip);
        click(page, "todo-new-submit");
        // The to-do just created is taken from the end of the list, which holds because the clock
        // moved on before each submit.
        const auto open = todos().listOpen();
        ASSERT_EQ(open.size(), i + 1);
        const TodoData row = stored(open.back().id);
        EXPECT_EQ(row.title, QString("Task %1").arg(i).toStdString());
        EXPECT_EQ(row.quadrant, cases[i].quadrant);
        EXPECT_EQ(row.status, "open");
        // Items pile up over the rounds, one for each submit, on the selected day and not on the
        // clock's today.
        const auto items = itemsOn("2025-06-01");
        ASSERT_EQ(items.size(), i + 1);
        EXPECT_EQ(items.back().sourceId, open.back().id);
        EXPECT_FALSE(items.back().plannedStart);
        EXPECT_TRUE(field("todo-new-title")->text().isEmpty());
        // The third case turns this chip on, so it would still be on in the fourth if the form did
        // not reset its chips after a submit.
        EXPECT_FALSE(child<ChipButton>(page, "todo-new-urgent-urgent")->isSelected());
        EXPECT_TRUE(page->errorText().isEmpty());
    }
}

TEST_F(PoolPageTest, RefusedInputWritesNothingAndKeepsTheForm) {
    field("todo-new-title")->setText("   ");
    click(page, "todo-new-submit");
    EXPECT_EQ(page->errorText(), "Title is required");
    // A refusal has to release the submitting state too, or the form would stay blocked for the
    // corrected input.
    EXPECT_FALSE(page->isSubmitting());
    // The first date has the right shape but names a day that February lacks; the second names a
    // real day without zero padding. Both must be refused.
    for (const QString due : {"2025-02-30", "2025-2-3"}) {
        field("todo-new-title")->setText("Pay rent");
        field("todo-new-due")->setText(due);
        // In the second round the chip is already on from the first, and tapping it again must
        // leave it on: a chip chooses, it does not toggle.
        tapChip("todo-new-urgent-urgent");
        click(page, "todo-new-submit");
        EXPECT_EQ(page->errorText(), "必须是合法的 YYYY-MM-DD 日历日") << due.toStdString();
        EXPECT_EQ(field("todo-new-due")->text(), due);
        EXPECT_TRUE(child<ChipButton>(page, "todo-new-urgent-urgent")->isSelected());
    }
    // Validation comes before the first write, so neither a to-do nor a log row may exist after
    // three refused submits.
    EXPECT_TRUE(todos().listWithDone().empty());
    EXPECT_EQ(oplogRows(), 0u);
    // Cancel empties the form and the banner.
    click(page, "todo-new-cancel");
    EXPECT_TRUE(field("todo-new-title")->text().isEmpty());
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(PoolPageTest, APullFailingAfterTheCreateLeavesOneTodoAndAClearedForm) {
    // The trigger lets the to-do through and aborts the plan item after it, which stops the submit
    // exactly between its two writes.
    f.db->executeScript("CREATE TRIGGER no_items BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    field("todo-new-title")->setText("Call the bank");
    click(page, "todo-new-submit");
    // The banner says that the to-do is saved before it gives the database's reason, so the user
    // knows not to enter it again.
    EXPECT_TRUE(page->errorText().startsWith("To-do saved, but it could not be pulled into the plan: "))
        << page->errorText().toStdString();
    EXPECT_TRUE(page->errorText().contains("disk full"));
    EXPECT_TRUE(field("todo-new-title")->text().isEmpty());
    click(page, "todo-new-submit"); // nothing left to create
    // Had the form kept its title after the failed pull, the second submit would have made a
    // duplicate and the count would be 2.
    EXPECT_EQ(todos().listOpen().size(), 1u);
    EXPECT_TRUE(shown(todos().listOpen()[0].id));
}

TEST_F(PoolPageTest, HeadingCountsOpenTodosAndAnEmptyPoolSaysSo) {
    EXPECT_EQ(textOf(page, "todo-pool-empty"),
              "The pool is empty: create one above, then pull it into the selected day.");
    EXPECT_EQ(summary(), "0 to pull · pull into 2025-06-01");
    const std::string a = todo("a"), b = todo("b"), c = todo("c"), d = todo("d");
    // Written through the repository, behind the page's back; the page has to pick the change up
    // by itself while settle() runs.
    todos().markDone(d);
    settle();
    // Four were created and one is done, so 4 - 1 = 3: done to-dos stay out of the count.
    EXPECT_EQ(summary(), "3 to pull · pull into 2025-06-01");
    EXPECT_FALSE(page->findChild<QWidget*>("todo-pool-empty"));

    // Ticking lowers the count and keeps the row, now done; its mark reopens it.
    clickCell(a, PoolCell::tick);
    EXPECT_EQ(stored(a).status, "done");
    EXPECT_EQ(summary(), "2 to pull · pull into 2025-06-01");
    ASSERT_TRUE(shown(a));
    // A done row has neither a plan button nor a tick, so its done mark is the way back to open.
    EXPECT_TRUE(table()->cellRect(a, PoolCell::plan).isEmpty());
    EXPECT_TRUE(table()->cellRect(a, PoolCell::tick).isEmpty());
    clickCell(a, PoolCell::doneMark);
    EXPECT_EQ(stored(a).status, "open");
    EXPECT_EQ(summary(), "3 to pull · pull into 2025-06-01");
    // These two exist for the count alone.
    Q_UNUSED(b);
    Q_UNUSED(c);
}

TEST_F(PoolPageTest, RowTitlesCommitOnFocusLossAndSurviveReloads) {
    const std::string a = todo("Alpha"), b = todo("Beta");
    clickCell(a, PoolCell::title); // opens the one editor on Alpha's row
    QLineEdit* title = child<QLineEdit>(page, QString::fromStdString("todo-title-" + a));
    ASSERT_TRUE(title);
    ASSERT_TRUE(title->hasFocus());
    EXPECT_EQ(title->text(), "Alpha");
    // An empty title is refused at the moment the field loses focus, not while the user types.
    title->setText("");
    // Opening the editor on Beta takes the focus from Alpha's field, and that loss is what tries
    // to save the empty text.
    table()->editTitle(b); // leaves Alpha's field
    settle();
    EXPECT_EQ(page->errorText(), "Title is required");
    // After the refusal the row goes back to the stored title, and the field that held the empty
    // text is gone.
    EXPECT_EQ(cellText(a, PoolCell::title), "Alpha");
    EXPECT_EQ(stored(a).title, "Alpha");
    EXPECT_FALSE(child<QLineEdit>(page, QString::fromStdString("todo-title-" + a)));

    // Half-typed text stays while another row's tick reloads the list.
    QLineEdit* other = child<QLineEdit>(page, QString::fromStdString("todo-title-" + b));
    ASSERT_TRUE(other && other->hasFocus());
    other->setText("Beta, in prog");
    clickCell(a, PoolCell::tick);
    EXPECT_EQ(stored(a).status, "done");
    EXPECT_EQ(other->text(), "Beta, in prog");
    // While the editor is open, the cell reports the typed text and not the stored title, which is
    // still "Beta" here.
    EXPECT_EQ(cellText(b, PoolCell::title), "Beta, in prog");
    EXPECT_EQ(other->geometry(), table()->cellRect(b, PoolCell::title)); // it follows its row
    QTest::keyClick(other, Qt::Key_Return);
    settle();
    EXPECT_EQ(stored(b).title, "Beta, in prog");
    EXPECT_EQ(stored(b).rev, 2); // Enter and the focus loss after it write once
}

TEST_F(PoolPageTest, AxisMenusReclassifyAndTheRowIsLockedWhileItSaves) {
    const std::string id = todo("No quadrant"), other = todo("Other");
    // A to-do without a quadrant shows a dash on both axes, which keeps "not chosen" apart from
    // "Not important".
    EXPECT_EQ(cellText(id, PoolCell::importance), "—");
    EXPECT_EQ(cellText(id, PoolCell::urgency), "—");
    // Opened before the save so that the handler below can see the field turn read-only during it.
    QLineEdit* title = table()->editTitle(id);
    ASSERT_TRUE(title);
    // While the write runs (the list reloads inside it), the row takes no further edits: a tap
    // on its due cell opens nothing. Other rows stay usable.
    bool seen = false, lockedDuringSave = false;
    // The slot runs directly inside the model's signal, before the menu action returns. That is
    // what lets it look at the row in the middle of the save.
    auto connection = QObject::connect(&page->model(), &QAbstractItemModel::dataChanged, page, [&] {
        // The first time the row shows the stored choice, the write is still running.
        if (seen || cellText(id, PoolCell::importance) != "Important") return;
        // Set before the simulated click, so that a further dataChanged raised from within cannot
        // start the check again.
        seen = true;
        // The number of date requests must not change over the click: a locked due cell opens no
        // picker.
        const auto picks = f.dialogs->datePickRequests.size();
        QTest::mouseClick(table(), Qt::LeftButton, {}, table()->cellRect(id, PoolCell::due).center());
        lockedDuringSave = title->isReadOnly() && !table()->cellEnabled(id, PoolCell::title) &&
                           !table()->cellEnabled(id, PoolCell::importance) &&
                           !table()->cellEnabled(id, PoolCell::due) && table()->cellEnabled(other, PoolCell::due) &&
                           f.dialogs->datePickRequests.size() == picks;
    });
    chooseAxis(id, true, true);
    // The handler captures local variables by reference and has done its work; the choices below
    // change the model again.
    QObject::disconnect(connection);
    EXPECT_TRUE(lockedDuringSave);
    EXPECT_EQ(stored(id).quadrant, "Q2");
    EXPECT_EQ(cellText(id, PoolCell::importance), "Important");
    // Choosing one axis settles the other as well: with importance set on an unclassified to-do
    // the result is Q2, so urgency goes from a dash to "Not urgent".
    EXPECT_EQ(cellText(id, PoolCell::urgency), "Not urgent");
    EXPECT_FALSE(title->isReadOnly());
    EXPECT_TRUE(table()->cellEnabled(id, PoolCell::due));
    // A click on the cell pops its menu: the positive choice first.
    clickCell(id, PoolCell::urgency);
    auto* menu = table()->findChild<QMenu*>();
    ASSERT_TRUE(menu && menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), "Urgent");
    menu->hide();
    const auto before = oplogRows();
    chooseAxis(id, true, true); // the value it has: nothing written
    // Q2 already carries importance, so adding urgency gives Q1. This is the one log row expected
    // from the two choices.
    chooseAxis(id, false, true);
    EXPECT_EQ(stored(id).quadrant, "Q1");
    EXPECT_EQ(oplogRows(), before + 1);
}

TEST_F(PoolPageTest, DueCellPicksSetsAndClearsTheDueDate) {
    const std::string dated = todo("Dated", "2025-06-20"), undated = todo("Undated");
    const auto before = oplogRows();
    // The four clicks below use these answers up in order: two on the dated row, then two on the
    // undated one.
    f.dialogs->datePicks = {DatePick::cancelled(), DatePick::noDeadline(), DatePick::noDeadline(),
                            DatePick::of("2025-07-01")};
    EXPECT_EQ(cellText(dated, PoolCell::due), "2025-06-20");
    clickCell(dated, PoolCell::due); // cancelled
    EXPECT_EQ(stored(dated).dueDate, "2025-06-20");
    clickCell(dated, PoolCell::due); // no deadline
    EXPECT_FALSE(stored(dated).dueDate);
    EXPECT_EQ(oplogRows(), before + 1);
    EXPECT_EQ(cellText(dated, PoolCell::due), "—");
    // Clearing a date that is not there must be noticed as no change and leave the log alone.
    clickCell(undated, PoolCell::due); // no deadline on an undated row
    EXPECT_EQ(oplogRows(), before + 1);
    clickCell(undated, PoolCell::due);
    EXPECT_EQ(stored(undated).dueDate, "2025-07-01");
    // The sheet opens at the due date, or today without one, and always offers "No deadline".
    ASSERT_EQ(f.dialogs->datePickRequests.size(), 4u);
    EXPECT_EQ(f.dialogs->datePickRequests[0], std::make_pair(QString("2025-06-20"), true));
    // Index 2 is the first click on the undated row. It opens at the clock's today, 2025-03-04,
    // and not at the selected day, 2025-06-01.
    EXPECT_EQ(f.dialogs->datePickRequests[2], std::make_pair(QString("2025-03-04"), true));

    // In the form, "No deadline" empties the due text and Cancel keeps it.
    field("todo-new-due")->setText("2025-2-3");
    f.dialogs->datePicks = {DatePick::cancelled(), DatePick::noDeadline()};
    page->pickDue();
    EXPECT_EQ(f.dialogs->datePickRequests.back().first, "2025-03-04"); // unpadded text: today
    EXPECT_EQ(field("todo-new-due")->text(), "2025-2-3");
    page->pickDue();
    EXPECT_TRUE(field("todo-new-due")->text().isEmpty());
}

TEST_F(PoolPageTest, PlanningMovesTheOpenPlanItemAndDeletingAsksFirst) {
    const std::string id = todo("Write report");
    todos().pullToPlan(id, "2025-06-01");
    settle();
    // Planned without a start: no label.
    EXPECT_TRUE(table()->cellRect(id, PoolCell::scheduled).isEmpty());
    // The two plan clicks take these in turn. An empty result is a dialog left without a choice
    // and must change nothing; the second sets the start to minute 600, which is 600 / 60 = 10:00
    // in the label.
    f.dialogs->todoPlans = {std::nullopt, TodoPlanResult{"2025-06-03", 600, true, false}};
    clickCell(id, PoolCell::plan);
    EXPECT_EQ(itemsOn("2025-06-01").size(), 1u);
    clickCell(id, PoolCell::plan);
    // The open item moves to the new day. If planning added a second item instead, the old day
    // would still hold one.
    EXPECT_TRUE(itemsOn("2025-06-01").empty());
    const auto moved = itemsOn("2025-06-03");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].plannedStart, 600);
    EXPECT_EQ(cellText(id, PoolCell::scheduled), "Scheduled 10:00");
    // The label narrows the title field beside it.
    EXPECT_LE(table()->cellRect(id, PoolCell::title).right(), table()->cellRect(id, PoolCell::scheduled).left());

    // The first answer refuses, so the to-do must survive it; only the second deletes.
    f.dialogs->confirms = {false, true};
    clickCell(id, PoolCell::remove);
    EXPECT_EQ(todos().listWithDone().size(), 1u);
    // The question names the to-do by its title, so the user can see which row is about to go.
    EXPECT_EQ(f.dialogs->confirmRequests.back().message, "Write report");
    clickCell(id, PoolCell::remove);
    EXPECT_TRUE(todos().listWithDone().empty());
    EXPECT_FALSE(shown(id));
    EXPECT_TRUE(page->findChild<QWidget*>("todo-pool-empty"));
}

TEST_F(PoolPageTest, FailuresShowTheMessageOrTheFullTextByAction) {
    // A to-do the database does not have: the repository refuses with a state error.
    page->renameTodo("ghost", "Renamed");
    EXPECT_EQ(page->errorText(), "todo ghost 不存在");
    page->complete("ghost");
    EXPECT_EQ(page->errorText(), "todo ghost 不存在");

    // Anything else shows its full text.
    const std::string id = todo("Locked");
    f.container.invalidate(todoPoolWithDoneProvider);
    // Blocks updates but not reads, so the rename fails while the stored title can still be
    // checked afterwards.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON todo BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    page->renameTodo(id, "Renamed");
    // This error is not one of the repository's own refusals, so the banner shows the whole text,
    // exception name included.
    EXPECT_TRUE(page->errorText().startsWith("SqliteException")) << page->errorText().toStdString();
    EXPECT_EQ(stored(id).title, "Locked");
    // The next action that starts clears the banner.
    f.dialogs->datePicks = {DatePick::cancelled()};
    page->pickDueFor("ghost");
    EXPECT_FALSE(page->errorText().isEmpty()); // a cancelled pick starts nothing
}

TEST_F(PoolPageTest, AFailedLookupOfAnUnreadTodoIsShownNotTakenForAGoneTodo) {
    // Not among the rows read so far, the to-do is looked up by id; that read fails here.
    f.db->executeScript("ALTER TABLE todo RENAME TO todo_away;");
    // A failed read and a to-do that no longer exists are different results: the database's error
    // has to reach the banner.
    page->planToMain("unread");
    EXPECT_TRUE(page->errorText().contains("no such table")) << page->errorText().toStdString();
    f.db->executeScript("ALTER TABLE todo_away RENAME TO todo;");
}

TEST_F(PoolPageTest, ALongPoolIsReadABatchAtATimeAsItScrollsIntoViewInListOrder) {
    std::vector<std::string> ids;
    f.repos().transaction([&] {
        for (int i = 0; i < 200; ++i) ids.push_back(todo("Item " + std::to_string(i)));
    });
    // The page in a scrolling paper, as the shell holds it.
    ControlWindow shell{AppLocalizations::en(), false, {1200, 700}};
    auto* scroll = new QScrollArea(shell.body);
    // Lets the page take its height from its content inside the area, so the scroll range grows as
    // rows are added.
    scroll->setWidgetResizable(true);
    shell.column->addWidget(scroll, 1);
    auto* scrolled = new TodoPoolPage(f.container, scroll);
    scroll->setWidget(scrolled);
    shell.show();
    TodoPoolModel& model = scrolled->model();
    // Showing the page reads just the first batch; the rest waits until scrolling brings the end
    // into view.
    EXPECT_EQ(model.rowCount(), TodoPoolModel::batchSize);
    EXPECT_TRUE(model.canFetchMore());
    // Each pass jumps to the bottom, which lets the model fetch more and makes the range longer,
    // so the maximum is read anew each time. The limit of 10 passes ends the loop if no more rows
    // arrive.
    for (int i = 0; i < 10 && model.canFetchMore(); ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
    }
    ASSERT_EQ(model.rowCount(), 200);
    EXPECT_FALSE(model.canFetchMore());
    // Starts below zero so that a first row at the very top, y = 0, passes the strict comparison.
    int previous = -1;
    for (const std::string& id : ids) {
        const int y = scrolled->table()->rowRect(id).top();
        EXPECT_GT(y, previous) << id;
        previous = y;
    }
    // A row added later lands after them.
    const std::string late = todo("Late");
    settle();
    EXPECT_GT(scrolled->table()->rowRect(late).top(), previous);
}

TEST_F(PoolPageTest, RowsFollowALiveThemeAndLanguageSwitch) {
    const std::string id = todo("Switch me", std::nullopt, std::string("Q1"));
    const QRect title = table()->cellRect(id, PoolCell::title);
    // A point of the row's title field right of its text: the table's card fill.
    const QPoint probe(title.right() - 4, title.center().y());
    // The grabbed image is measured in device pixels and the probe in logical ones, so the point
    // is scaled: at a ratio of 2, (100, 20) is read at (200, 40).
    auto colourAt = [&] { return table()->grab().toImage().pixelColor(probe * table()->devicePixelRatio()); };
    EXPECT_EQ(colourAt(), ThemeTokens::of(table()).card);
    const int englishHeight = table()->rowRect(id).height();
    AppTheme::install(&window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
    settle();
    EXPECT_EQ(colourAt(), ThemeTokens::of(table()).card);
    // Guards the check above: if both themes had the same card colour, a table that never
    // repainted would pass too.
    EXPECT_NE(ThemeTokens::of(table()).card, ThemeTokens::lightFor(AppAccent::ink).card);
    EXPECT_EQ(cellText(id, PoolCell::importance), "Important");
    window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(cellText(id, PoolCell::importance), "重要");
    EXPECT_EQ(cellText(id, PoolCell::plan), "加入主页计划");
    // Both buttons fit side by side in Chinese; in English they stack.
    EXPECT_LT(table()->rowRect(id).height(), englishHeight);
    // Equal tops mean that the two buttons share one line, which is what makes the Chinese row
    // lower than the English one.
    EXPECT_EQ(table()->cellRect(id, PoolCell::plan).top(), table()->cellRect(id, PoolCell::remove).top());
}

// The done mark is drawn, not left to an emoji face the platform may lack: its cell shows the
// theme's done ink in light and dark.
TEST_F(PoolPageTest, TheDoneMarkIsPaintedInTheDoneInk) {
    const std::string id = todo("Done one");
    todos().markDone(id);
    settle();
    ASSERT_EQ(cellText(id, PoolCell::doneMark), "✅");
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::install(&window.window, dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                               : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
        settle();
        // Read again after each install, because the ink belongs to the theme in force.
        const QColor ink = ThemeTokens::of(table()).slotDoneInk;
        const QImage shot = table()->grab().toImage();
        const QRect cell = table()->cellRect(id, PoolCell::doneMark);
        int inked = 0;
        // QRect's bottom() and right() are the last pixels inside it, hence the inclusive bounds.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (shot.pixelColor(QPoint(x, y) * table()->devicePixelRatio()) == ink) ++inked;
        // Only exact matches count, so edge pixels blended with the background are left out. A few
        // solid ones are enough to tell a drawn mark from an empty cell or a glyph in other
        // colours.
        EXPECT_GT(inked, 10);
    }
}
