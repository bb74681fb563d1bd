#include "apps/desktop/src/l10n/AppLocalizations.h"
#include "apps/desktop/src/pages/todo_pool/TodoPoolPage.h"
#include "apps/desktop/src/pages/todo_pool/TodoRow.h"
#include "apps/desktop/src/widgets/common/ChipRow.h"
#include "apps/desktop/src/widgets/common/LedgerCheckbox.h"
#include "apps/desktop/src/widgets/todos/TodoPoolControls.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct PoolPageTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04
    ControlWindow window{AppLocalizations::en(), false, {1200, 900}};
    TodoPoolPage* page = nullptr;

    void SetUp() override {
        f.container.set(selectedDateProvider, std::string("2025-06-01"));
        page = window.add(new TodoPoolPage(f.container, window.body));
        window.show();
    }
    TodoRepository& todos() { return f.repos().todo; }
    std::string todo(const std::string& title, std::optional<std::string> due = std::nullopt,
                     std::optional<std::string> quadrant = std::nullopt) {
        f.clock.advanceMillis(10);
        return todos().create(title, due, std::nullopt, quadrant);
    }
    TodoData stored(const std::string& id) { return *f.db->todo().findById(id); }
    std::size_t oplogRows() { return f.db->oplog().select({}).size(); }
    QLineEdit* field(const QString& key) { return child<QLineEdit>(page, key); }
    void tapChip(const QString& key) {
        auto* chip = child<ChipButton>(page, key);
        ASSERT_TRUE(chip) << key.toStdString();
        QTest::mouseClick(chip, Qt::LeftButton);
        settle();
    }
    QString summary() { return textOf(page, "todo-pool-summary"); }
    std::vector<PlanItemData> itemsOn(const std::string& date) { return f.repos().planItem.listByDate(date); }
    void chooseAxis(const std::string& id, bool importance, bool value) {
        auto* cell = page->row(id)->findChild<QPushButton*>(
            QString::fromStdString((importance ? "todo-important-" : "todo-urgent-") + id));
        ASSERT_TRUE(cell && cell->isEnabled());
        page->row(id)->axisMenu(importance)->actions().at(value ? 0 : 1)->trigger();
        settle();
    }
};

} // namespace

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
    for (const Case& c : std::vector<Case>{{std::nullopt, true, true, Quadrant::q2},
                                           {std::nullopt, false, false, Quadrant::q4},
                                           {Quadrant::q3, true, true, Quadrant::q1},
                                           {Quadrant::q1, true, false, Quadrant::q3},
                                           {Quadrant::q2, false, true, Quadrant::q1},
                                           {Quadrant::q1, false, false, Quadrant::q2}})
        EXPECT_EQ(reclassifiedQuadrant(c.current, c.importance, c.chosen), c.expected);
}

TEST_F(PoolPageTest, FormStoresTheAxesAsAQuadrantAndPullsIntoTheSelectedDay) {
    struct Case {
        std::vector<QString> chips;
        const char* quadrant;
    };
    const std::vector<Case> cases{{{}, "Q4"},
                                  {{"todo-new-important-important"}, "Q2"},
                                  {{"todo-new-urgent-urgent"}, "Q3"},
                                  {{"todo-new-urgent-noturgent", "todo-new-urgent-urgent", "todo-new-important-important"}, "Q1"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        f.clock.advanceMillis(10);
        field("todo-new-title")->setText(QString(" Task %1 ").arg(i));
        for (const QString& chip : cases[i].chips) tapChip(chip);
        click(page, "todo-new-submit");
        const auto open = todos().listOpen();
        ASSERT_EQ(open.size(), i + 1);
        const TodoData row = stored(open.back().id);
        EXPECT_EQ(row.title, QString("Task %1").arg(i).toStdString());
        EXPECT_EQ(row.quadrant, cases[i].quadrant);
        EXPECT_EQ(row.status, "open");
        const auto items = itemsOn("2025-06-01");
        ASSERT_EQ(items.size(), i + 1);
        EXPECT_EQ(items.back().sourceId, open.back().id);
        EXPECT_FALSE(items.back().plannedStart);
        EXPECT_TRUE(field("todo-new-title")->text().isEmpty());
        EXPECT_FALSE(child<ChipButton>(page, "todo-new-urgent-urgent")->isSelected());
        EXPECT_TRUE(page->errorText().isEmpty());
    }
}

TEST_F(PoolPageTest, RefusedInputWritesNothingAndKeepsTheForm) {
    field("todo-new-title")->setText("   ");
    click(page, "todo-new-submit");
    EXPECT_EQ(page->errorText(), "Title is required");
    EXPECT_FALSE(page->isSubmitting());
    for (const QString due : {"2025-02-30", "2025-2-3"}) {
        field("todo-new-title")->setText("Pay rent");
        field("todo-new-due")->setText(due);
        tapChip("todo-new-urgent-urgent");
        click(page, "todo-new-submit");
        EXPECT_EQ(page->errorText(), "必须是合法的 YYYY-MM-DD 日历日") << due.toStdString();
        EXPECT_EQ(field("todo-new-due")->text(), due);
        EXPECT_TRUE(child<ChipButton>(page, "todo-new-urgent-urgent")->isSelected());
    }
    EXPECT_TRUE(todos().listWithDone().empty());
    EXPECT_EQ(oplogRows(), 0u);
    // Cancel empties the form and the banner.
    click(page, "todo-new-cancel");
    EXPECT_TRUE(field("todo-new-title")->text().isEmpty());
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(PoolPageTest, APullFailingAfterTheCreateLeavesOneTodoAndAClearedForm) {
    f.db->executeScript("CREATE TRIGGER no_items BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    field("todo-new-title")->setText("Call the bank");
    click(page, "todo-new-submit");
    EXPECT_TRUE(page->errorText().startsWith("To-do saved, but it could not be pulled into the plan: "))
        << page->errorText().toStdString();
    EXPECT_TRUE(page->errorText().contains("disk full"));
    EXPECT_TRUE(field("todo-new-title")->text().isEmpty());
    click(page, "todo-new-submit"); // nothing left to create
    EXPECT_EQ(todos().listOpen().size(), 1u);
    EXPECT_TRUE(page->row(todos().listOpen()[0].id));
}

TEST_F(PoolPageTest, HeadingCountsOpenTodosAndAnEmptyPoolSaysSo) {
    EXPECT_EQ(textOf(page, "todo-pool-empty"),
              "The pool is empty: create one above, then pull it into the selected day.");
    EXPECT_EQ(summary(), "0 to pull · pull into 2025-06-01");
    const std::string a = todo("a"), b = todo("b"), c = todo("c"), d = todo("d");
    todos().markDone(d);
    settle();
    EXPECT_EQ(summary(), "3 to pull · pull into 2025-06-01");
    EXPECT_FALSE(page->findChild<QWidget*>("todo-pool-empty"));

    // Ticking lowers the count and keeps the row, now done; its mark reopens it.
    auto* tick = child<LedgerCheckbox>(page, QString::fromStdString("todo-done-" + a));
    QTest::mouseClick(tick, Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(a).status, "done");
    EXPECT_EQ(summary(), "2 to pull · pull into 2025-06-01");
    ASSERT_TRUE(page->row(a));
    EXPECT_FALSE(page->row(a)->findChild<QWidget*>(QString::fromStdString("todo-plan-" + a))->isVisible());
    click(page, QString::fromStdString("todo-done-mark-" + a));
    EXPECT_EQ(stored(a).status, "open");
    EXPECT_EQ(summary(), "3 to pull · pull into 2025-06-01");
    Q_UNUSED(b);
    Q_UNUSED(c);
}

TEST_F(PoolPageTest, RowTitlesCommitOnFocusLossAndSurviveReloads) {
    const std::string a = todo("Alpha"), b = todo("Beta");
    QLineEdit* title = page->row(a)->titleField();
    title->setFocus();
    ASSERT_TRUE(title->hasFocus());
    title->setText("");
    page->row(b)->titleField()->setFocus(); // leaves Alpha's field
    settle();
    EXPECT_EQ(page->errorText(), "Title is required");
    EXPECT_EQ(title->text(), "Alpha");
    EXPECT_EQ(stored(a).title, "Alpha");

    // Half-typed text stays while another row's tick reloads the list.
    QLineEdit* other = page->row(b)->titleField();
    other->setText("Beta, in prog");
    QTest::mouseClick(child<LedgerCheckbox>(page, QString::fromStdString("todo-done-" + a)), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(a).status, "done");
    EXPECT_EQ(other->text(), "Beta, in prog");
    QTest::keyClick(other, Qt::Key_Return);
    settle();
    EXPECT_EQ(stored(b).title, "Beta, in prog");
    EXPECT_EQ(stored(b).rev, 2); // Enter and the focus loss after it write once
}

TEST_F(PoolPageTest, AxisMenusReclassifyAndTheRowIsLockedWhileItSaves) {
    const std::string id = todo("No quadrant");
    EXPECT_EQ(page->row(id)->importanceCell()->text(), "—");
    EXPECT_EQ(page->row(id)->urgencyCell()->text(), "—");
    // While the write runs (the list reloads inside it), the row takes no further edits.
    bool lockedDuringSave = false;
    auto connection = QObject::connect(f.container.notifier(todoPoolWithDoneProvider), &ProviderNotifier::changed,
                                       page, [&] {
                                           if (auto* r = page->row(id))
                                               lockedDuringSave = r->titleField()->isReadOnly() &&
                                                                  !r->importanceCell()->isEnabled() &&
                                                                  !r->findChild<QWidget*>(QString::fromStdString(
                                                                                               "todo-due-" + id))
                                                                       ->isEnabled();
                                       });
    chooseAxis(id, true, true);
    QObject::disconnect(connection);
    EXPECT_TRUE(lockedDuringSave);
    EXPECT_EQ(stored(id).quadrant, "Q2");
    EXPECT_EQ(page->row(id)->importanceCell()->text(), "Important");
    EXPECT_EQ(page->row(id)->urgencyCell()->text(), "Not urgent");
    EXPECT_FALSE(page->row(id)->titleField()->isReadOnly());
    const auto before = oplogRows();
    chooseAxis(id, true, true); // the value it has: nothing written
    chooseAxis(id, false, true);
    EXPECT_EQ(stored(id).quadrant, "Q1");
    EXPECT_EQ(oplogRows(), before + 1);
}

TEST_F(PoolPageTest, DueCellPicksSetsAndClearsTheDueDate) {
    const std::string dated = todo("Dated", "2025-06-20"), undated = todo("Undated");
    const auto before = oplogRows();
    f.dialogs->datePicks = {DatePick::cancelled(), DatePick::noDeadline(), DatePick::noDeadline(),
                            DatePick::of("2025-07-01")};
    click(page, QString::fromStdString("todo-due-" + dated)); // cancelled
    EXPECT_EQ(stored(dated).dueDate, "2025-06-20");
    click(page, QString::fromStdString("todo-due-" + dated)); // no deadline
    EXPECT_FALSE(stored(dated).dueDate);
    EXPECT_EQ(oplogRows(), before + 1);
    EXPECT_EQ(page->row(dated)->findChild<QPushButton*>(QString::fromStdString("todo-due-" + dated))->text(), "—");
    click(page, QString::fromStdString("todo-due-" + undated)); // no deadline on an undated row
    EXPECT_EQ(oplogRows(), before + 1);
    click(page, QString::fromStdString("todo-due-" + undated));
    EXPECT_EQ(stored(undated).dueDate, "2025-07-01");
    // The sheet opens at the due date, or today without one, and always offers "No deadline".
    ASSERT_EQ(f.dialogs->datePickRequests.size(), 4u);
    EXPECT_EQ(f.dialogs->datePickRequests[0], std::make_pair(QString("2025-06-20"), true));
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
    EXPECT_FALSE(page->findChild<QLabel*>(QString::fromStdString("todo-scheduled-" + id))->isVisibleTo(page));
    f.dialogs->todoPlans = {std::nullopt, TodoPlanResult{"2025-06-03", 600, true, false}};
    click(page, QString::fromStdString("todo-plan-" + id));
    EXPECT_EQ(itemsOn("2025-06-01").size(), 1u);
    click(page, QString::fromStdString("todo-plan-" + id));
    EXPECT_TRUE(itemsOn("2025-06-01").empty());
    const auto moved = itemsOn("2025-06-03");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].plannedStart, 600);
    EXPECT_EQ(textOf(page, QString::fromStdString("todo-scheduled-" + id)), "Scheduled 10:00");

    f.dialogs->confirms = {false, true};
    click(page, QString::fromStdString("todo-delete-" + id));
    EXPECT_EQ(todos().listWithDone().size(), 1u);
    EXPECT_EQ(f.dialogs->confirmRequests.back().message, "Write report");
    click(page, QString::fromStdString("todo-delete-" + id));
    EXPECT_TRUE(todos().listWithDone().empty());
    EXPECT_FALSE(page->row(id));
    EXPECT_TRUE(page->findChild<QWidget*>("todo-pool-empty"));
}

TEST_F(PoolPageTest, FailuresShowTheMessageOrTheFullTextByAction) {
    // A row for a to-do the database no longer has: the repository refuses with a state error.
    Todo ghost;
    ghost.id = "ghost";
    ghost.title = "Ghost";
    f.container.overrideWith(todoPoolWithDoneProvider,
                             std::function<std::vector<Todo>(Ref&)>([this, ghost](Ref&) {
                                 auto list = todos().listWithDone();
                                 list.push_back(ghost);
                                 return list;
                             }));
    settle();
    ASSERT_TRUE(page->row("ghost"));
    page->renameTodo("ghost", "Renamed");
    EXPECT_EQ(page->errorText(), "todo ghost 不存在");
    page->complete("ghost");
    EXPECT_EQ(page->errorText(), "todo ghost 不存在");

    // Anything else shows its full text.
    const std::string id = todo("Locked");
    f.container.invalidate(todoPoolWithDoneProvider);
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON todo BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    page->renameTodo(id, "Renamed");
    EXPECT_TRUE(page->errorText().startsWith("SqliteException")) << page->errorText().toStdString();
    EXPECT_EQ(stored(id).title, "Locked");
    // The next action that starts clears the banner.
    f.dialogs->datePicks = {DatePick::cancelled()};
    page->pickDueFor("ghost");
    EXPECT_FALSE(page->errorText().isEmpty()); // a cancelled pick starts nothing
}

TEST_F(PoolPageTest, ALongPoolIsFilledInFromTheEventLoopInListOrder) {
    std::vector<std::string> ids;
    f.repos().db.transaction([&] {
        for (int i = 0; i < 200; ++i) ids.push_back(todo("Item " + std::to_string(i)));
    });
    QCoreApplication::processEvents(); // the reload; the rows beyond the first batch follow
    settle();
    ASSERT_TRUE(page->row(ids.front()));
    ASSERT_TRUE(page->row(ids.back()));
    int previous = -1;
    for (const std::string& id : ids) {
        const int y = page->row(id)->mapTo(page, QPoint(0, 0)).y();
        EXPECT_GT(y, previous) << id;
        previous = y;
    }
    // A row added later lands after them.
    const std::string late = todo("Late");
    settle();
    EXPECT_GT(page->row(late)->mapTo(page, QPoint(0, 0)).y(), previous);
}
