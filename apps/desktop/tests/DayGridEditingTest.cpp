// Editing tiles on the grid: selection, keys, the detail dialog, deleting and range edits.
#include "apps/desktop/src/foundation/controls/FocusRing.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/tests/DayGridTestSupport.h"

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Reaches tiles by the id of their entry. Input goes to widgets, while results are read back from
// the stored row, so a test covers the whole way from event to database.
struct EditFixture : GridFixture {
    using GridFixture::GridFixture;
    // An entry can be cut into several tiles, one per hour row it touches; clicks, keys and focus
    // in these tests go to its head tile.
    DayGridTile* head(const std::string& id) { return tile("day-grid-entry-" + id); }
    void click(const std::string& id) {
        auto* t = head(id);
        ASSERT_NE(t, nullptr);
        QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(t->width() - 30, t->height() / 2));
    }
    // Finds the pending single click by its delay, which equals the application's own double-click
    // interval. Returns null when no click is waiting.
    FakeUiTimer* tapTimer() {
        for (FakeUiTimer* t : timers.armed())
            if (t->armed == std::chrono::milliseconds(QApplication::doubleClickInterval())) return t;
        return nullptr;
    }
    void key(const std::string& id, Qt::Key key, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(head(id), &press);
    }
    // Deleting keeps the row and sets deletedAt, so a deleted item can still be read by its id.
    bool live(const std::string& id) { return !row(id).deletedAt.has_value(); }
};

} // namespace

TEST(DayGridSelection, FirstClickSelectsASecondOpensDetailsADoubleClickTheRange) {
    EditFixture f;
    const std::string a = f.add(600, 660, "A");
    const std::string b = f.add(720, 780, "B");
    f.show();
    f.click(a);
    EXPECT_EQ(f.grid->selectedId(), a);
    auto* ring = f.head(a)->findChild<QWidget*>("day-grid-selected-ring-" + QString::fromStdString(a));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(f.head(a)->hasFocus());
    EXPECT_TRUE(f.dialogs->calls.empty());

    // A second click waits out the double-click interval, then opens the details.
    f.click(a);
    EXPECT_TRUE(f.dialogs->calls.empty());
    ASSERT_NE(f.tapTimer(), nullptr);
    // The answer must be queued before the timer fires, because the dialog is asked for inside
    // fire(). The empty answer stands for closing the details without a change.
    f.dialogs->planItemDetails.push_back(std::nullopt);
    f.tapTimer()->fire();
    EXPECT_EQ(f.dialogs->calls, std::vector<QString>{"planItemDetail"});

    f.click(b);
    EXPECT_EQ(f.grid->selectedId(), b);
    // The pointer from the first click is still used here: the ring is hidden when the selection
    // moves on, not destroyed.
    EXPECT_FALSE(ring->isVisible());

    // A double click edits the range and opens no details.
    f.dialogs->calls.clear();
    f.dialogs->slotRanges.push_back(SlotRange{735, 795, false, false});
    QTest::mouseDClick(f.head(b), Qt::LeftButton, {}, QPoint(f.head(b)->width() - 30, 9));
    // If the double click left a single click waiting, firing its timer now would open the details
    // and add a second entry to calls.
    if (auto* t = f.tapTimer()) t->fire();
    EXPECT_EQ(f.dialogs->calls, std::vector<QString>{"slotRange"});
    EXPECT_EQ(f.range(b), std::make_pair(std::int64_t(735), std::int64_t(795)));

    // A click on the empty grid clears the selection; Tab to a tile selects it.
    QTest::mouseClick(f.grid->area(), Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_FALSE(f.grid->selectedId().has_value());
    // Passing the focus reason stands in for the Tab key, so no tab order has to be walked.
    f.head(a)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.grid->selectedId(), a);
    // The keyboard ring sits on the head tile only and shows while that tile holds the focus.
    auto* focusRing = qobject_cast<FocusRing*>(f.head(a)->focusRing());
    ASSERT_NE(focusRing, nullptr);
    EXPECT_EQ(focusRing->objectName(), "focus-ring-border-plan-row");
    EXPECT_TRUE(focusRing->isShown());
    f.head(b)->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(focusRing->isShown());
}

TEST(DayGridSelection, KeysOnTheFocusedHeadTile) {
    EditFixture f(AppLocalizations::en());
    const std::string todoId = f.repos().todo.create("Report");
    const std::string fromTodo = f.store().createFromTodo(GridFixture::day, 600, 660, -1, GridFixture::day, f.todo(todoId));
    f.show();
    f.click(fromTodo);
    // Space toggles the plan status even where the box shows the to-do; a held key once.
    f.key(fromTodo, Qt::Key_Space);
    // A repeat that got through would toggle a second time and take the status back from done.
    f.key(fromTodo, Qt::Key_Space, true);
    EXPECT_EQ(f.row(fromTodo).status, "done");
    // Completing the plan item completes the to-do it was created from as well.
    EXPECT_EQ(f.todo(todoId).status, TodoStatus::done);

    f.dialogs->planItemDetails = {std::nullopt, std::nullopt};
    f.key(fromTodo, Qt::Key_Return);
    f.key(fromTodo, Qt::Key_Enter);
    EXPECT_EQ(f.dialogs->calls, (std::vector<QString>{"planItemDetail", "planItemDetail"}));

    f.dialogs->calls.clear();
    // The queued refusal means the question is asked but the item must survive it.
    f.dialogs->confirms.push_back(false);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.head(fromTodo), &del);
    ASSERT_EQ(f.dialogs->confirmRequests.size(), 1u);
    EXPECT_EQ(f.dialogs->confirmRequests[0].title, "Delete plan item");
    EXPECT_EQ(f.dialogs->confirmRequests[0].message,
              "Delete \"Report\"? It will no longer appear in the list.");
    EXPECT_TRUE(f.live(fromTodo));

    // After a click on empty grid the key reaches the grid, which has nothing selected.
    QTest::mouseClick(f.grid->area(), Qt::LeftButton, {}, QPoint(10, 300));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(f.grid, &again);
    // The count is still the one from before: with nothing selected, Delete must not even ask.
    EXPECT_EQ(f.dialogs->confirmRequests.size(), 1u);
}

TEST(DayGridDeleting, WhatADeletionReleases) {
    EditFixture f(AppLocalizations::en());
    const std::string habitId = f.repos().habit.create("Run");
    const std::string habitItem = f.store().createFromHabit(GridFixture::day, 420, 450, GridFixture::day,
                                                            *f.db->habit().findById(habitId), {true, false});
    const std::string todoId = f.repos().todo.create("Report");
    const std::string todoItem =
        f.store().createFromTodo(GridFixture::day, 600, 660, -1, GridFixture::day, f.todo(todoId), {true, false});
    f.show();
    // The habit item brings a check-in with it from its creation, so there is something for the
    // deletion to release.
    ASSERT_EQ(f.db->habitCheckin().select({.where = "deleted_at IS NULL"}).size(), 1u);
    // Runs the query anew on each call, so the same check works before and after the deletions. A
    // reminder counts only while it is both undeleted and enabled.
    auto liveReminders = [&] { return f.db->reminder().select({.where = "deleted_at IS NULL AND enabled = 1"}).size(); };
    ASSERT_EQ(liveReminders(), 2u);

    f.dialogs->confirms.push_back(true);
    // deleteSelected() takes no id and works on the current selection, so the item has to be
    // selected first.
    f.controller().select(habitItem);
    f.controller().deleteSelected();
    EXPECT_FALSE(f.live(habitItem));
    EXPECT_TRUE(f.db->habitCheckin().select({.where = "deleted_at IS NULL"}).empty());
    EXPECT_FALSE(f.grid->selectedId().has_value());

    // Drag-out deletes without asking and says so.
    const QRect box(0, 0, 500, 500);
    // The drop point decides: x = 100 lies inside the 500 wide box and keeps the item, x = 600
    // below lies outside and deletes it.
    f.controller().onDragEnded(todoItem, false, QPoint(100, 100), box);
    EXPECT_TRUE(f.live(todoItem)) << "dropped back inside the grid";
    f.controller().onDragEnded(todoItem, false, QPoint(600, 100), box);
    EXPECT_FALSE(f.live(todoItem));
    // The to-do is done even with its plan item gone, whereas the habit lost its check-in above.
    EXPECT_EQ(f.todo(todoId).status, TodoStatus::done);
    EXPECT_EQ(f.message(), "Deleted");
    EXPECT_EQ(liveReminders(), 0u) << "every deletion switches the reminder off";
    // An unchanged operation log length shows that the second deletion recorded nothing, which the
    // row alone could not tell.
    const auto before = f.oplog().size();
    f.controller().deleteByDragOut(todoItem);
    EXPECT_EQ(f.oplog().size(), before) << "an item deleted already changes nothing";
}

TEST(DayGridDeleting, AFailingDragOutShowsOnlyTheFailure) {
    EditFixture f(AppLocalizations::en());
    const std::string id = f.add(600, 660, "A");
    f.show();
    // The trigger makes each UPDATE of plan_item fail. It catches a deletion too, since deleting
    // only sets a column on the row.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.controller().deleteByDragOut(id);
    // The prefix also proves that the "Deleted" message of a successful drag-out did not replace
    // the failure.
    EXPECT_TRUE(f.message().startsWith("Write failed: ")) << f.message().toStdString();
    EXPECT_TRUE(f.live(id));
}

TEST(DayGridDetail, SavesDeletesAndReportsAFailedSave) {
    EditFixture f(AppLocalizations::en());
    const std::string id = f.add(600, 660, "A");
    f.show();
    PlanItemDetailResult edit{.title = "A renamed", .plannedStart = 600, .plannedEnd = 690};
    f.dialogs->planItemDetails.push_back(edit);
    f.controller().openDetail(id);
    EXPECT_EQ(f.row(id).title, "A renamed");

    // Installed only after the first save has gone through, so that one edit succeeds and the next
    // fails on the same item.
    f.db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    f.dialogs->planItemDetails.push_back(PlanItemDetailResult{.title = "B", .plannedStart = 600, .plannedEnd = 690});
    f.controller().openDetail(id);
    // The user sees a fixed sentence here, not the text raised by the database.
    EXPECT_EQ(f.message(), "Write failed: Could not save the plan item");
    // The trigger has to go before the next step, because deleting is an UPDATE as well.
    f.db->executeScript("DROP TRIGGER refuse;");

    f.dialogs->planItemDetails.push_back(PlanItemDetailResult{.deleteRequested = true});
    f.controller().openDetail(id);
    EXPECT_FALSE(f.live(id));
}
