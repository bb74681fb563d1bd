// Resizing an entry's start or end on the grid: previews, limits, rectangles and the write.
#include "apps/desktop/src/features/today/DayGridPainters.h"
#include "apps/desktop/tests/DayGridTestSupport.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

using Range = std::pair<std::int64_t, std::int64_t>;
// The y of an hour's row in a grid whose window starts at 06:00 with 44 px rows: rowTop(9) is 132.
// Tiles sit 2 px lower, hence the + 2 in the tests.
constexpr double rowTop(int hour) { return (hour - 6) * 44.0; }

} // namespace

// The second argument is the width of one 15-minute column, so 10 px of 40 are 3.75 minutes,
// rounded to 4, and 20 px are 7.5, rounded up to 8. A column of zero width gives 0 instead of a
// division by zero.
TEST(DayGridResize, MinuteDeltaOfAHorizontalDrag) {
    EXPECT_EQ(minuteDeltaOfDrag(10, 40), 4);
    EXPECT_EQ(minuteDeltaOfDrag(20, 40), 8);
    EXPECT_EQ(minuteDeltaOfDrag(-10, 40), -4);
    EXPECT_EQ(minuteDeltaOfDrag(10, 0), 0);
}

TEST(DayGridResize, TopAndBottomHandlesPreviewAndWriteOnlyTheMovedEdge) {
    GridFixture f;
    const std::string id = f.add(540, 600);
    const std::string early = f.add(300, 420);
    f.show();
    auto& c = f.controller();
    // The anchor is the tile's top; 11 px down in a 44 px row is 15 minutes.
    c.beginResize(id, SlotEdge::end, rowTop(9) + 2);
    c.updateResize(id, 11);
    EXPECT_EQ(c.resizeState()->previewEnd, 615);
    c.endResize(id);
    EXPECT_FALSE(c.resizeState().has_value());
    EXPECT_EQ(f.range(id), Range(540, 615));

    // A top handle dragged past the end stops one minute before it.
    c.beginResize(id, SlotEdge::start, rowTop(9) + 2);
    // 400 px would be about 545 minutes, far past the end at 615, so the start is held at 615 − 1
    // = 614.
    c.updateResize(id, 400);
    EXPECT_EQ(c.resizeState()->previewStart, 614);
    c.cancelResize();
    EXPECT_EQ(f.range(id), Range(540, 615)) << "a cancel writes nothing";

    // Released where it began: nothing written.
    const auto before = f.oplog().size();
    c.beginResize(id, SlotEdge::end, rowTop(9) + 2);
    c.updateResize(id, 11);
    // Each update is a step added to the ones before: 11 and −11 sum to zero, so the end is back
    // at 615 and endResize finds nothing to write. Taken as a position, −11 would have given 600.
    c.updateResize(id, -11);
    c.endResize(id);
    EXPECT_EQ(f.oplog().size(), before);

    // An item shown from 06:00 keeps its stored start.
    c.beginResize(early, SlotEdge::end, rowTop(6) + 2);
    // 22 px is half a row, so the end goes from 420 to 450. The start is stored as 300, outside
    // the window, and must not be written back as the 360 it is drawn from.
    c.updateResize(early, 22);
    c.endResize(early);
    EXPECT_EQ(f.range(early), Range(300, 450));
}

TEST(DayGridResize, EdgeHandlesByMinutesAndByHours) {
    GridFixture f;
    const std::string id = f.add(600, 660);
    f.show();
    auto& c = f.controller();
    struct Case {
        const char* name;
        SlotEdge edge;
        double dx;
        int expected;
    };
    // At 40 px per quarter hour, 1000 px is 375 minutes and would carry the start from 600 to 975;
    // it stops at 660 − 1. The end stops at 24:00 and the start at 00:00, not at the window's
    // 06:00. The last case adds 3.75 minutes, rounded to 4.
    for (const Case& k : std::vector<Case>{{"start right past the end", SlotEdge::start, 1000, 659},
                                           {"end far right", SlotEdge::end, 1e5, 1440},
                                           {"start far left", SlotEdge::start, -1e5, 0},
                                           {"end 10 px of 40", SlotEdge::end, 10, 664}}) {
        c.beginEdgeResize(id, k.edge, 40);
        // The drag arrives in two halves, because the controller must sum the steps: the last case
        // would end at 662 if only the second 5 px counted.
        c.updateEdgeResize(id, k.dx / 2);
        c.updateEdgeResize(id, k.dx / 2);
        const auto& r = *c.resizeState();
        EXPECT_EQ(k.edge == SlotEdge::start ? r.previewStart : r.previewEnd, k.expected) << k.name;
        c.cancelResize();
    }
    // Vertically: one and a half rows are two hours, under half a row nothing.
    c.beginEdgeVerticalResize(id, SlotEdge::end, rowTop(10) + 9);
    c.updateEdgeVerticalResize(id, 66);
    EXPECT_EQ(c.resizeState()->previewEnd, 780);
    c.updateEdgeResize(id, 40) /* the other direction is ignored */;
    EXPECT_EQ(c.resizeState()->previewEnd, 780);
    c.endResize(id);
    EXPECT_EQ(f.range(id), Range(600, 780));
    const auto before = f.oplog().size();
    c.beginEdgeVerticalResize(id, SlotEdge::end, rowTop(10) + 9);
    c.updateEdgeVerticalResize(id, 20);
    c.endResize(id);
    EXPECT_EQ(f.oplog().size(), before);
}

TEST(DayGridResize, Rectangles) {
    GridFixture f;
    const std::string a = f.add(550, 560);
    const std::string b = f.add(720, 721);
    const std::string c = f.add(540, 600);
    f.show();
    const auto layout = f.controller().layout();
    // Gives a copy of the entry's first segment, or an empty segment for an unknown id. The
    // entries here lie within one hour each, so the first is the only one.
    auto segmentOf = [&](const std::string& id) {
        for (const auto& s : layout->segments)
            if (s.entry.id == id) return s;
        return SlotSegment{};
    };
    // At 400 px an hour's row has 6.67 px per minute, and a tile is inset 2 px on each side: 09:10
    // lies at 66.67 + 2, 09:20 at 133.33 − 2.
    const QRectF ra = segmentRectOf(*layout, segmentOf(a), 400);
    EXPECT_NEAR(ra.left(), 68.67, 0.01);
    EXPECT_NEAR(ra.right(), 131.33, 0.01);
    // One minute leaves 6.67 − 4 = 2.67 px. At a grid width of 200 it is 3.33 px, less than the
    // two insets, so the width is held at 0 rather than going negative.
    EXPECT_NEAR(segmentRectOf(*layout, segmentOf(b), 400).width(), 2.67, 0.01);
    EXPECT_DOUBLE_EQ(segmentRectOf(*layout, segmentOf(b), 200).width(), 0) << "an exact width under 4 px";

    // While its end is dragged to 10:30, 09:00–10:00 slides down and keeps its length.
    auto& g = f.controller();
    const QRectF rest = g.segmentRectFor(segmentOf(c), 400);
    g.beginResize(c, SlotEdge::end, rest.top());
    g.updateResize(c, 22);
    const QRectF moving = g.segmentRectFor(segmentOf(c), 400);
    // The same resting segment is passed in both times; the shift comes from the resize state,
    // which segmentRectFor takes into account.
    EXPECT_DOUBLE_EQ(moving.top() - rest.top(), layout->yOfMinute(630) - layout->yOfMinute(600));
    EXPECT_DOUBLE_EQ(moving.width(), rest.width());
    EXPECT_EQ(f.tile("day-grid-entry-" + c)->geometry().top(), int(std::lround(moving.top())));
    g.cancelResize();
}

#include "apps/desktop/src/features/today/DayGridHandle.h"

TEST(DayGridHandles, WhereTheyAppearAndHowHighTheyAre) {
    // The top and bottom handles share the tile's height, so they shrink with it and leave a gap:
    // 4 px on an 18 px tile, 1 px on a 5 px one.
    EXPECT_DOUBLE_EQ(DayGridHandle::heightFor(18), 7);
    EXPECT_DOUBLE_EQ(DayGridHandle::heightFor(14), 6);
    EXPECT_DOUBLE_EQ(DayGridHandle::heightFor(5), 2);

    GridFixture f;
    const std::string id = f.add(570, 675);
    f.show();
    auto key = [&](const char* prefix) { return QString(prefix) + QString::fromStdString(id); };
    // Nothing is selected by the window's first focus landing on the tile.
    EXPECT_FALSE(f.grid->selectedId().has_value());
    f.grid->setHovered(std::nullopt);
    EXPECT_EQ(f.grid->handle(key("day-grid-handle-start-")), nullptr) << "only on hover, selection or resize";
    // An idle tile draws its edge bars itself; the grips come with hover, selection or resize.
    EXPECT_EQ(f.grid->handle(key("day-grid-edge-handle-start-")), nullptr);
    f.controller().select(id);
    EXPECT_NE(f.grid->handle(key("day-grid-edge-handle-start-")), nullptr);
    auto* top = f.grid->handle(key("day-grid-handle-start-"));
    auto* bottom = f.grid->handle(key("day-grid-handle-end-"));
    ASSERT_TRUE(top && bottom);
    // The top handle on the first tile (09 row), the bottom one on the last (11 row).
    EXPECT_NEAR(top->geometry().top(), rowTop(9) + 2, 1);
    EXPECT_NEAR(bottom->geometry().bottom() + 1, rowTop(11) + 2 + 18, 1);
    EXPECT_NEAR(f.grid->handle(key("day-grid-edge-handle-end-"))->geometry().top(), rowTop(11) + 2, 1);
    f.controller().clearSelection();
    EXPECT_EQ(f.grid->handle(key("day-grid-handle-end-")), nullptr);
}

TEST(DayGridHandles, DraggingWritesOnReleaseAndEscapeCancels) {
    GridFixture f;
    const std::string id = f.add(540, 600);
    f.show();
    f.controller().select(id);
    auto* bottom = f.grid->handle("day-grid-handle-end-" + QString::fromStdString(id));
    ASSERT_NE(bottom, nullptr);
    const QPoint at(bottom->width() / 2, 3);
    QTest::mousePress(bottom, Qt::LeftButton, {}, at);
    QTest::mouseMove(bottom, at + QPoint(0, 11));
    ASSERT_TRUE(f.controller().resizeState().has_value());
    EXPECT_EQ(f.controller().resizeState()->previewEnd, 615);
    QTest::mouseRelease(bottom, Qt::LeftButton, {}, at + QPoint(0, 11));
    EXPECT_EQ(f.range(id), Range(540, 615));

    auto* edge = f.grid->handle("day-grid-edge-handle-start-" + QString::fromStdString(id));
    ASSERT_NE(edge, nullptr);
    const auto before = f.oplog().size();
    QTest::mousePress(edge, Qt::LeftButton, {}, QPoint(6, 9));
    QTest::mouseMove(edge, QPoint(6 + 30, 10));
    ASSERT_TRUE(f.controller().resizeState().has_value());
    EXPECT_TRUE(f.controller().resizeState()->horizontal) << "the first move locks the axis";
    QTest::keyClick(f.grid, Qt::Key_Escape);
    EXPECT_FALSE(f.controller().resizeState().has_value());
    // The button is still down after Escape. This release gives it back to QTest's pointer, and it
    // must not finish the resize that was cancelled.
    QTest::mouseRelease(edge, Qt::LeftButton, {}, QPoint(36, 10));
    EXPECT_EQ(f.oplog().size(), before) << "a cancelled resize writes nothing";
}

namespace {

// Records, in window coordinates, what each paint event of a widget tree asked for.
class PaintLog : public QObject {
public:
    // Watches the widgets that exist now; children made later are not logged, so build the log
    // after the grid has settled.
    explicit PaintLog(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    std::vector<std::pair<QWidget*, QRegion>> events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            // A paint region is in the widget's own coordinates; moving it to the window's makes
            // regions of different widgets comparable with the tile rectangles.
            events.emplace_back(w, static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(w->window(), QPoint())));
        }
        return false;
    }
};

} // namespace

TEST(DayGridResize, AMoveRepaintsOnlyTheOldAndNewRectanglesOfItsTile) {
    GridFixture f;
    std::vector<std::string> others;
    for (int hour = 7; hour < 20; ++hour) others.push_back(f.add(hour * 60, hour * 60 + 30));
    const std::string id = f.add(10 * 60 + 30, 11 * 60 + 45);
    f.show();
    f.controller().select(id);
    settle();
    auto& c = f.controller();
    c.beginEdgeResize(id, SlotEdge::end, f.grid->gridWidth() / 4);
    settle();
    auto tileRects = [&] {
        QRegion out;
        for (DayGridTile* t : f.grid->tiles())
            if (t->segment().entry.id == id) out += QRect(t->mapTo(t->window(), QPoint()), t->size());
        return out;
    };
    // The steps add up to 1/4, 1/8 and 5/8 of the width, which is 15, 7.5 and 37.5 minutes, so the
    // end grows from 11:45 to noon, shrinks, then grows past noon.
    for (double dx : {f.grid->gridWidth() / 4, -f.grid->gridWidth() / 8, f.grid->gridWidth() / 2}) {
        const QRegion before = tileRects();
        PaintLog log(f.grid);
        c.updateEdgeResize(id, dx);
        settle();
        const QRegion allowed = before + tileRects();
        ASSERT_NE(before, tileRects()) << "the move changed nothing";
        ASSERT_FALSE(log.events.empty());
        for (const auto& [w, region] : log.events)
            EXPECT_TRUE((region - allowed).isEmpty()) << w->objectName().toStdString() << " painted outside the tile";
    }
    c.cancelResize();
}
