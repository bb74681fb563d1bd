/*
 * Drives a row list and a chip list with synthetic mouse and key events and checks hit testing,
 * hover, the keyboard's current row and the accessibility tree. Each test builds its own Lists,
 * which puts both widgets in one shown window. Callbacks report back into that struct: a clicked
 * chip adds its id to picked, a row's button raises pressed. Positions come from the widgets' own
 * rectangles, so the tests survive a change of fonts or spacing.
 */
#include "apps/desktop/src/features/habits/HabitChartSwitcher.h"
#include "apps/desktop/src/features/learning/LearningRowList.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace zp::test {
namespace {

// The shared base through two real lists of different shapes: stacked rows with buttons, and
// chips that wrap.
struct Lists {
    ControlWindow window{AppLocalizations::en()};
    LearningRowList* rows;
    HabitChartSwitcher* chips;
    std::vector<std::string> picked;
    int pressed = 0;

    Lists() {
        rows = window.add(new LearningRowList(true, 13, QFont::Normal, window.body));
        std::vector<LearningRowList::Row> made;
        for (int i = 0; i < 3; ++i) {
            LearningRowList::Row row;
            row.key = QStringLiteral("row-%1").arg(i);
            row.title = QStringLiteral("Material %1").arg(i);
            // The callback captures this, as the chip callback below does, so a Lists must stay
            // where it was built: a copy's widgets would still report to the first one.
            row.buttons.push_back({QStringLiteral("study-%1").arg(i), QStringLiteral("Study"), false, true,
                                   [this] { ++pressed; }});
            made.push_back(std::move(row));
        }
        rows->setRows(std::move(made));
        chips = window.add(new HabitChartSwitcher([this](const std::string& id) { picked.push_back(id); }, window.body));
        chips->setChips({{"a", "Read"}, {"b", "Walk"}, {"c", "Stretch"}});
        window.show();
    }
};

TEST(PaintedRowList, RowsAndPartsUnderThePointerAndTheHoveredOne) {
    Lists f;
    struct Case {
        QPoint at;
        PaintedHit hit;
    };
    const QRect second = f.rows->paintedRowRect(1);
    const QRect button = f.rows->rectOf("study-2");
    // A hit is a row and a part: part 0 is the row itself and part 1 its first button, so the
    // centre of study-2 gives {2, 1}. A default hit means no row.
    const Case cases[] = {
        {second.topLeft() + QPoint(2, 2), {1, 0}},
        {button.center(), {2, 1}},
        // The gap under the last row belongs to none.
        {QPoint(2, f.rows->paintedRowRect(2).bottom() + 3), {}},
    };
    const PaintedRowList* rows = f.rows;
    for (const Case& c : cases) {
        EXPECT_EQ(rows->hitAt(c.at), c.hit) << c.at.x() << "," << c.at.y();
        QTest::mouseMove(f.rows, c.at);
        EXPECT_EQ(f.rows->hovered(), c.hit) << c.at.x() << "," << c.at.y();
    }
    // The last case left the pointer in the gap, so it goes back onto a button first; otherwise
    // the Leave event would have no hover to clear.
    QTest::mouseMove(f.rows, button.center());
    EXPECT_EQ(f.rows->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.rows, &leave);
    EXPECT_FALSE(f.rows->hovered().valid());

    // Chips of one line share their top: the one under the pointer is found among them.
    const QRect walk = f.chips->chipRect("b");
    EXPECT_EQ(f.chips->hitAt(walk.center()), (PaintedHit{1, 0}));
    EXPECT_EQ(f.chips->rowAt(QPoint(walk.right() + 3, walk.center().y())), -1) << "the gap between chips";
    // The callback gets the chip's id, "b", not its label "Walk".
    QTest::mouseClick(f.chips, Qt::LeftButton, {}, walk.center());
    EXPECT_EQ(f.picked, std::vector<std::string>{"b"});
}

TEST(PaintedRowList, EveryListsRowsAreAccessibleItemsThatFollowTheKeyboard) {
    Lists f;
    for (PaintedRowList* list : std::initializer_list<PaintedRowList*>{f.rows, f.chips}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::List);
        ASSERT_EQ(a->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a->child(i)->role(), QAccessible::ListItem);
            EXPECT_EQ(a->child(i)->text(QAccessible::Name), list->paintedRowName(i));
            // Looks the child up by pointer, so child(i) must hand out the same interface on each
            // call; the focusChild check below relies on this too.
            EXPECT_EQ(a->indexOfChild(a->child(i)), i);
        }
        list->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(list->currentRow(), 0) << list->metaObject()->className();
        EXPECT_TRUE(a->child(0)->state().focused);
        // Chips run along a line, so Right moves to the next one; stacked rows use Down.
        QTest::keyClick(list, list == f.chips ? Qt::Key_Right : Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_FALSE(a->child(0)->state().selected);
        EXPECT_TRUE(a->child(1)->state().selected);
        EXPECT_TRUE(a->child(1)->state().focused);
        EXPECT_EQ(a->focusChild(), a->child(1));
    }
    EXPECT_EQ(f.rows->paintedRowName(1), "Material 1");
    // The loop moved this list to row 1 before going on to the chips. All three buttons share one
    // counter, so 1 means that exactly one of them ran.
    QTest::keyClick(f.rows, Qt::Key_Return);
    EXPECT_EQ(f.pressed, 1);
}

} // namespace
} // namespace zp::test
