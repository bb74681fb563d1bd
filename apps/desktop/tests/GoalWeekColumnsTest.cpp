/*
 * Checks how the week table's column widths follow from its texts, with a fake measurer of 6 px
 * per code point so the expected numbers can be worked out by hand. shortTexts() gives the base
 * case: labels that fit the default widths 44, 56, 92 and 64, together 256 px. Another 80 px goes
 * to no column, and what is left of the table width is the room that goal and serves share. The
 * tests change a text or the width from there, then turn to the percent, priority and due labels.
 */
#include "apps/desktop/src/features/goals/GoalWeekColumns.h"

#include "tests/support/LocalZone.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <gtest/gtest.h>

using namespace zp;

namespace {

// Every unit 6 px per code point (head or meta alike), so widths follow the text.
double perCodePoint(const QString& unit, WeekCellStyle) { return 6.0 * unit.toUcs4().size(); }

WeekColumnTexts shortTexts() {
    WeekColumnTexts t;
    t.orderHeader = "Order";
    t.quadrantHeader = "Quadrant";
    t.dueHeader = "Due";
    t.doneHeader = "Done";
    t.servesHeader = "Serves";
    t.orders = {"1", "2"};
    t.quadrants = {"Do now", "Do less"};
    t.dues = {"2025-03-07", "—"};
    t.dones = {"33%", "0%"};
    return t;
}

} // namespace

TEST(GoalWeekColumnsTest, BreakUnitsSplitOnBlanksAndIdeographs) {
    // Tab, no-break, em and ideographic spaces part the units and vanish. An ideograph or a
    // full-width digit stands alone, even when it takes a surrogate pair, while an emoji stays
    // inside its word. Blank text has no units, hence the width 0 below.
    const std::vector<std::pair<QString, QStringList>> cases{
        {"Class A must-do", {"Class", "A", "must-do"}},
        {"A 类要事", {"A", "类", "要", "事"}},
        {QString::fromUtf8("a\tb\u00a0c\u2003d\u3000e"), {"a", "b", "c", "d", "e"}},
        {QString::fromUtf8("x\U00020001y"), {"x", QString::fromUtf8("\U00020001"), "y"}},
        {QString::fromUtf8("ab\U0001F600cd"), {QString::fromUtf8("ab\U0001F600cd")}},
        {QString::fromUtf8("１２"), {QString::fromUtf8("１"), QString::fromUtf8("２")}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(weekBreakUnits(text), want) << text.toStdString();
    // A surrogate pair is one character: measured as one code point, not two.
    EXPECT_EQ(weekMaxUnitWidth(QString::fromUtf8("\U00020001"), WeekCellStyle::meta, perCodePoint), 6);
    EXPECT_EQ(weekMaxUnitWidth("", WeekCellStyle::meta, perCodePoint), 0);
}

TEST(GoalWeekColumnsTest, ShortTextsSplitTheRoomThreeToTwo) {
    const WeekColumns c = resolveWeekColumns(1000, shortTexts(), perCodePoint);
    // 1000 - 256 - 80 leaves a room of 664: 3/5 of it is 398.4 and 2/5 is 265.6.
    EXPECT_EQ(c.order + c.quadrant + c.due + c.done, 256);
    ASSERT_TRUE(c.goal && c.serves);
    EXPECT_NEAR(*c.goal, 398.4, 1e-9);
    EXPECT_NEAR(*c.serves, 265.6, 1e-9);
}

TEST(GoalWeekColumnsTest, FallsBackToDefaults) {
    const WeekColumns defaults;
    EXPECT_FALSE(defaults.goal || defaults.serves);
    // 336 is 256 + 80, so it leaves no room at all. A width that is not finite gets the same
    // result, with goal and serves unset.
    for (double w : {double(INFINITY), double(NAN), 336.0, 100.0, -5.0})
        EXPECT_EQ(resolveWeekColumns(w, shortTexts(), perCodePoint), defaults) << w;
    // A wide unbreakable label eats the whole room.
    WeekColumnTexts wide = shortTexts();
    // 200 characters are 1200 px, more than the whole table.
    wide.quadrants = {QString(200, 'x')};
    EXPECT_EQ(resolveWeekColumns(1000, wide, perCodePoint), defaults);
}

TEST(GoalWeekColumnsTest, AColumnWidensToItsWidestWord) {
    WeekColumnTexts t = shortTexts();
    t.quadrants = {"Class A must-do"}; // "must-do" = 42 px < 56: keeps the default
    EXPECT_EQ(resolveWeekColumns(1000, t, perCodePoint).quadrant, 56);
    t.quadrants = {"Class A must-do-always"}; // one 14-character word: 84 + 4
    const WeekColumns c = resolveWeekColumns(1000, t, perCodePoint);
    EXPECT_EQ(c.quadrant, 88);
    EXPECT_NEAR(*c.goal + *c.serves, 1000 - 44 - 88 - 92 - 64 - 80, 1e-9);
    // Chinese labels measure one ideograph at a time.
    t.quadrants = {"A 类要事"};
    t.quadrantHeader = "象限";
    EXPECT_EQ(resolveWeekColumns(1000, t, perCodePoint).quadrant, 56);
}

TEST(GoalWeekColumnsTest, NarrowTablesGiveServesWhatTheMeasuredColumnsSpare) {
    // W = 500: base 164, target 98.4, room 164 leaves serves 65.6 before anything shrinks.
    WeekColumnTexts t = shortTexts();
    t.servesHeader = QString(20, 's'); // needs 124: 58.4 more than the room spares
    // Goal keeps its 3/5 share. What serves gains is taken from done first and then from due, and
    // neither goes below its own widest unit plus 4 px.
    const WeekColumns c = resolveWeekColumns(500, t, perCodePoint);
    // done (need 28) gives 36, due (need 64) the remaining 22.4; quadrant keeps its width.
    EXPECT_NEAR(c.done, 28, 1e-9);
    EXPECT_NEAR(c.due, 69.6, 1e-9);
    EXPECT_EQ(c.quadrant, 56);
    EXPECT_NEAR(*c.goal, 98.4, 1e-9);
    EXPECT_NEAR(*c.serves, 124, 1e-9);
}

TEST(GoalWeekColumnsTest, DonePercentRoundsHalvesUp) {
    // Halves go up: 5/8 is 62.5 and gives 63. Nothing planned gives 0 instead of a division by
    // zero.
    const std::vector<std::tuple<int, int, int>> cases{{1, 3, 33}, {1, 2, 50}, {5, 8, 63}, {0, 0, 0},
                                                       {3, 8, 38}, {1, 8, 13}, {7, 7, 100}, {2, 3, 67}};
    for (const auto& [done, planned, want] : cases)
        EXPECT_EQ(weekDonePercent(GoalExecutionStats{planned, done, false}), want) << done << "/" << planned;
}

TEST(GoalWeekColumnsTest, PriorityAndDueLabels) {
    GoalRow g;
    EXPECT_EQ(weekPriorityLabel(AppLocalizations::en(), g), "Unclassified");
    EXPECT_EQ(weekPriorityLabel(AppLocalizations::zh(), g), "未分级");
    g.priorityAbc = PriorityAbc::a;
    EXPECT_EQ(weekPriorityLabel(AppLocalizations::en(), g), "Class A must-do");
    // A quadrant wins over the A class, which is still set on the goal.
    g.quadrant = Quadrant::q2;
    EXPECT_EQ(weekPriorityLabel(AppLocalizations::en(), g), "Schedule it");
    EXPECT_EQ(weekPriorityLabel(AppLocalizations::zh(), g), "计划做");

    EXPECT_EQ(weekDueLabel(g), "—");
    // The due label is a local day, so the zone has to be in place before the label is read: 20:00
    // UTC is 04:00 the next day at UTC+8.
    zp::test::ShanghaiTime shanghai;
    // 2025-03-06 20:00 UTC is already the 7th in Shanghai.
    g.dueDate = QDateTime(QDate(2025, 3, 6), QTime(20, 0), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(weekDueLabel(g), "2025-03-07");
}
