/*
 * Exercises the panel that edits brand goals as lists of tags, one input for each of the codes
 * "values", "strengths", "value" and "proof". Text typed and confirmed with Return, or a tag
 * picked from a bubble, is merged into the brand goal of the matching facet, and the tests read
 * the store to see the result. A second fixture adds fake timers to step through the opening,
 * pinning and closing of the bubbles. Tests that need stored goals or an initial state create them
 * before open(), because the panel shows its first values from there.
 */
#include "apps/desktop/src/features/blueprint/GoalPositionPanel.h"
#include "apps/desktop/tests/GoalsTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Members are destroyed in reverse order, so the window, with the panel inside it, goes away while
// the container in f still exists.
struct PositionPanelTest : ::testing::Test {
    GoalsFixture f;
    ControlWindow window{AppLocalizations::en(), false, {1000, 700}};
    GoalPositionPanel* panel = nullptr;

    void open() {
        panel = window.add(new GoalPositionPanel(f.container, AppLocalizations::en(), window.body));
        window.show();
        settle();
    }
    // Replaces the whole text of the input before pressing Return, so tags already shown there are
    // not part of what is submitted.
    void enter(const char* code, const QString& text) {
        auto* input = panel->input(QLatin1String(code));
        input->setPlainText(text);
        QTest::keyClick(input, Qt::Key_Return);
        settle();
    }
    std::vector<GoalRow> brand() { return f.store().listGoals({.kind = GoalKind::brand}); }
    std::string titleOf(GoalFacet facet) {
        for (const auto& g : brand())
            if (g.facet == facet) return g.title;
        return "<none>";
    }
    // An absent label and an empty one look the same here: both give an empty string.
    QString saved() {
        auto* l = panel->findChild<ShellLabel*>(QStringLiteral("goal-position-saved"));
        return l ? l->text() : QString();
    }
};

} // namespace

TEST_F(PositionPanelTest, EnterMergesStoredAndTypedTags) {
    f.goal(GoalKind::brand, "A、B", {.facet = GoalFacet::identity});
    open();
    EXPECT_EQ(panel->input("values")->toPlainText(), QString::fromUtf8("A、B"));
    // Commas and line breaks both separate tags and blanks around them are dropped. The typed B,
    // C, D join the stored A, B, and the repeated B is kept once in its old place.
    enter("values", QStringLiteral("B, C\nD"));
    EXPECT_EQ(brand()[0].title, "A、B、C、D");
    EXPECT_EQ(panel->input("values")->toPlainText(), QString());
    EXPECT_EQ(saved(), QStringLiteral("Saved"));

    // The full-width comma separates too, and a tag repeated within the typed text is stored once.
    // No strength goal existed, so this adds a second brand row.
    enter("strengths", QString::fromUtf8("A，A"));
    ASSERT_EQ(brand().size(), 2u);
    EXPECT_EQ(titleOf(GoalFacet::strength), "A");

    const auto before = f.writes();
    // Separators alone hold no tag: the input is cleared but nothing is written.
    enter("value", QString::fromUtf8(" 、 ,\n"));
    EXPECT_EQ(f.writes(), before);
    EXPECT_EQ(panel->input("value")->toPlainText(), QString());
}

TEST_F(PositionPanelTest, PickingTagsCreatesThenUpdatesTheBrandGoal) {
    open();
    panel->pickTag("values", QStringLiteral("Hedonism"));
    ASSERT_EQ(brand().size(), 1u);
    EXPECT_EQ(brand()[0].facet, GoalFacet::identity);
    EXPECT_EQ(brand()[0].title, "Hedonism");
    panel->pickTag("values", QStringLiteral("Power"));
    // Picking the same tag again neither repeats it nor takes it away.
    panel->pickTag("values", QStringLiteral("Power"));
    ASSERT_EQ(brand().size(), 1u);
    EXPECT_EQ(brand()[0].title, "Hedonism、Power");
    // A pick leaves the joined tags in the input, whereas Return empties it.
    EXPECT_EQ(panel->input("values")->toPlainText(), QString::fromUtf8("Hedonism、Power"));
    EXPECT_TRUE(panel->hasTag("values", QStringLiteral("Power")));
}

TEST_F(PositionPanelTest, SmallestIdWinsAndOtherFacetsAreNotShown) {
    const auto a = f.goal(GoalKind::brand, "first", {.facet = GoalFacet::strength});
    const auto b = f.goal(GoalKind::brand, "second", {.facet = GoalFacet::strength});
    f.goal(GoalKind::brand, "word", {.facet = GoalFacet::word});
    f.goal(GoalKind::brand, "none");
    // The ids are made by the store, so the test can't know which row has the smaller one; it
    // sorts them and expects that row to be used.
    const std::string& small = std::min(a, b);
    const std::string& large = std::max(a, b);
    const std::string largeTitle = f.row(large).title;
    open();
    EXPECT_EQ(panel->input("strengths")->toPlainText().toStdString(), f.row(small).title);
    for (const char* code : {"values", "value", "proof"}) EXPECT_EQ(panel->input(code)->toPlainText(), QString());
    enter("strengths", QStringLiteral("Zest"));
    // Saving appends to the row with the smaller id, so its title ends in the four letters just
    // typed.
    EXPECT_EQ(f.row(small).title.substr(f.row(small).title.size() - 4), "Zest");
    EXPECT_EQ(f.row(large).title, largeTitle);
}

TEST_F(PositionPanelTest, FailedSaveShowsTheLineAndKeepsTheText) {
    open();
    // Failure starts after the panel is open, so that loading is unaffected and just the save
    // fails.
    f.failGoalWrites();
    enter("proof", QStringLiteral("Cases"));
    auto* error = panel->findChild<ShellLabel*>(QStringLiteral("goal-position-error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("Save failed"));
    EXPECT_EQ(panel->input("proof")->toPlainText(), QStringLiteral("Cases"));
}

TEST_F(PositionPanelTest, ItemsStandInColumnsFrom720) {
    open();
    // 720 and 719 sit on either side of the layout switch: at 720 the first and last inputs share
    // a top edge, one pixel less and they stack.
    for (int width : {720, 719}) {
        panel->setFixedWidth(width);
        settle();
        const int first = panel->input("values")->mapTo(panel, QPoint()).y();
        const int last = panel->input("proof")->mapTo(panel, QPoint()).y();
        EXPECT_EQ(first == last, width >= 720) << width;
    }
}

namespace {

// Adds fake timers to the panel fixture, so delays pass when a test fires them and no test waits
// in real time. They are in place before open() creates the panel.
struct PositionBubbleTest : PositionPanelTest {
    FakeUiTimers timers;
    void hover(QWidget* w, QEvent::Type type) {
        QEvent e(type);
        // Qt casts an Enter event to QEnterEvent in the widget's handler, so a plain QEvent of
        // that type would not do.
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(w, &enter);
        } else {
            QCoreApplication::sendEvent(w, &e);
        }
        settle();
    }
    // Fires just the timers armed for exactly this interval. If none is armed nothing happens,
    // which is how the tests show that a delay was cancelled.
    void fireArmed(std::chrono::milliseconds interval) {
        for (auto* t : timers.armed())
            if (t->armed == interval) t->fire();
        settle();
    }
};

} // namespace

TEST_F(PositionBubbleTest, HoveredBubbleHidesAfterThreeSecondsPinnedOneWaitsForEscape) {
    open();
    // The window's first field took the focus, which opens its bubble pinned.
    EXPECT_TRUE(panel->tagsPinned());
    // Focus is dropped and the pinned bubble closed first, so that the next one opens by hovering
    // alone and is not pinned.
    panel->input("values")->clearFocus();
    panel->closeTags();
    hover(panel->input("value"), QEvent::Enter);
    EXPECT_FALSE(panel->tagsBubble());

    hover(panel->input("values"), QEvent::Enter);
    ASSERT_TRUE(panel->tagsBubble());
    EXPECT_TRUE(panel->tagsBubble()->findChild<QWidget*>(QStringLiteral("goal-position-tag-values-2")));
    EXPECT_FALSE(panel->tagsPinned());
    hover(panel->input("values"), QEvent::Leave);
    hover(panel->tagsBubble(), QEvent::Enter); // back onto the bubble in time
    // Entering the bubble cancelled the three-second delay, so there is nothing left to fire and
    // the bubble stays.
    fireArmed(std::chrono::seconds(3));
    ASSERT_TRUE(panel->tagsBubble());
    hover(panel->tagsBubble(), QEvent::Leave);
    fireArmed(std::chrono::seconds(3));
    EXPECT_FALSE(panel->tagsBubble());
    // The panel hooks the application while a bubble is open; the hook has to go with the bubble.
    EXPECT_FALSE(panel->appHooked());

    panel->openTags("strengths", true);
    hover(panel->input("strengths"), QEvent::Leave);
    // For a pinned bubble, leaving the input does not start the delay at all.
    EXPECT_TRUE(timers.armed().empty());
    // The key is sent to the input, not to the bubble, and must still close it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(panel->input("strengths"), &escape));
    settle();
    EXPECT_FALSE(panel->tagsBubble());
    EXPECT_FALSE(panel->appHooked());
}

TEST_F(PositionBubbleTest, PickedChipSavesAndOutsideClickCloses) {
    open();
    panel->openTags("values", true);
    auto* chip = panel->tagsBubble()->findChild<QAbstractButton*>(QStringLiteral("goal-position-tag-values-2"));
    ASSERT_TRUE(chip);
    chip->click();
    settle();
    EXPECT_EQ(brand().at(0).title, "Hedonism");
    // A pick keeps the bubble open so that more tags can follow.
    ASSERT_TRUE(panel->tagsBubble());
    QTest::mousePress(panel->findChild<QWidget*>(QStringLiteral("goal-position-heading")), Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel->tagsBubble());
}

TEST_F(PositionBubbleTest, HintClosesAfter220MsUnlessThePointerEntersIt) {
    open();
    auto* label = panel->findChild<QWidget*>(QStringLiteral("goal-position-label-proof"));
    hover(label, QEvent::Enter);
    ASSERT_TRUE(panel->hintBubble());
    hover(label, QEvent::Leave);
    // The pointer may cross from the label to the hint within the delay; entering the hint cancels
    // the close, and leaving it starts the delay again.
    hover(panel->hintBubble(), QEvent::Enter);
    fireArmed(std::chrono::milliseconds(220));
    ASSERT_TRUE(panel->hintBubble());
    hover(panel->hintBubble(), QEvent::Leave);
    fireArmed(std::chrono::milliseconds(220));
    EXPECT_FALSE(panel->hintBubble());
}

TEST_F(PositionBubbleTest, APressOutsideClosesATapOnTheInputOpensPinned) {
    open();
    // Text edits receive their mouse events on the viewport, so that is where the clicks must be
    // sent.
    QWidget* values = panel->input("values")->viewport();
    // The press lies outside the open bubble and closes it; the tap that ends on the input
    // opens it again, pinned.
    panel->openTags("values", true);
    // Press and release are sent apart because each has its own effect: the bubble must be gone
    // between them.
    QTest::mousePress(values, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_FALSE(panel->tagsBubble());
    QTest::mouseRelease(values, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_TRUE(panel->tagsBubble());
    EXPECT_TRUE(panel->tagsPinned());

    // A press on the bubble itself keeps it.
    QTest::mousePress(panel->tagsBubble(), Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    ASSERT_TRUE(panel->tagsBubble());
    QTest::mouseRelease(panel->tagsBubble(), Qt::LeftButton, {}, QPoint(3, 3));

    // "Unique value" has no tag library: a tap there closes the open bubble and opens none.
    QWidget* value = panel->input("value")->viewport();
    QTest::mouseClick(value, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_FALSE(panel->tagsBubble());
    EXPECT_FALSE(panel->appHooked());
    // Closing the bubble does not swallow the tap, so the input still takes the focus.
    EXPECT_TRUE(panel->input("value")->hasFocus());
}

TEST_F(PositionBubbleTest, PanelFollowsALanguageChange) {
    open();
    panel->input("proof")->setPlainText(QStringLiteral("typed"));
    // The failed save puts an error line on the panel before the language changes, so the test can
    // see that a message already showing is translated too.
    f.failGoalWrites();
    panel->submit("proof");
    panel->openTags("values", true);
    window.scope->setLocalizations(AppLocalizations::zh());
    settle();
    EXPECT_EQ(panel->findChild<ShellLabel*>(QStringLiteral("goal-position-heading"))->text(), QStringLiteral("个人定位"));
    EXPECT_EQ(panel->findChild<ShellLabel*>(QStringLiteral("goal-position-label-values"))->text(),
              QStringLiteral("我的价值观"));
    EXPECT_EQ(panel->findChild<ShellLabel*>(QStringLiteral("goal-position-error"))->text(), QStringLiteral("保存失败"));
    // Unsaved text must survive the change, and so must the open bubble and its pinned state.
    EXPECT_EQ(panel->input("proof")->toPlainText(), QStringLiteral("typed"));
    ASSERT_TRUE(panel->tagsBubble());
    EXPECT_TRUE(panel->tagsPinned());
    // The chip's object name does not depend on the language, so the same name finds it and its
    // text shows the translation.
    auto* chip = panel->tagsBubble()->findChild<QAbstractButton*>(QStringLiteral("goal-position-tag-values-2"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("享乐"));
}

TEST_F(PositionPanelTest, BoxAndRulesAreDrawnBetweenTheItems) {
    open();
    const ThemeTokens& t = ThemeTokens::of(panel);
    for (int width : {800, 600}) {
        panel->setFixedWidth(width);
        settle();
        const QImage image = panel->grab().toImage();
        const QWidget* strengths = panel->input("strengths")->parentWidget();
        const QRect box = strengths->geometry();
        const QPoint rule = width >= 720 ? QPoint(box.left() - 13, box.center().y())
                                         : QPoint(box.center().x(), box.top() - 11);
        EXPECT_EQ(image.pixelColor(rule), t.lineSoft) << width;
        EXPECT_EQ(image.pixelColor(0, image.height() / 2), t.line) << width;
        // Content does not sit on the rule.
        EXPECT_GE(width >= 720 ? box.left() - rule.x() : box.top() - rule.y(), 11) << width;
    }
}
