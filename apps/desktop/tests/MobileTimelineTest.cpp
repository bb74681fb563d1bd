/*
 * Drives the phone's day timeline through its widgets and checks what reaches the database, the
 * sheets and the snack bar. A test sets the clock, seeds items, opens the section and acts on a
 * slot or tile found by its key, then reads the row back. Times are minutes since midnight on
 * 2025-03-04, and the row number in a tile key counts hours from 06:00, so r4 is the 10:00 row.
 * Answers for scripted dialogs have to be queued before the press that asks for them.
 */
#include "apps/desktop/src/phone/MobileTimeline.h"
#include "apps/desktop/src/phone/MobileTimelineSheets.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// One timeline over a fixture of its own. Construction sets only the clock, so a test can seed
// rows first and then call open() to build the widgets over them.
struct Timeline {
    std::unique_ptr<MobileFixture> f;
    // Null until open() has run.
    MobileTimelineSection* section = nullptr;

    // With the default 9:00 the current minute is 540, which makes slot 540 a backfill and 555 the
    // first planned slot.
    explicit Timeline(int hour = 9, int minute = 0)
        : f(std::make_unique<MobileFixture>(localMillis(2025, 3, 4, hour, minute))) {}
    void open() {
        section = f->window.add(new MobileTimelineSection(f->container, f->window.body));
        f->window.show();
    }
    // Writes straight to the repository, past the create sheet, and returns the new id, which is
    // also part of the tile's key.
    std::string scheduled(const std::string& title, int start, int end) {
        return f->repos().planItem.createScheduled(
            {.date = "2025-03-04", .plannedEnd = end, .plannedStart = start, .title = title});
    }
    // The minute is the start of a quarter, such as 600 for 10:00. The result is null when no
    // create sheet is visible after the tap, so callers assert on it.
    QDialog* tapSlot(int minute) {
        f->press(QStringLiteral("mobile-timeline-slot-") + QString::number(minute));
        return f->sheet("mobile-timeline-create-sheet");
    }
    // Press and hold on a tile: the 500 ms timer is a fake one, fired here.
    QDialog* longPress(const QString& tileKey) {
        auto* tile = f->find<MobileSlotTile>(tileKey);
        if (!tile) {
            // A fatal gtest assertion needs a function that returns void; this one returns a
            // pointer, so it records the failure and leaves by hand.
            ADD_FAILURE() << "no tile " << tileKey.toStdString();
            return nullptr;
        }
        QTest::mousePress(tile, Qt::LeftButton);
        // The press alone must arm exactly one timer. A second one would make it unclear which
        // timer front() fires.
        auto armed = f->timers.armed();
        EXPECT_EQ(armed.size(), 1u);
        if (!armed.empty()) {
            EXPECT_EQ(*armed.front()->armed, MobileSlotTile::longPressAfter);
            // Fired while the button is still down, since a release before this point would make
            // the gesture a plain tap, which opens the details instead.
            armed.front()->fire();
        }
        QTest::mouseRelease(tile, Qt::LeftButton);
        settle();
        return f->sheet("mobile-timeline-action-sheet");
    }
    // Searches only the fixture's default day, 2025-03-04. An empty result therefore means the
    // item was deleted or is no longer on that day.
    std::optional<PlanItemData> row(const std::string& id) {
        for (const auto& r : f->planOf())
            if (r.id == id) return r;
        return std::nullopt;
    }
};

} // namespace

// The arguments are the slot's day, the current minute, the slot's start and today. A slot
// starting exactly now is already a backfill, one minute earlier it is still planned, and on a
// past day the minutes no longer matter.
TEST(MobileTimelineRules, IntentAndDefaultEnd) {
    EXPECT_EQ(mobileSlotIntentOf("2025-03-04", 540, 540, "2025-03-04"), MobileSlotIntent::backfill);
    EXPECT_EQ(mobileSlotIntentOf("2025-03-04", 539, 540, "2025-03-04"), MobileSlotIntent::planned);
    EXPECT_EQ(mobileSlotIntentOf("2025-03-03", 0, 1425, "2025-03-04"), MobileSlotIntent::backfill);
    // The usual length is a quarter, cut at midnight: 1435 ends at 1440, not 1450. A backfill in
    // the first minutes of the day is shorter: 5 ends at 10, and 0 at 1, so the end still lies
    // after the start.
    const std::tuple<MobileSlotIntent, int, int> ends[] = {
        {MobileSlotIntent::planned, 540, 555},  {MobileSlotIntent::backfill, 540, 555},
        {MobileSlotIntent::planned, 1425, 1440}, {MobileSlotIntent::backfill, 1435, 1440},
        {MobileSlotIntent::backfill, 5, 10},    {MobileSlotIntent::backfill, 0, 1},
    };
    for (const auto& [intent, start, end] : ends) EXPECT_EQ(mobileDefaultEndMinute(intent, start), end) << start;
    // The inner lines split the width into four, so a width of 200 puts the first at 50 and the
    // third at 150.
    const auto xs = mobileQuarterLineXPositions(200);
    EXPECT_EQ(xs[0], 50);
    EXPECT_EQ(xs[2], 150);
    // The tolerance is needed because a QColor keeps its alpha as an integer, so 0.55 does not
    // come back exactly.
    EXPECT_NEAR(mobileGridLinePaint(Qt::black, true).color().alphaF(), 0.55, 0.01);
    EXPECT_NEAR(mobileGridLinePaint(Qt::black, false).color().alphaF(), 0.46, 0.01);
}

// At 05:30 the clock is before the grid's first row. The time text is held at 06:00, but the
// intent still follows the real minute: 330 is less than 360, so even the first slot is planned.
TEST(MobileTimeline, BeforeSixThereIsNoNowLineAndEveryQuarterIsPlanned) {
    Timeline t(5, 30);
    t.open();
    EXPECT_EQ(textOf(t.section, "mobile-timeline-now-text"), "06:00");
    EXPECT_FALSE(t.f->find<QWidget>("mobile-timeline-now"));
    for (int minute : {360, 375, 720, 1425}) {
        auto* sheet = t.tapSlot(minute);
        ASSERT_TRUE(sheet) << minute;
        EXPECT_EQ(textOf(sheet, "mobile-timeline-create-intent"), "Future slot: scheduled only, stays pending until due");
        // sheet() returns the first visible dialog under the key, so one left open could be taken
        // for the next slot's sheet.
        sheet->close();
        settle();
    }
}

TEST(MobileTimeline, PastQuarterIsABackfillStoredDoneAndALaterOnePending) {
    Timeline t(9, 0);
    t.open();
    EXPECT_TRUE(t.f->find<QWidget>("mobile-timeline-now"));
    // Slot 540 starts at the current minute, the boundary case that counts as past.
    auto* past = t.tapSlot(540);
    ASSERT_TRUE(past);
    EXPECT_EQ(textOf(past, "mobile-timeline-create-heading"), "New entry · 09:00–09:15");
    EXPECT_EQ(textOf(past, "mobile-timeline-create-intent"), "Past slot: written as a backfill and marked done");
    // The spaces around the title must be gone in the stored row, which is checked below.
    t.f->type("mobile-timeline-create-title", "  Standup  ");
    t.f->press("mobile-timeline-create-save");
    EXPECT_FALSE(t.f->sheet("mobile-timeline-create-sheet"));
    EXPECT_EQ(t.f->message(), "Saved");
    ASSERT_TRUE(t.tapSlot(555));
    t.f->type("mobile-timeline-create-title", "Later");
    t.f->type("mobile-timeline-create-detail", "bring notes");
    t.f->press("mobile-timeline-create-save");
    auto rows = t.f->planOf();
    ASSERT_EQ(rows.size(), 2u);
    // The test does not rely on the order of the list, so it puts the backfill first before
    // comparing.
    if (rows[0].title != "Standup") std::swap(rows[0], rows[1]);
    EXPECT_EQ(rows[0].title, "Standup");
    EXPECT_EQ(rows[0].status, "done");
    EXPECT_EQ(rows[0].plannedStart, 540);
    EXPECT_EQ(rows[0].plannedEnd, 555);
    EXPECT_EQ(rows[1].status, "pending");
    EXPECT_EQ(rows[1].detail, "bring notes");
    // Both are on the grid now.
    EXPECT_TRUE(t.f->find<QWidget>(QString::fromStdString("mobile-timeline-entry-" + rows[1].id + "-r3")));
}

TEST(MobileTimeline, LastQuarterEndsAtMidnight) {
    Timeline t;
    t.open();
    auto* sheet = t.tapSlot(1425);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(textOf(sheet, "mobile-timeline-create-heading"), "New entry · 23:45–24:00");
}

// The item runs from 1310 to 1340. Hour 21 is row 15 and hour 22 is row 16, so it gets two tiles;
// a third would mean that the untimed item had reached the grid.
TEST(MobileTimeline, AnItemAcrossAnHourHasATilePerRowAndUntimedItemsStayOff) {
    Timeline t;
    const auto id = t.scheduled("Call", 21 * 60 + 50, 22 * 60 + 20);
    t.f->repos().planItem.create("2025-03-04", "No time");
    t.open();
    const auto tiles = t.f->find<MobileDayTimeline>("mobile-timeline")->findChildren<MobileSlotTile*>();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_TRUE(t.f->find<QWidget>(QString::fromStdString("mobile-timeline-entry-" + id + "-r15")));
    EXPECT_TRUE(t.f->find<QWidget>(QString::fromStdString("mobile-timeline-entry-" + id + "-r16")));
    // The first tile shows the item's whole range, not just the part that falls in its own hour.
    EXPECT_EQ(tiles[0]->text(), "21:50–22:20 Call");
}

TEST(MobileTimeline, MoveFloorsToTheQuarterKeepsTheLengthAndStopsAtMidnight) {
    struct Case {
        int start, end;
        QTime picked;
        int newStart, newEnd;
        const char* message;
    };
    // 14:07 is minute 847 and floors to 840; the ten-minute item comes out a full quarter long.
    // From 1410, ninety minutes would reach 1500, so the end stops at 1440. 05:10 lies before the
    // grid and is raised to 360, with the thirty minutes kept.
    const Case cases[] = {
        {600, 610, QTime(14, 7), 840, 855, "Moved to 14:00"},
        {600, 690, QTime(23, 30), 1410, 1440, "Moved to 23:30"},
        {600, 630, QTime(5, 10), 360, 390, "Moved to 06:00"},
    };
    for (const auto& c : cases) {
        Timeline t;
        const auto id = t.scheduled("Item", c.start, c.end);
        t.open();
        // The three items start at 600, so the tile to hold is in row 4 whatever the item's
        // length.
        ASSERT_TRUE(t.longPress(QString::fromStdString("mobile-timeline-entry-" + id + "-r4")));
        // Queued before the press, because the move action asks for the time while it handles the
        // click.
        t.f->script().times.push_back(c.picked);
        t.f->press("mobile-timeline-action-move");
        const auto moved = t.row(id);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->plannedStart, c.newStart);
        EXPECT_EQ(moved->plannedEnd, c.newEnd);
        EXPECT_EQ(t.f->message(), c.message);
    }
}

TEST(MobileTimeline, CancelledMoveAndCancelRowWriteNothing) {
    Timeline t;
    const auto id = t.scheduled("Item", 600, 630);
    t.open();
    ASSERT_TRUE(t.longPress(QString::fromStdString("mobile-timeline-entry-" + id + "-r4")));
    // An empty optional stands for a time picker closed without a choice.
    t.f->script().times.push_back(std::nullopt);
    t.f->press("mobile-timeline-action-move");
    ASSERT_TRUE(t.longPress(QString::fromStdString("mobile-timeline-entry-" + id + "-r4")));
    t.f->press("mobile-timeline-action-cancel");
    EXPECT_FALSE(t.f->sheet("mobile-timeline-action-sheet"));
    EXPECT_EQ(t.row(id)->plannedStart, 600);
    EXPECT_EQ(t.row(id)->status, "pending");
}

TEST(MobileTimeline, CompleteFromTheActionSheetAndATapOpensTheDetails) {
    Timeline t;
    const auto id = t.scheduled("Item", 600, 630);
    t.open();
    const QString key = QString::fromStdString("mobile-timeline-entry-" + id + "-r4");
    ASSERT_TRUE(t.longPress(key));
    t.f->press("mobile-timeline-action-complete");
    EXPECT_EQ(t.row(id)->status, "done");
    EXPECT_EQ(t.f->message(), "Marked as Done");
    // A plain click on the same tile leads to the detail sheet, not the action sheet.
    t.f->press(key);
    ASSERT_TRUE(t.f->sheet("mobile-entry-sheet"));
    t.f->sheet("mobile-entry-sheet")->close();
    settle();
    // The context-menu key is the keyboard's long press.
    auto* tile = t.f->find<MobileSlotTile>(key);
    QTest::keyClick(tile, Qt::Key_Menu);
    settle();
    EXPECT_TRUE(t.f->sheet("mobile-timeline-action-sheet"));
}

TEST(MobileTimeline, HabitChipTitleRules) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // An empty title and one of spaces only both fall back to the habit's name, while typed text
    // wins over it. Each case starts on a new database, so one row and one check-in are the exact
    // counts to expect.
    for (const Case& c : {Case{"Morning run", "Morning run"}, Case{"", "Run"}, Case{"   ", "Run"}}) {
        Timeline t;
        const auto habit = t.f->habit("Run");
        t.open();
        ASSERT_TRUE(t.tapSlot(600)); // a future quarter: still stored done with today's check-in
        t.f->press(QString::fromStdString("mobile-timeline-create-habit-" + habit));
        EXPECT_EQ(t.f->find<QLineEdit>("mobile-timeline-create-title")->text(), "Run");
        // The note field is locked while a habit is chosen; the next test shows that deselecting
        // unlocks it.
        EXPECT_FALSE(t.f->find<QWidget>("mobile-timeline-create-detail")->isEnabled());
        t.f->type("mobile-timeline-create-title", c.typed);
        t.f->press("mobile-timeline-create-save");
        const auto rows = t.f->planOf();
        ASSERT_EQ(rows.size(), 1u) << c.typed;
        EXPECT_EQ(rows[0].title, c.stored);
        EXPECT_EQ(rows[0].status, "done");
        EXPECT_EQ(rows[0].sourceType, "habit");
        EXPECT_EQ(t.f->habits().checkinCount("2025-03-04", habit), 1);
    }
}

TEST(MobileTimeline, DeselectingTheChipKeepsTheTitle) {
    Timeline t;
    const auto habit = t.f->habit("Run");
    t.open();
    ASSERT_TRUE(t.tapSlot(600));
    const QString chip = QString::fromStdString("mobile-timeline-create-habit-" + habit);
    t.f->press(chip);
    // The second press on the chip undoes the choice. The title it filled in stays, and the entry
    // is saved as a manual one with no link to the habit.
    t.f->press(chip);
    EXPECT_EQ(t.f->find<QLineEdit>("mobile-timeline-create-title")->text(), "Run");
    EXPECT_TRUE(t.f->find<QWidget>("mobile-timeline-create-detail")->isEnabled());
    t.f->press("mobile-timeline-create-save");
    EXPECT_EQ(t.f->planOf().at(0).sourceType, "manual");
}

TEST(MobileTimeline, BlankTitleWithoutHabitIsRefusedAndAFailedWriteStaysInTheSheet) {
    Timeline t;
    t.open();
    auto* sheet = t.tapSlot(600);
    ASSERT_TRUE(sheet);
    t.f->type("mobile-timeline-create-title", "   ");
    t.f->press("mobile-timeline-create-save");
    EXPECT_EQ(textOf(sheet, "mobile-timeline-create-error"), "Title is required");
    EXPECT_TRUE(t.f->planOf().empty());
    // The trigger makes SQLite abort inserts into plan_item, while reads still work, so the test
    // can confirm that nothing was stored.
    t.f->db->executeScript("CREATE TRIGGER no_plan BEFORE INSERT ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    t.f->type("mobile-timeline-create-title", "Write");
    t.f->press("mobile-timeline-create-save");
    EXPECT_TRUE(t.f->sheet("mobile-timeline-create-sheet"));
    EXPECT_TRUE(textOf(sheet, "mobile-timeline-create-error").startsWith("Save failed: "));
    EXPECT_TRUE(textOf(sheet, "mobile-timeline-create-error").contains("disk full"));
    // Save has to be usable again after the failure, or the user could not retry with the text
    // still in the sheet.
    EXPECT_TRUE(t.f->find<QWidget>("mobile-timeline-create-save")->isEnabled());
    EXPECT_TRUE(t.f->planOf().empty());
}

namespace {

// The detail sheet of one timed item, opened by tapping its tile.
struct EntrySheet : Timeline {
    std::string id;
    QString tile;
    // Points to the sheet opened by the constructor. Once that one has closed, the tests look
    // sheets up by key again.
    QDialog* sheet = nullptr;
    EntrySheet() {
        // The item and its note are written before open(), so the grid and the sheet start out
        // from the finished row.
        id = scheduled("Draft", 600, 630);
        f->repos().planItem.setDetail(id, "old note");
        tile = QString::fromStdString("mobile-timeline-entry-" + id + "-r4");
        open();
        f->press(tile);
        sheet = f->sheet("mobile-entry-sheet");
    }
};

} // namespace

TEST(MobileEntrySheet, ShowsTheRowAndSavesTrimmedTitleAndAnEmptyNote) {
    EntrySheet e;
    ASSERT_TRUE(e.sheet);
    EXPECT_EQ(textOf(e.sheet, "mobile-entry-meta"), "2025-03-04 · Pending");
    EXPECT_EQ(e.f->find<QLineEdit>("mobile-entry-title")->text(), "Draft");
    // A title of spaces only is refused and the row keeps its old one. A note of spaces only is
    // accepted below and stored as an empty string.
    e.f->type("mobile-entry-title", "  ");
    e.f->press("mobile-entry-save");
    EXPECT_EQ(textOf(e.sheet, "mobile-entry-error"), "Title is required");
    EXPECT_EQ(e.row(e.id)->title, "Draft");
    e.f->type("mobile-entry-title", " Final ");
    e.f->type("mobile-entry-detail", "   ");
    e.f->press("mobile-entry-save");
    EXPECT_FALSE(e.f->sheet("mobile-entry-sheet"));
    EXPECT_EQ(e.row(e.id)->title, "Final");
    EXPECT_EQ(e.row(e.id)->detail, "");
    EXPECT_EQ(e.f->message(), "Saved");
    // The grid shows the new title.
    EXPECT_EQ(e.f->find<MobileSlotTile>(e.tile)->text(), "10:00–10:30 Final");
}

TEST(MobileEntrySheet, MarkDoneAgainMovesDoneAtAndCancelledClearsIt) {
    EntrySheet e;
    e.f->press("mobile-entry-mark-done");
    const auto first = e.row(e.id)->doneAt;
    ASSERT_TRUE(first);
    EXPECT_EQ(e.f->message(), "Marked as Done");
    // Moving the clock by a minute tells a fresh stamp from a kept one: marking an item done again
    // must write the new time.
    e.f->clock.advanceMillis(60'000);
    // Marking closes the sheet, so the tile is tapped again before the next action.
    e.f->press(e.tile);
    e.f->press("mobile-entry-mark-done");
    EXPECT_EQ(e.row(e.id)->doneAt, *first + 60'000);
    e.f->press(e.tile);
    // The key says dropped, but the stored status is cancelled. Leaving done must also clear
    // doneAt.
    e.f->press("mobile-entry-mark-dropped");
    EXPECT_EQ(e.row(e.id)->status, "cancelled");
    EXPECT_FALSE(e.row(e.id)->doneAt);
    EXPECT_EQ(e.f->message(), "Marked as Cancelled");
}

TEST(MobileEntrySheet, DeleteAsksFirstAndThenLeavesListAndGrid) {
    EntrySheet e;
    // The first answer declines, so the sheet and the row must both survive. Only the second,
    // accepted request deletes.
    e.f->script().confirms.push_back(false);
    e.f->press("mobile-entry-delete");
    ASSERT_EQ(e.f->script().confirmRequests.size(), 1u);
    EXPECT_EQ(e.f->script().confirmRequests[0].title, "Delete this entry?");
    EXPECT_EQ(e.f->script().confirmRequests[0].confirmKey, "mobile-entry-delete-confirm");
    EXPECT_TRUE(e.f->sheet("mobile-entry-sheet"));
    EXPECT_TRUE(e.row(e.id));
    e.f->script().confirms.push_back(true);
    e.f->press("mobile-entry-delete");
    EXPECT_FALSE(e.f->sheet("mobile-entry-sheet"));
    EXPECT_FALSE(e.row(e.id));
    EXPECT_FALSE(e.f->find<QWidget>(e.tile));
    EXPECT_EQ(e.f->message(), "Deleted");
}

TEST(MobileEntrySheet, AFailedWriteKeepsTheSheetOpenWithItsPrefix) {
    EntrySheet e;
    // Installed after the constructor has run, because setDetail() there updates the same table
    // and would be refused too.
    e.f->db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON plan_item BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    e.f->press("mobile-entry-mark-done");
    EXPECT_TRUE(e.f->sheet("mobile-entry-sheet"));
    EXPECT_TRUE(textOf(e.sheet, "mobile-entry-error").startsWith("Status update failed: "));
    // The same failure is reported twice, in the sheet and in the snack bar, and the row stays
    // pending.
    EXPECT_TRUE(e.f->message().startsWith("Status update failed: "));
    EXPECT_TRUE(e.f->find<QWidget>("mobile-entry-save")->isEnabled());
    EXPECT_EQ(e.row(e.id)->status, "pending");
}
