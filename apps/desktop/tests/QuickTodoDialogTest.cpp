/*
 * Drives the quick to-do dialog through its fields, then reads back what reached the to-do and
 * plan item repositories. Each test starts with a shown dialog and 2025-03-06 as the selected
 * date, two days after the fixture's today, so an item planned for the wrong one of the two dates
 * is noticed. A successful save closes the dialog, so a test that saves again calls open() first;
 * a refused one leaves it open with its error.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/controls/EstUnitPicker.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/features/todos/QuickTodoDialog.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct QuickTodoTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04
    ControlWindow window{AppLocalizations::en()};
    QuickTodoDialog* dialog = nullptr;

    void SetUp() override {
        window.show();
        f.container.set(selectedDateProvider, std::string("2025-03-06"));
        open();
    }
    // Runs before the fixture's members are destroyed, so the dialog goes while the window and
    // container it was given still exist.
    void TearDown() override { delete dialog; }
    void open() {
        // Deleting a null pointer does nothing, so the first call needs no check. Later calls
        // destroy the previous dialog, and field pointers taken from it dangle.
        delete dialog;
        dialog = new QuickTodoDialog(window.body, f.container);
        dialog->show();
        settle();
    }
    QLineEdit* field(const char* key) { return child<QLineEdit>(dialog, key); }
    std::vector<Todo> saved() { return f.repos().todo.listOpen(); }
    QString error() { return textOf(dialog, "dialog-error"); }
    std::vector<PlanItemData> itemsOn(const std::string& date) { return f.repos().planItem.listByDate(date); }
};

} // namespace

TEST_F(QuickTodoTest, EnterMovesOnFromTheTitleAndSavesFromTheEstimate) {
    QLineEdit* title = field("quick-todo-title");
    ASSERT_TRUE(title->hasFocus());
    QTest::keyClicks(title, "Buy stamps");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(field("quick-todo-due")->hasFocus());
    EXPECT_TRUE(saved().empty());
    QTest::keyClick(field("quick-todo-est"), Qt::Key_Return);
    ASSERT_EQ(saved().size(), 1u);
    const Todo t = saved()[0];
    EXPECT_EQ(t.title, "Buy stamps");
    EXPECT_FALSE(t.estMinutes);
    EXPECT_FALSE(t.dueDate);
    EXPECT_FALSE(t.quadrant);
    ASSERT_EQ(itemsOn("2025-03-06").size(), 1u);
    // The pulled item has a day but no time: nothing in this form set one.
    EXPECT_FALSE(itemsOn("2025-03-06")[0].plannedStart);
    EXPECT_TRUE(dialog->isClosed());
    dialog->submit(); // a late second save writes nothing
    EXPECT_EQ(f.repos().todo.listWithDone().size(), 1u);
}

TEST_F(QuickTodoTest, EstimatesInUnitsAndRefusedNumbers) {
    // A refused submit leaves the dialog open, so all rounds use the same one. "inf" and "nan" are
    // listed because floating-point parsers commonly accept them.
    for (const char* bad : {"0", "-3", "inf", "nan", "ten"}) {
        field("quick-todo-title")->setText("Read");
        field("quick-todo-est")->setText(bad);
        dialog->submit();
        EXPECT_EQ(error(), "Estimate must be a positive number, or left blank") << bad;
    }
    EXPECT_TRUE(saved().empty());
    // 0.2 is positive and therefore accepted, yet the to-do is stored with no estimate rather than
    // with 0.
    field("quick-todo-est")->setText("0.2");
    dialog->submit();
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_FALSE(saved()[0].estMinutes);

    open();
    // Gives the second to-do a later time than the first; the checks below expect it at index 1.
    f.clock.advanceMillis(10);
    field("quick-todo-title")->setText("Write");
    field("quick-todo-est")->setText("1.5");
    QTest::mouseClick(dialog->findChild<EstUnitChip*>("quick-todo-est-unit-hour"), Qt::LeftButton);
    dialog->setQuadrant(Quadrant::q2);
    dialog->submit();
    ASSERT_EQ(saved().size(), 2u);
    // 1.5 in hours is stored as 1.5 * 60 = 90 minutes.
    EXPECT_EQ(saved()[1].estMinutes, 90);
    EXPECT_EQ(saved()[1].quadrant, Quadrant::q2);
}

TEST_F(QuickTodoTest, ATypedDueDateIsWhereTheItemLandsAndTheTickCanBeOff) {
    auto* subtitle = dialog->findChild<QLabel*>("quick-todo-dialog-subtitle");
    EXPECT_EQ(subtitle->text(), "Saved to the pool first; ticking also drops it into the 2025-03-06 plan.");
    field("quick-todo-title")->setText("Dentist");
    field("quick-todo-due")->setText("2025-03-10");
    EXPECT_EQ(subtitle->text(), "Saved to the pool first; ticking also drops it into the 2025-03-10 plan.");
    dialog->submit();
    EXPECT_EQ(itemsOn("2025-03-10").size(), 1u);
    EXPECT_TRUE(itemsOn("2025-03-06").empty());

    open();
    f.clock.advanceMillis(10);
    field("quick-todo-title")->setText("Pool only");
    dialog->setPullToday(false);
    dialog->submit();
    EXPECT_EQ(saved().size(), 2u);
    EXPECT_TRUE(itemsOn("2025-03-06").empty());

    open();
    field("quick-todo-title")->setText("Bad due");
    // Well formed, but February has no 30th: the shape alone is not enough. The count stays at the
    // two to-dos saved above.
    field("quick-todo-due")->setText("2025-02-30");
    dialog->submit();
    EXPECT_EQ(error(), "必须是合法的 YYYY-MM-DD 日历日");
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_EQ(saved().size(), 2u);
}

TEST_F(QuickTodoTest, APullFailingAfterTheCreateClosesWithAWarning) {
    // Only inserts into plan_item abort, so the to-do is written first and the pull then fails.
    // The to-do must survive that, which rules out undoing both together.
    f.db->executeScript("CREATE TRIGGER no_items BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    field("quick-todo-title")->setText("Call");
    dialog->submit();
    EXPECT_TRUE(dialog->isClosed());
    EXPECT_EQ(saved().size(), 1u);
    // The dialog has closed by now, so the warning is looked for on the window's overlay host.
    auto* message = OverlayHost::of(window.body).currentMessage();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->accessibleName().startsWith("To-do saved, but it could not be pulled into the plan: "))
        << message->accessibleName().toStdString();
    EXPECT_TRUE(message->accessibleName().contains("disk full"));
}
