/*
 * Drives the phone's to-do tab and its create, action and detail sheets, and checks both the
 * screen and the stored rows. Cards are drawn by one list widget, so tests ask it for a card's
 * rectangle and click there, while sheets and buttons are found by object name. Answers to confirm
 * dialogs are queued beforehand and the hold timer is fired by hand. Triggers make chosen writes
 * fail. The list's counters of measured and painted rows show how much work a change, a scroll or
 * a repaint costs.
 */
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct MobileTodoTest : ::testing::Test {
    std::unique_ptr<MobileFixture> f = std::make_unique<MobileFixture>();
    // Set by open(); list(), and with it listed(), click() and the press helpers for cards, must
    // not be used before.
    MobileTodoTab* tab = nullptr;

    void open() {
        tab = f->window.add(new MobileTodoTab(f->container, f->window.body));
        f->window.show();
        settle();
    }
    // Presses a widget by name and settles, so the next line can read the result at once.
    void press(const QString& key) {
        f->press(key);
        settle();
    }
    QString id(const std::string& todo) { return QString::fromStdString(todo); }
    QPushButton* button(const QString& key) { return f->find<QPushButton>(key); }
    // Fills the create sheet and saves; the sheet stays open when the save is refused.
    void create(const QString& title, const QString& estimate = {}, const QString& due = {}, bool pull = true) {
        // A sheet already open is reused, so a chip chosen in it beforehand is still chosen when
        // the fields are filled and saved.
        if (!f->sheet("mobile-todo-create-sheet")) press("mobile-todo-new");
        f->type("mobile-todo-title", title);
        f->type("mobile-todo-estimate", estimate);
        f->type("mobile-todo-due", due);
        // Set on each call, so no test depends on the switch's starting position.
        f->find<QCheckBox>("mobile-todo-pull-today")->setChecked(pull);
        press("mobile-todo-save");
    }
    // Open and done to-dos straight from the database, whatever the tab is showing.
    std::vector<Todo> pool() { return f->repos().todo.listWithDone(); }
    MobileTodoList* list() { return tab->list(); }
    // Asks the list and not the database: a done to-do that is hidden is in pool() but not listed.
    bool listed(const std::string& todo) { return list()->todoOf(id(todo)) != nullptr; }
    // A click in the middle of a part of a card, as a finger would give it.
    void click(const QRect& area) {
        // A to-do without a card gives a null rectangle. The assertion leaves this helper and
        // marks the test failed, but the calling test runs on.
        ASSERT_FALSE(area.isNull());
        QTest::mouseClick(list(), Qt::LeftButton, {}, area.center());
        settle();
    }
    void pressCheck(const std::string& todo) { click(list()->checkRect(id(todo))); }
    void pressMore(const std::string& todo) { click(list()->moreRect(id(todo))); }
};

} // namespace

TEST_F(MobileTodoTest, CreateChecksEstimateAndDueDateAndStoresQuadrantFour) {
    open();
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "0 open · 0 done");
    EXPECT_EQ(textOf(tab, "mobile-todo-empty"), "Nothing here yet. Add your first to-do.");
    struct Case {
        QString estimate, due, error;
        std::optional<std::int64_t> stored;
    };
    // Three cases are accepted: 0 and 1440 as the ends of the estimate's range, and 29 February of
    // a leap year. An estimate of 0 is stored as 0, while an empty field is stored as no value.
    // Refused are 1441, -1, letters, a day that does not exist and a date without leading zeros.
    const Case cases[] = {
        {"0", "", "", 0},
        {"", "2024-02-29", "", std::nullopt},
        {"1440", "", "", 1440},
        {"1441", "", "Estimate must be 0-1440 minutes", std::nullopt},
        {"-1", "", "Estimate must be 0-1440 minutes", std::nullopt},
        {"ab", "", "Estimate must be 0-1440 minutes", std::nullopt},
        {"", "2024-02-30", "Due date must be YYYY-MM-DD", std::nullopt},
        {"", "2024-2-3", "Due date must be YYYY-MM-DD", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.estimate + "|" + c.due).toStdString());
        const auto before = pool().size();
        // Estimate and due date make each title different, which the search by title below relies
        // on.
        const QString title = "Task " + c.estimate + c.due;
        create(title, c.estimate, c.due, false);
        if (!c.error.isEmpty()) {
            auto* sheet = f->sheet("mobile-todo-create-sheet");
            ASSERT_TRUE(sheet);
            EXPECT_EQ(textOf(sheet, "mobile-todo-error"), c.error);
            // A refused save must leave no row behind.
            EXPECT_EQ(pool().size(), before);
            // Closed here, since create() would otherwise fill this same sheet for the next case.
            sheet->close();
            settle();
            continue;
        }
        ASSERT_FALSE(f->sheet("mobile-todo-create-sheet"));
        EXPECT_EQ(f->message(), "To-do added");
        ASSERT_EQ(pool().size(), before + 1);
        // The fake clock gives every row the same creation time: find it by title.
        Todo made;
        for (const auto& t : pool())
            if (t.title == title.toStdString()) made = t;
        EXPECT_EQ(made.estMinutes, c.stored);
        // An empty due field becomes no date, not an empty string.
        EXPECT_EQ(made.dueDate, c.due.isEmpty() ? std::nullopt : std::optional<std::string>(c.due.toStdString()));
        // No chip was pressed, so this is the quadrant a new to-do gets by itself.
        EXPECT_EQ(made.quadrant, Quadrant::q4);
    }
    // Blanks alone do not make a title.
    create("  ");
    EXPECT_EQ(textOf(f->sheet("mobile-todo-create-sheet"), "mobile-todo-error"), "Title is required");
    // The three accepted cases; the refused ones and the blank title added nothing.
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "3 open · 0 done");
    // Each accepted case was saved with the pull switch off, so today's plan stays empty.
    EXPECT_TRUE(f->planOf().empty());
}

TEST_F(MobileTodoTest, ChosenChipIsStoredAndPressingItAgainKeepsIt) {
    open();
    press("mobile-todo-new");
    press("mobile-todo-quadrant-Q2");
    // A second press must not clear the choice, as it would on a plain toggle button.
    press("mobile-todo-quadrant-Q2");
    EXPECT_TRUE(button("mobile-todo-quadrant-Q2")->isChecked());
    EXPECT_FALSE(button("mobile-todo-quadrant-Q4")->isChecked());
    create("Plan the week", "30", "2025-03-09", false);
    ASSERT_EQ(pool().size(), 1u);
    EXPECT_EQ(pool()[0].quadrant, Quadrant::q2);
    // The parts come in a fixed order: status, quadrant, due date, estimate.
    EXPECT_EQ(list()->metaText(id(pool()[0].id)),
              "Open · Q2 Important, not urgent · 2025-03-09 · 30 min");
}

TEST_F(MobileTodoTest, TheSwitchPullsIntoTodayWithoutTimesOrLeavesThePoolOnly) {
    open();
    // The pull switch is on by default in create(), so this one goes to the pool and to today's
    // plan.
    create("Pulled");
    create("Pooled", {}, {}, false);
    const auto plan = f->planOf();
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].title, "Pulled");
    EXPECT_FALSE(plan[0].plannedStart);
    EXPECT_FALSE(plan[0].plannedEnd);
    EXPECT_EQ(pool().size(), 2u);
}

TEST_F(MobileTodoTest, AFailedPullIsRepeatedAloneOnTheNextSave) {
    open();
    // Just the plan insert is refused. The to-do itself is stored and the pull after it fails,
    // which leaves the save half done.
    f->db->executeScript("CREATE TRIGGER no_plan BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    create("Once");
    auto* sheet = f->sheet("mobile-todo-create-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(textOf(sheet, "mobile-todo-error").startsWith("Save failed: "));
    EXPECT_TRUE(textOf(sheet, "mobile-todo-error").contains("disk full"));
    EXPECT_TRUE(button("mobile-todo-save")->isEnabled());
    // The to-do is there although the sheet reports a failure; the next save has to know that.
    EXPECT_EQ(pool().size(), 1u);
    EXPECT_EQ(f->find<QLineEdit>("mobile-todo-title")->text(), "Once");
    f->db->executeScript("DROP TRIGGER no_plan;");
    // The same sheet is saved again with the cause removed. A save that started from the beginning
    // would leave two to-dos called "Once".
    press("mobile-todo-save");
    EXPECT_FALSE(f->sheet("mobile-todo-create-sheet"));
    ASSERT_EQ(pool().size(), 1u);
    const auto plan = f->planOf();
    ASSERT_EQ(plan.size(), 1u);
    // The plan item points at the to-do from the first try.
    EXPECT_EQ(plan[0].sourceTodoId, pool()[0].id);
}

TEST_F(MobileTodoTest, TickingDoneLeavesTheListUnlessCompletedAreShown) {
    const auto todo = f->repos().todo.create("Read");
    open();
    ASSERT_TRUE(listed(todo));
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "1 open · 0 done");
    pressCheck(todo);
    EXPECT_EQ(pool().at(0).status, TodoStatus::done);
    EXPECT_FALSE(listed(todo));
    // With completed ones hidden the summary reads 0 done, although the database holds one; it
    // becomes 1 when they are shown.
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "0 open · 0 done");
    press("mobile-todo-show-done");
    EXPECT_TRUE(f->container.read(mobileTodoShowDoneProvider));
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "0 open · 1 done");
    // Created without quadrant, due date or estimate, so the status stands alone with no
    // separators.
    EXPECT_EQ(list()->metaText(id(todo)), "Done");
    EXPECT_EQ(list()->checkToolTip(id(todo)), "Mark not done");
    // The same check area works both ways: on a done card it opens the to-do again.
    pressCheck(todo);
    EXPECT_EQ(pool().at(0).status, TodoStatus::open);
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "1 open · 0 done");
}

TEST_F(MobileTodoTest, ADoneToDoCannotBePulledFromEitherSheet) {
    const auto todo = f->repos().todo.create("Finished");
    f->repos().todo.markDone(todo);
    // Set before open(), as a done to-do has no card to press while completed ones are hidden.
    f->container.set(mobileTodoShowDoneProvider, true);
    open();
    pressMore(todo);
    ASSERT_TRUE(f->sheet("mobile-todo-action-sheet"));
    EXPECT_FALSE(button("mobile-todo-action-plan")->isEnabled());
    EXPECT_EQ(button("mobile-todo-action-toggle")->text(), "Mark not done");
    press("mobile-todo-action-detail");
    // The action sheet gives way to the detail sheet; the two are not stacked.
    EXPECT_FALSE(f->sheet("mobile-todo-action-sheet"));
    auto* detail = f->sheet("mobile-todo-detail-sheet");
    ASSERT_TRUE(detail);
    // Looked up inside the sheet, so a button of the same name elsewhere cannot answer for it.
    EXPECT_FALSE(detail->findChild<QPushButton*>("mobile-todo-detail-plan")->isEnabled());
    EXPECT_EQ(detail->findChild<QPushButton*>("mobile-todo-detail-toggle")->text(), "Mark not done");
    // The values are numbered by row: 0 is the status, and the detail test below reads the due
    // date from 2 and the estimate from 3.
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-value-0"), "Done");
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-value-1"), "Not set");
}

TEST_F(MobileTodoTest, PullFromTheActionSheetPlansTodayAndReportsTheDate) {
    const auto todo = f->repos().todo.create("Call");
    open();
    pressMore(todo);
    press("mobile-todo-action-plan");
    EXPECT_EQ(f->message(), "Pulled into 2025-03-04");
    ASSERT_EQ(f->planOf().size(), 1u);
    // The plan item keeps the id of the to-do it came from.
    EXPECT_EQ(f->planOf()[0].sourceTodoId, todo);
}

TEST_F(MobileTodoTest, DeleteAsksAndADismissedDialogDeletesNothing) {
    const auto todo = f->repos().todo.create("Keep me");
    open();
    // The answer is queued before the press that asks for it; false stands for a dismissed dialog.
    f->script().confirms.push_back(false);
    pressMore(todo);
    press("mobile-todo-action-delete");
    ASSERT_EQ(f->script().confirmRequests.size(), 1u);
    EXPECT_EQ(f->script().confirmRequests[0].title, "Delete this to-do?");
    EXPECT_EQ(f->script().confirmRequests[0].message,
              "\"Keep me\" will be removed from the pool (soft delete).");
    EXPECT_EQ(pool().size(), 1u);
    f->script().confirms.push_back(true);
    pressMore(todo);
    press("mobile-todo-action-delete");
    // The row is gone from pool() as well, so a soft-deleted to-do counts neither as open nor as
    // done.
    EXPECT_TRUE(pool().empty());
    EXPECT_EQ(f->message(), "Deleted");
    EXPECT_FALSE(listed(todo));
}

TEST_F(MobileTodoTest, DetailSheetFollowsTheListAndKeepsATodoThatLeftIt) {
    const auto todo = f->repos().todo.create("Draft", std::string("2025-03-10"), 45);
    open();
    // Opened straight from a to-do value, not by way of a card. That value is what the sheet falls
    // back on later.
    showMobileTodoDetailSheet(f->container, tab, pool()[0]);
    settle();
    auto* detail = f->sheet("mobile-todo-detail-sheet");
    ASSERT_TRUE(detail);
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-value-2"), "2025-03-10");
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-value-3"), "45 min");
    f->repos().todo.setTitle(todo, "Final draft");
    f->container.invalidate(mobileTodosProvider);
    settle();
    // While the list holds the to-do, an open sheet shows the list's newer title.
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-title"), "Final draft");
    // Done elsewhere while completed ones are hidden: the list loses it, the sheet keeps it.
    f->repos().todo.markDone(todo);
    f->container.invalidate(mobileTodosProvider);
    settle();
    EXPECT_FALSE(listed(todo));
    // The list can no longer supply the to-do, so the sheet goes back to the value it was opened
    // with, whose title was still "Draft".
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-title"), "Draft");
    EXPECT_TRUE(f->sheet("mobile-todo-detail-sheet"));
}

TEST_F(MobileTodoTest, FailedWritesShowTheirPrefixes) {
    const auto todo = f->repos().todo.create("Stuck");
    open();
    // Refuses updates, not inserts. Ticking and the soft delete both change an existing row, so
    // one trigger makes both fail.
    f->db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON todo BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    pressCheck(todo);
    EXPECT_TRUE(f->message().startsWith("Update failed: "));
    // The refused tick leaves the stored status as it was.
    EXPECT_EQ(pool().at(0).status, TodoStatus::open);
    showMobileTodoDetailSheet(f->container, tab, pool()[0]);
    settle();
    press("mobile-todo-detail-toggle");
    auto* detail = f->sheet("mobile-todo-detail-sheet");
    ASSERT_TRUE(detail);
    // A failed toggle is reported inside the sheet, while the failed delete below is reported as a
    // message.
    EXPECT_TRUE(textOf(detail, "mobile-todo-detail-error").startsWith("Update failed: "));
    // Without a yes the delete would stop at the question and never reach the trigger.
    f->script().confirms.push_back(true);
    press("mobile-todo-detail-delete");
    EXPECT_TRUE(f->message().startsWith("Delete failed: "));
    // The sheet stays, since its to-do still exists.
    EXPECT_TRUE(f->sheet("mobile-todo-detail-sheet"));
    EXPECT_EQ(pool().size(), 1u);
}

TEST_F(MobileTodoTest, HoldingACardOpensItsActionsAndATapItsDetails) {
    const auto todo = f->repos().todo.create("Hold me");
    open();
    ASSERT_TRUE(listed(todo));
    // The middle of the card is its text, between the two buttons.
    const QPoint middle = list()->cardRect(id(todo)).center();
    QTest::mousePress(list(), Qt::LeftButton, {}, middle);
    // The press arms a single timer of 500 ms. The fixture's timers do not run by themselves, so
    // the test fires it and needs no real wait.
    auto armed = f->timers.armed();
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(*armed[0]->armed, std::chrono::milliseconds(500));
    armed[0]->fire();
    settle();
    auto* actions = f->sheet("mobile-todo-action-sheet");
    ASSERT_TRUE(actions);
    // Closed while the button is still down, so that the release reaches the list with nothing
    // over it.
    actions->close();
    settle();
    // The release that ends the hold is no tap.
    QTest::mouseRelease(list(), Qt::LeftButton, {}, middle);
    settle();
    EXPECT_FALSE(f->sheet("mobile-todo-detail-sheet"));
    // Let go before the timer: a tap, and the timer is stopped.
    QTest::mousePress(list(), Qt::LeftButton, {}, middle);
    QTest::mouseRelease(list(), Qt::LeftButton, {}, middle);
    settle();
    // The release has to stop the timer, or a quick tap would bring up the actions after the
    // details.
    EXPECT_TRUE(f->timers.armed().empty());
    EXPECT_FALSE(f->sheet("mobile-todo-action-sheet"));
    auto* detail = f->sheet("mobile-todo-detail-sheet");
    ASSERT_TRUE(detail);
    detail->close();
    settle();
    // The context-menu key asks for the actions too.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, list()->mapToGlobal(middle));
    // Sent as an event with the keyboard as its reason; no mouse press comes before it, so no hold
    // timer is involved.
    QApplication::sendEvent(list(), &menu);
    settle();
    EXPECT_TRUE(f->sheet("mobile-todo-action-sheet"));
}

TEST_F(MobileTodoTest, PressingOnOneCardAndLettingGoOnAnotherDoesNothing) {
    const auto a = f->repos().todo.create("A");
    const auto b = f->repos().todo.create("B");
    open();
    // Down on the check of one card, up on the check of the other: neither to-do may change.
    QTest::mousePress(list(), Qt::LeftButton, {}, list()->checkRect(id(a)).center());
    QTest::mouseRelease(list(), Qt::LeftButton, {}, list()->checkRect(id(b)).center());
    settle();
    // Down on the check, up on the text of the same card: this is neither a tick nor a tap that
    // opens the details.
    QTest::mousePress(list(), Qt::LeftButton, {}, list()->checkRect(id(a)).center());
    QTest::mouseRelease(list(), Qt::LeftButton, {}, list()->cardRect(id(a)).center());
    settle();
    for (const auto& todo : pool()) EXPECT_EQ(todo.status, TodoStatus::open) << todo.title;
    EXPECT_FALSE(f->sheet("mobile-todo-detail-sheet"));
    // Between two cards is neither.
    const QRect first = list()->cardRect(id(a));
    // Three pixels below the first card lies in the gap between cards, where a click belongs to no
    // card.
    QTest::mouseClick(list(), Qt::LeftButton, {}, QPoint(first.center().x(), first.bottom() + 3));
    settle();
    EXPECT_FALSE(f->sheet("mobile-todo-detail-sheet"));
}

TEST_F(MobileTodoTest, AChangeToOneToDoMeasuresOnlyItsCard) {
    const auto a = f->repos().todo.create("A");
    const auto b = f->repos().todo.create("B");
    const auto c = f->repos().todo.create("C");
    open();
    ASSERT_TRUE(listed(a) && listed(b) && listed(c));
    // A running total that never goes back, so each step below is judged by how much it adds.
    const std::size_t measured = list()->measuredRows();
    EXPECT_EQ(measured, 3u);
    f->repos().todo.setTitle(b, "B, renamed");
    f->container.invalidate(mobileTodosProvider);
    settle();
    // The rename adds one measurement; the other two cards keep theirs.
    EXPECT_EQ(list()->measuredRows(), measured + 1);
    EXPECT_EQ(list()->titleText(id(b)), "B, renamed");
    pressCheck(a);
    EXPECT_FALSE(listed(a));
    // Taking a card out measures nothing, though the cards after it may move up.
    EXPECT_EQ(list()->measuredRows(), measured + 1);
    const auto d = f->repos().todo.create("D");
    f->container.invalidate(mobileTodosProvider);
    settle();
    // One more for the new card, and none for those already there.
    EXPECT_EQ(list()->measuredRows(), measured + 2);
    ASSERT_TRUE(listed(d));
    // Same creation time on the fake clock: the list goes by id, and the cards follow it.
    int lastY = -1;
    for (const auto& todo : pool()) {
        // The ticked one is still in the pool but has no card to compare.
        if (todo.status != TodoStatus::open) continue;
        EXPECT_GT(list()->cardRect(id(todo.id)).top(), lastY) << todo.title;
        lastY = list()->cardRect(id(todo.id)).top();
    }
    // B, C and D; A was ticked and is hidden.
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "3 open · 0 done");
}

TEST_F(MobileTodoTest, ALongPoolIsListedWholeAndPaintsWhatIsOnScreen) {
    constexpr int count = 2000;
    // One transaction for all 2000 inserts: without it SQLite would commit each by itself, and the
    // seeding would be slow.
    f->db->transaction([&] {
        for (int i = 0; i < count; ++i) f->repos().todo.create("To-do " + std::to_string(i));
    });
    open();
    // The open list is complete as soon as it is shown, unlike the list with completed ones, which
    // is read in batches.
    ASSERT_EQ(list()->rowCount(), static_cast<std::size_t>(count));
    // The first to-do has its card at the top, within the visible part, where a click can reach
    // it.
    const auto first = f->repos().todo.listOpen().front();
    pressCheck(first.id);
    EXPECT_FALSE(listed(first.id));
    ASSERT_EQ(list()->rowCount(), static_cast<std::size_t>(count - 1));
    int lastY = -1;
    for (const auto& todo : f->repos().todo.listOpen()) {
        const QRect card = list()->cardRect(id(todo.id));
        // A card off the screen must have its place too, not just those that are painted.
        ASSERT_FALSE(card.isNull()) << todo.title;
        EXPECT_GT(card.top(), lastY) << todo.title;
        lastY = card.top();
    }
    // The widget is tall enough for the last card, so scrolling can reach it.
    EXPECT_GE(list()->height(), lastY);
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), QString::number(count - 1) + " open · 0 done");
    // The screen shows a dozen cards or so; a repaint draws those, not the pool.
    tab->repaint();
    // Above zero shows that the repaint drew cards at all; without it the upper limit would pass
    // on a list that draws nothing.
    EXPECT_GT(list()->paintedRows(), 0u);
    EXPECT_LT(list()->paintedRows(), 30u);
}

TEST_F(MobileTodoTest, KeptCardsFollowALanguageChange) {
    const auto todo = f->repos().todo.create("Read", std::nullopt, 20, std::string("Q1"));
    open();
    f->window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    ASSERT_TRUE(listed(todo));
    // The kept card must not keep its old words: status, quadrant and estimate all come in the new
    // language.
    EXPECT_EQ(list()->metaText(id(todo)), "待办 · Q1 重要且紧急 · 20 分钟");
    EXPECT_EQ(list()->checkToolTip(id(todo)), "标记完成");
    EXPECT_EQ(list()->moreToolTip(id(todo)), "打开详情");
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "1 条未完成 · 0 条已完成");
}

TEST_F(MobileTodoTest, TheKeyboardPicksTicksAndOpensCards) {
    const auto a = f->repos().todo.create("A");
    const auto b = f->repos().todo.create("B");
    open();
    list()->setFocus();
    settle();
    // Taking the focus puts the keyboard on the first card.
    ASSERT_EQ(list()->currentRow(), 0);
    // Both were created at the same time on the fake clock and are sorted by id, so either may
    // come first. The card whose top is 0 tells which.
    const std::string first = list()->cardRect(id(a)).top() == 0 ? a : b;
    const std::string second = first == a ? b : a;
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down); // stays on the last card
    EXPECT_EQ(list()->currentRow(), 1);
    QTest::keyClick(list(), Qt::Key_Space);
    settle();
    ASSERT_FALSE(listed(second));
    // The tick went to the second card and to no other.
    for (const auto& todo : pool()) EXPECT_EQ(todo.status, todo.id == second ? TodoStatus::done : TodoStatus::open);
    // The ticked card left: the keyboard is on the one now in its place.
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_Return);
    settle();
    auto* detail = f->sheet("mobile-todo-detail-sheet");
    ASSERT_TRUE(detail);
    EXPECT_EQ(textOf(detail, "mobile-todo-detail-title"), QString::fromStdString(first == a ? "A" : "B"));
    detail->close();
    settle();
    // The sheet had the focus while it was open; without this the menu key might not reach the
    // list.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Menu);
    settle();
    EXPECT_TRUE(f->sheet("mobile-todo-action-sheet"));
}

namespace {

// Open and done to-dos mixed, most of them done, as after years of use.
std::vector<std::string> fillYears(MobileFixture& f, int count) {
    // Ids in the order of creation.
    std::vector<std::string> ids;
    f.db->transaction([&] {
        for (int i = 0; i < count; ++i) {
            ids.push_back(f.repos().todo.create("To-do " + std::to_string(i)));
            // Each fifth to-do, from number 0 on, stays open: 600 give 120 open and 480 done, 400
            // give 80 and 320, and 10 give 2 and 8.
            if (i % 5 != 0) f.repos().todo.markDone(ids.back());
        }
    });
    return ids;
}

} // namespace

TEST_F(MobileTodoTest, ShowingCompletedReadsWhatIsNearTheScreenAndScrollingReachesTheLast) {
    constexpr int count = 600;
    fillYears(*f, count);
    open();
    press("mobile-todo-show-done");
    // The summary counts the whole pool, although the list has read just a part of it.
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "120 open · 480 done");
    // A screen holds a dozen cards: a batch is read and measured, not the years.
    EXPECT_GT(list()->rowCount(), 12u);
    EXPECT_LT(list()->rowCount(), 200u);
    // The total also holds the 120 open cards measured by open() before completed ones were shown;
    // the rest is the allowance for the batch.
    EXPECT_LT(list()->measuredRows(), 200u + 120u);
    auto* bar = f->find<QScrollArea>("mobile-todo-list")->verticalScrollBar();
    // Each jump to the end asks for the next batch, which moves the end further down. The limit of
    // 100 rounds turns a list that stops growing into a failed assertion instead of an endless
    // loop.
    for (int i = 0; i < 100 && list()->rowCount() < std::size_t(count); ++i) {
        bar->setValue(bar->maximum());
        settle();
    }
    const auto pool = this->pool();
    ASSERT_EQ(list()->rowCount(), pool.size());
    // Batches joined together must give the same order as a single read of the pool, without gaps
    // or repeats.
    for (std::size_t i = 0; i < pool.size(); ++i) ASSERT_EQ(list()->idAt(i), id(pool[i].id)) << i;
    // Scrolling back up reads nothing again.
    const std::size_t measured = list()->measuredRows();
    bar->setValue(0);
    settle();
    EXPECT_EQ(list()->measuredRows(), measured);
}

TEST_F(MobileTodoTest, AChangeInALongListOfCompletedUpdatesItsRowAndKeepsThePlace) {
    fillYears(*f, 400);
    f->container.set(mobileTodoShowDoneProvider, true);
    open();
    auto* bar = f->find<QScrollArea>("mobile-todo-list")->verticalScrollBar();
    // One trip to the end gets more rows read but not all, so the changes below happen while a
    // part is still unread.
    bar->setValue(bar->maximum());
    settle();
    const std::size_t rows = list()->rowCount();
    ASSERT_GT(rows, 100u);
    ASSERT_LT(rows, 400u);
    bar->setValue(bar->maximum() / 2);
    settle();
    // The scroll position to be kept through the changes.
    const int place = bar->value();
    // Starts at the middle row and goes on to the first done one, since the tick below is meant to
    // open a completed to-do.
    std::size_t at = rows / 2;
    while (list()->todoOf(list()->idAt(at))->status != TodoStatus::done) ++at;
    const QString middle = list()->idAt(at);
    const std::size_t measured = list()->measuredRows();
    // Counted anew from the database, so it also covers rows the list has not read.
    auto summary = [this] {
        int open = 0, done = 0;
        for (const auto& todo : pool()) ++(todo.status == TodoStatus::done ? done : open);
        return QString::number(open) + " open · " + QString::number(done) + " done";
    };

    // No invalidate() follows: the repository's write has to reach the list by itself.
    f->repos().todo.setTitle(middle.toStdString(), "Renamed in the middle");
    settle();
    EXPECT_EQ(list()->titleText(middle), "Renamed in the middle");
    EXPECT_EQ(list()->measuredRows(), measured + 1);
    pressCheck(middle.toStdString());
    EXPECT_EQ(list()->metaText(middle), "Open");
    EXPECT_EQ(list()->checkToolTip(middle), "Mark done");
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), summary());
    // Of 400, 80 were open and 320 done; opening one gives 81 and 319.
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), "81 open · 319 done");
    // One measurement for the rename and one for the new status, each for the changed card alone.
    EXPECT_EQ(list()->measuredRows(), measured + 2);
    // A delete takes its row out; the rows read, their order and the place stay.
    const QString before = list()->idAt(at - 1);
    f->repos().todo.softDelete(before.toStdString());
    settle();
    EXPECT_EQ(list()->rowCount(), rows - 1);
    // The row above was deleted, so the one in the middle moves up by one.
    EXPECT_EQ(list()->idAt(at - 1), middle);
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(textOf(tab, "mobile-todo-summary"), summary());
    // Hidden again, the done ones leave and the open list is back.
    press("mobile-todo-show-done");
    // Now the list holds the open to-dos in full again, and pages() has nothing to give.
    EXPECT_EQ(list()->rowCount(), f->repos().todo.listOpen().size());
    EXPECT_FALSE(tab->pages());
}

TEST_F(MobileTodoTest, ARefreshThatCannotReadTheCompletedShowsTheLoadError) {
    fillYears(*f, 10);
    f->container.set(mobileTodoShowDoneProvider, true);
    open();
    // Two open and eight done, few enough to be read in one go.
    ASSERT_EQ(list()->rowCount(), 10u);
    f->db->close();
    tab->refresh();
    settle();
    const QString error = textOf(tab, "mobile-todo-error");
    EXPECT_TRUE(error.startsWith("Failed to load: ")) << error.toStdString();
    EXPECT_GT(error.size(), QString("Failed to load: ").size());
    // The error takes the place of the list and the summary, so old rows do not stand beside it.
    EXPECT_FALSE(list()->isVisible());
    EXPECT_FALSE(f->find<QWidget>("mobile-todo-summary")->isVisible());
}
