// The hover card of the grid's tiles: placement, pointer threshold, hide delay and focus.
#include "apps/desktop/src/features/today/SlotHoverCard.h"
#include "apps/desktop/tests/DayGridTestSupport.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

// The rows show how a spot is found: x is the pointer plus 12, and y is the larger of the pointer
// plus 14 and the tile's bottom plus 8. The first row gives 100 + 12 = 112 and max(110 + 14, 108 +
// 8) = 124. In the second the pointer is at 95, so 109 loses to 116 and the card stays clear of
// the tile.
TEST(SlotHoverCardPlacement, FlipsAtTheEdgesAndNeverCoversTheTile) {
    struct Case {
        const char* name;
        QRectF tile;
        QPointF pointer;
        // Empty stands for a card not measured yet; the near-bottom row then reckons with a height
        // of 120.
        std::optional<double> height;
        QSizeF screen;
        QPointF topLeft;
        bool right, bottom;
    };
    // When flipped left the card ends 12 before the pointer: 900 - 12 - 260 = 628, with 260 as its
    // width. On the 400 wide screen neither side fits, so x becomes 400 - 260 = 140 without a
    // right anchor. When flipped up it ends 8 above the tile, at 532; in the last row 290 - 8 -
    // 500 is negative, so y is held at 0.
    const std::vector<Case> cases = {
        {"room on the right", {80, 90, 100, 18}, {100, 110}, {}, {1000, 800}, {112, 124}, false, false},
        {"below the tile rather than over it", {80, 90, 100, 18}, {100, 95}, {}, {1000, 800}, {112, 116}, false, false},
        {"near the right edge", {800, 90, 150, 18}, {900, 110}, {}, {1000, 800}, {628, 124}, true, false},
        {"too narrow on both sides", {100, 90, 150, 18}, {200, 110}, {}, {400, 800}, {140, 124}, false, false},
        {"near the bottom", {80, 540, 100, 18}, {100, 550}, {}, {1000, 600}, {112, 532 - 120}, false, true},
        {"taller than above and below", {80, 290, 100, 18}, {100, 300}, 500.0, {1000, 600}, {112, 0}, false, true},
    };
    for (const auto& c : cases) {
        const HoverCardPlacement at = placeHoverCard(c.tile, c.pointer, c.height, c.screen);
        EXPECT_EQ(at.topLeft, c.topLeft) << c.name;
        EXPECT_EQ(at.rightAnchor, c.right) << c.name;
        EXPECT_EQ(at.bottomAnchor, c.bottom) << c.name;
    }
    // Without a pointer the tile's centre stands in.
    EXPECT_EQ(placeHoverCard(QRectF(0, 0, 100, 20), std::nullopt, std::nullopt, {1000, 800}).topLeft,
              QPointF(62, 28));
}

namespace {

struct CardFixture : GridFixture {
    std::string id;
    DayGridTile* head = nullptr;
    SlotHoverCard* card = nullptr;
    QLineEdit* field = nullptr;

    explicit CardFixture(bool minimal = false) : GridFixture(AppLocalizations::en()) {
        id = add(600, 660, "Deep work");
        repos().planItem.setDetail(id, "Chapter 4");
        repos().planItem.setResultNote(id, "Half done");
        field = window->add(new QLineEdit(window->body));
        // The tile can be looked up only after show() has built the grid, and the id it is named
        // by comes from add(), so this order matters.
        show(day, minimal);
        head = tile("day-grid-entry-" + id);
        card = head->hoverCard();
    }
    QPoint cardPos() { return card->card()->pos(); }
    // Finds the timer by its delay among the armed ones. Null therefore means that no hide is
    // pending, which the tests rely on.
    FakeUiTimer* hideTimer() {
        for (FakeUiTimer* t : timers.armed())
            if (t->armed == SlotHoverCard::hideDelay) return t;
        return nullptr;
    }
    QLabel* line(const char* key) { return card->card()->findChild<QLabel*>(key); }
};

} // namespace

TEST(SlotHoverCard, ShowsTheSlotsLinesAndMovesOnlyPastTwoPixels) {
    CardFixture f;
    f.card->handleEnter(QPointF(100, 100));
    settle();
    ASSERT_TRUE(f.card->isOpen());
    EXPECT_EQ(f.line("slot-hover-card-time")->text(), "10:00–11:00");
    EXPECT_EQ(f.line("slot-hover-card-title")->text(), "Deep work");
    EXPECT_EQ(f.line("slot-hover-card-detail")->text(), "Details: Chapter 4");
    EXPECT_EQ(f.line("slot-hover-card-note")->text(), "Progress: Half done");
    EXPECT_EQ(f.line("slot-hover-card-state")->text(), "Status: Plan");
    EXPECT_EQ(f.line("slot-hover-card-level")->text(), "Level: Unclassified");
    EXPECT_FALSE(f.line("slot-hover-card-progress")->isVisible());

    const QPoint at = f.cardPos();
    // A move of exactly 2 is ignored and does not become the new reference. The next one is still
    // measured from x = 100, so 103 counts as 3 and the card shifts by the whole 3, not by 1.
    f.card->handleHover(QPointF(102, 100));
    EXPECT_EQ(f.cardPos(), at);
    f.card->handleHover(QPointF(103, 100));
    EXPECT_EQ(f.cardPos(), at + QPoint(3, 0));
}

TEST(SlotHoverCard, CrossingToTheCardKeepsItAndEscapeGivesTheFocusBack) {
    CardFixture f;
    // The field must hold the focus before the card opens, since Escape is expected to hand it
    // back to the previous owner.
    f.field->setFocus();
    settle();
    f.card->handleEnter(QPointF(100, 100));
    f.card->handleExit();
    ASSERT_NE(f.hideTimer(), nullptr);
    // Sent by hand, as no real pointer moves onto the card here.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(f.card->card(), &enter);
    EXPECT_EQ(f.hideTimer(), nullptr) << "entering the card within 200 ms keeps it";
    EXPECT_TRUE(f.card->isOpen());
    EXPECT_TRUE(f.card->card()->hasFocus());
    QTest::keyClick(f.card->card(), Qt::Key_Escape);
    EXPECT_FALSE(f.card->isOpen());
    EXPECT_TRUE(f.field->hasFocus());

    // Leaving both for 200 ms closes it.
    f.card->handleEnter(QPointF(100, 100));
    f.card->handleExit();
    f.hideTimer()->fire();
    EXPECT_FALSE(f.card->isOpen());
}

TEST(SlotHoverCard, MinimalModeShowsNeitherDetailNorNote) {
    CardFixture f(true);
    f.card->handleEnter(QPointF(100, 100));
    settle();
    EXPECT_FALSE(f.line("slot-hover-card-detail")->isVisible());
    EXPECT_FALSE(f.line("slot-hover-card-note")->isVisible());
    EXPECT_TRUE(f.line("slot-hover-card-state")->isVisible());
}

TEST(SlotHoverCard, SmallHeightChangesDoNotPlaceTheCardAgain) {
    CardFixture f;
    f.card->handleEnter(QPointF(100, 100));
    settle();
    ASSERT_TRUE(f.card->cardHeight().has_value()) << "measured after the first frame";
    const double h = *f.card->cardHeight();
    // A change of 0.3 is refused and one of 1 is accepted and stored; the exact limit between them
    // is not pinned down here.
    EXPECT_FALSE(f.card->measureCardHeight(h + 0.3));
    EXPECT_TRUE(f.card->measureCardHeight(h + 1));
    EXPECT_DOUBLE_EQ(*f.card->cardHeight(), h + 1);
}
