/*
 * Drives PriorityHoverBubble with synthetic enter, leave, click and key events in a fake window,
 * and checks when its bubble opens, where it stands, who holds the focus and which quadrant is
 * reported. Hiding after a leave hangs on a timer from FakeUiTimers, which the tests look up and
 * fire by hand, so no test waits in real time. Keyboard tests have to let one frame pass after
 * opening, because the bubble takes the focus only then. Chips and labels inside the bubble are
 * found by object name, so those names are part of what is tested.
 */
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;
using namespace std::chrono_literals;

namespace {

// One window holding a text field and a row with the badge. The widgets belong to the window's
// tree, so the raw pointers are not deleted here. Members are destroyed in reverse order: timers
// comes first and therefore outlives the window and the badge in it.
struct BubbleFixture {
    FakeUiTimers timers;
    ControlWindow w;
    QLineEdit* field;
    PriorityHoverBubble* badge;
    std::vector<Quadrant> reports;

    explicit BubbleFixture(bool editable = true, int badgeX = 40, const AppLocalizations& l10n = AppLocalizations::zh())
        : w(l10n, false, {900, 600}) {
        field = w.add(new QLineEdit("some text"));
        auto* row = w.add(new QWidget);
        row->setFixedHeight(40);
        // Without an editable fixture the callback is an empty function, and that alone makes the
        // chips read-only. An editable one only records what is reported: it never calls
        // setQuadrant, so the badge keeps q2 until a test changes it.
        badge = new PriorityHoverBubble(Quadrant::q2, "写周报",
                                        editable ? PriorityHoverBubble::Changed([this](Quadrant q) { reports.push_back(q); })
                                                 : PriorityHoverBubble::Changed(),
                                        10, {}, row);
        badge->move(badgeX, 15);
        w.show();
    }
    // The event goes straight to the target, without moving a real pointer. Entering the bubble
    // therefore sends no leave to the badge by itself; a test has to send both, in the order a
    // pointer would cause them.
    void enter(QWidget* target) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(target, &e);
    }
    void leave(QWidget* target) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(target, &e);
    }
    // Gives the first armed timer, or null when none is armed. Tests use the null to see that a
    // pending close was cancelled.
    FakeUiTimer* hideTimer() {
        auto armed = timers.armed();
        return armed.empty() ? nullptr : armed[0];
    }
    QWidget* card() const { return badge->bubble()->findChild<QWidget*>("priority-hover-bubble"); }
};

} // namespace

TEST(PriorityBubbleTest, BadgeToBubbleWithinTheDelayStaysOpenLeavingBothCloses) {
    BubbleFixture f;
    f.enter(f.badge);
    ASSERT_TRUE(f.badge->isOpen());
    EXPECT_TRUE(f.badge->bubble()->isVisible());
    EXPECT_EQ(f.badge->bubble()->parentWidget(), &f.w.window);
    f.leave(f.badge);
    // The close is only pending here. Entering the bubble within the delay has to disarm the
    // timer, and leaving the bubble arms it again, so both widgets share one way of closing.
    ASSERT_TRUE(f.hideTimer());
    EXPECT_EQ(*f.hideTimer()->armed, 200ms);
    f.enter(f.badge->bubble());
    EXPECT_FALSE(f.hideTimer());
    f.leave(f.badge->bubble());
    ASSERT_TRUE(f.hideTimer());
    f.hideTimer()->fire();
    EXPECT_FALSE(f.badge->isOpen());
    EXPECT_FALSE(f.badge->bubble()->isVisible());
    // A click opens it again, a second one closes it.
    QTest::mouseClick(f.badge, Qt::LeftButton);
    EXPECT_TRUE(f.badge->isOpen());
    QTest::mouseClick(f.badge, Qt::LeftButton);
    EXPECT_FALSE(f.badge->isOpen());
}

TEST(PriorityBubbleTest, EscapeClosesAndTheFieldGetsTheFocusBackUnselected) {
    BubbleFixture f;
    f.field->setFocus();
    f.field->deselect();
    // Position 4 is right after "some". A QLineEdit selects its whole text when the focus arrives
    // by Tab, so an unchanged cursor and no selection show that the focus came back without
    // disturbing the user's place.
    f.field->setCursorPosition(4);
    f.enter(f.badge);
    EXPECT_TRUE(f.field->hasFocus());
    settle(); // the frame that shows the bubble
    ASSERT_TRUE(f.badge->bubble()->hasFocus());
    // Other keys go on to the page that holds the badge.
    struct KeyCounter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // keyClick sends a press and a release, and only the press is counted, so one
            // forwarded key gives 1. Returning false lets the event go on to the row.
            keys += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    f.badge->parentWidget()->installEventFilter(&counter);
    QTest::keyClick(f.badge->bubble(), Qt::Key_A);
    EXPECT_TRUE(f.badge->isOpen());
    EXPECT_EQ(counter.keys, 1);
    QTest::keyClick(f.badge->bubble(), Qt::Key_Escape);
    EXPECT_FALSE(f.badge->isOpen());
    EXPECT_TRUE(f.field->hasFocus());
    EXPECT_FALSE(f.field->hasSelectedText());
    EXPECT_EQ(f.field->cursorPosition(), 4);
}

TEST(PriorityBubbleTest, EscapeFromAChipAndAGoneFieldLeavesNoFocus) {
    BubbleFixture f;
    auto* gone = new QLineEdit(f.w.body);
    gone->show();
    gone->setFocus();
    f.enter(f.badge);
    settle();
    auto* chip = f.badge->bubble()->findChild<QWidget*>("priority-urgent-off");
    ASSERT_TRUE(chip);
    chip->setFocus();
    EXPECT_TRUE(chip->findChild<QWidget*>("focus-ring-border-priority-bubble"));
    // The field that had the focus before the bubble opened dies while the bubble is still open,
    // so closing must cope with having nothing to give the focus back to.
    delete gone;
    QTest::keyClick(chip, Qt::Key_Escape);
    EXPECT_FALSE(f.badge->isOpen());
    // With no focus widget at all, isAncestorOf gets null and answers false. The check only
    // demands that no part of the closed bubble keeps the focus.
    EXPECT_FALSE(f.badge->bubble()->isAncestorOf(QApplication::focusWidget()));
}

TEST(PriorityBubbleTest, OpensLeftWhenTheCardWouldNotFit) {
    // 7 (pointer) + 344 (card) + 12 = 363 pixels to the right of the badge.
    EXPECT_FALSE(PriorityHoverBubble::shouldFlipLeft(537, 900));
    // At 537 the room is 900 - 537 = 363, exactly enough; at 538 it is 362, one pixel short, so
    // the card flips.
    EXPECT_TRUE(PriorityHoverBubble::shouldFlipLeft(538, 900));
    BubbleFixture right(true, 100);
    right.enter(right.badge);
    EXPECT_FALSE(right.badge->opensLeft());
    const QRect badge(right.badge->mapTo(&right.w.window, QPoint(0, 0)), right.badge->size());
    // QRect::right() is the last pixel inside, hence the + 1 before the 8 pixel gap. The bubble
    // starts 10 pixels above the badge's top.
    EXPECT_EQ(right.badge->bubble()->pos(), QPoint(badge.right() + 1 + 8, badge.top() - 10));
    BubbleFixture left(true, 900 - 300);
    left.enter(left.badge);
    EXPECT_TRUE(left.badge->opensLeft());
    const QRect lb(left.badge->mapTo(&left.w.window, QPoint(0, 0)), left.badge->size());
    // The bubble is 351 wide, 7 for the pointer and 344 for the card, so x + 351 is its right
    // edge, which has to end 8 pixels before the badge.
    EXPECT_EQ(left.badge->bubble()->pos().x() + 351, lb.left() - 8);
}

TEST(PriorityBubbleTest, ChipsRegradeTheSelectedOneReportsTheSameQuadrant) {
    struct Case {
        const char* chip;
        Quadrant reported;
    };
    // Q2: important, not urgent.
    const Case cases[] = {
        {"priority-urgent-on", Quadrant::q1},
        {"priority-urgent-off", Quadrant::q2},
        {"priority-important-off", Quadrant::q4},
        {"priority-important-on", Quadrant::q2},
    };
    BubbleFixture f;
    f.enter(f.badge);
    // Each click is judged from q2, because the fixture stores nothing back: urgent-on gives q1,
    // and the following urgent-off gives q2 again. Clicking a chip that is already selected still
    // reports, so four clicks make four reports.
    for (const Case& c : cases) {
        auto* chip = f.badge->bubble()->findChild<QWidget*>(c.chip);
        ASSERT_TRUE(chip) << c.chip;
        QTest::mouseClick(chip, Qt::LeftButton);
        ASSERT_FALSE(f.reports.empty());
        EXPECT_EQ(f.reports.back(), c.reported) << c.chip;
    }
    EXPECT_EQ(f.reports.size(), 4u);
    EXPECT_TRUE(f.badge->isOpen());
    // The caller stores the new quadrant and the bubble shows it; losing it closes.
    f.badge->setQuadrant(Quadrant::q1);
    EXPECT_EQ(f.card()->findChild<QLabel*>("priority-bubble-tag")->text(), "Q1");
    EXPECT_EQ(f.card()->findChild<QLabel*>("priority-bubble-style-title")->text(), "重要且紧急");
    f.badge->setQuadrant(std::nullopt);
    EXPECT_FALSE(f.badge->isOpen());
    EXPECT_EQ(f.badge->size(), QSize(0, 0));
}

TEST(PriorityBubbleTest, ReadOnlyChipsTakeNoFocusOrClicks) {
    for (const AppLocalizations* l10n : {&AppLocalizations::zh(), &AppLocalizations::en()}) {
        BubbleFixture f(false, 40, *l10n);
        f.enter(f.badge);
        auto* chip = f.badge->bubble()->findChild<QWidget*>("priority-urgent-on");
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_TRUE(f.reports.empty());
        EXPECT_FALSE(f.badge->bubble()->findChild<QWidget*>("focus-ring-border-priority-bubble"));
        const QString footer = f.card()->findChild<QLabel*>("priority-bubble-footer-hint")->text();
        EXPECT_EQ(footer, l10n->isEnglish() ? "Tap a mark to toggle · grading is read-only" : "点标记开关 · 分级写入未开放");
        // The quadrant's own words stay Chinese; the spoken label starts with them.
        EXPECT_EQ(f.card()->findChild<QLabel*>("priority-bubble-action")->text(), "计划做");
        EXPECT_EQ(f.badge->accessibleName(),
                  l10n->isEnglish() ? "重要不紧急, urgent: no, important: yes" : "重要不紧急，紧急：否，重要：是");
    }
}

TEST(PriorityBubbleTest, DisposedBadgeTakesItsBubbleAndTimerWithIt) {
    BubbleFixture f;
    f.enter(f.badge);
    f.leave(f.badge);
    // QPointer turns null when its widget is destroyed. The bubble's parent is the window and not
    // the badge, so deleting the badge has to remove the bubble explicitly, along with the pending
    // close.
    QPointer<QWidget> bubble = f.badge->bubble();
    delete f.badge;
    EXPECT_FALSE(bubble);
    EXPECT_TRUE(f.timers.armed().empty());
}
