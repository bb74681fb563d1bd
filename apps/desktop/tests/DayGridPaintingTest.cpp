// The grid's background, ruler and the text forms of its model, without widgets.
#include "apps/desktop/src/features/today/DayGridPainters.h"

#include <QImage>
#include <cmath>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zp;

namespace {

ThemeTokens tokens() { return ThemeTokens::lightFor(AppAccent::ink); }

// Times are minutes since midnight, so 600 is 10:00. The id doubles as the title, and fields not
// named keep their defaults.
GridEntry entry(const std::string& id, int start, int end) {
    return GridEntry{.id = id, .title = id, .startMinute = start, .endMinute = end};
}

} // namespace

TEST(DayGridPainting, BandsAndMarksFollowTheWindow) {
    struct Case {
        int start, end;
        std::vector<std::pair<int, int>> bands;
        std::vector<int> marks;
    };
    // Bands change at 6, 12 and 18 and are cut to the window: 8 to 20 starts with a short band 8
    // to 12 and ends with 18 to 20. Marks appear at those three hours only, so neither 8 nor 0
    // gets one, while a window that starts at 6 does.
    const std::vector<Case> cases = {
        {6, 24, {{6, 12}, {12, 18}, {18, 24}}, {6, 12, 18}},
        {8, 20, {{8, 12}, {12, 18}, {18, 20}}, {12, 18}},
        {0, 24, {{0, 6}, {6, 12}, {12, 18}, {18, 24}}, {6, 12, 18}},
    };
    const ThemeTokens t = tokens();
    for (const auto& c : cases) {
        const SlotLayout layout = layoutSlots(DayWindow::fromHours(c.start, c.end), {});
        std::vector<std::pair<int, int>> bands;
        // Holds the lower edge of the previous band. Each band must start exactly there, and the
        // last must end at the total height, so the bands leave no gap and do not overlap.
        double bottom = 0;
        for (const auto& b : bandBoxesOf(layout, t)) {
            bands.emplace_back(b.startHour, b.endHour);
            EXPECT_DOUBLE_EQ(b.top, bottom) << "bands line up with the rows";
            bottom = b.top + b.height;
        }
        EXPECT_EQ(bands, c.bands) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(bottom, layout.totalHeight());
        std::vector<int> marks;
        for (const auto& m : segmentMarksOf(layout)) marks.push_back(m.hour);
        EXPECT_EQ(marks, c.marks) << c.start << ".." << c.end;
    }
    const auto all = bandBoxesOf(layoutSlots(DayWindow::fromHours(0, 24), {}), t);
    EXPECT_EQ(all.front().color, t.card);
    EXPECT_EQ(all[1].color, t.segmentTint1);
    // The 06:00 mark sits in the middle of its (first) row.
    EXPECT_DOUBLE_EQ(segmentMarksOf(layoutSlots(DayWindow(), {})).front().y, 21.5);
}

TEST(DayGridPainting, ConflictShadesOnlyTheColumnsItTouches) {
    const DayWindow w;
    // Columns are quarter hours with an exclusive end. 605 to 620 is minute 5 to 20 of the hour:
    // the start rounds down to 0, the end up to 2. 650 to 660 is minute 50 to 60, giving 3 to 4.
    // Row 4 is 10:00, as the default window starts at 06:00.
    EXPECT_EQ(conflictColumnsOf({.row = 4, .startMinute = 605, .endMinute = 620}, w), (ColumnSpan{0, 2}));
    EXPECT_EQ(conflictColumnsOf({.row = 4, .startMinute = 650, .endMinute = 660}, w), (ColumnSpan{3, 4}));

    // Four overlapping slots at 10:00: the fourth overflows and its overlap is shaded.
    const SlotLayout layout =
        layoutSlots(w, {entry("a", 600, 660), entry("b", 600, 660), entry("c", 600, 660), entry("d", 605, 620)});
    ASSERT_EQ(layout.conflicts.size(), 1u);
    QImage image(400, int(layout.totalHeight()), QImage::Format_ARGB32);
    // The slot grid is painted without its bands here, so a pixel that is still white was not
    // shaded.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintSlotGrid(p, QSizeF(image.size()), layout, tokens());
    }
    // At 400 pixels a quarter is 100 wide, so x = 150 lies in column 1 and x = 250 in column 2.
    // The overlap from 10:05 to 10:20 covers columns 0 and 1.
    const int y = int(layout.rowTops[4] + 30);
    EXPECT_NE(image.pixelColor(150, y), QColor(Qt::white)) << "column 1 is shaded";
    EXPECT_EQ(image.pixelColor(250, y), QColor(Qt::white)) << "column 2 is not";
}

// A day stacked with overlaps: the backdrop fills each shaded quarter once, and must come out
// as the bands with every conflict shaded over them in turn, at a width whose quarters fall
// between pixels, in both themes.
TEST(DayGridPainting, TheBackdropMatchesShadingEachConflictInTurn) {
    std::vector<GridEntry> entries;
    // Five passes of twelve starts, 50 minutes apart, each pass 5 minutes later than the one
    // before; lengths run from 25 to 105 minutes. For i = 13 the slot starts at 420 + 50 + 5 = 475
    // and lasts 25 + 60 = 85, so it ends at 560.
    for (int i = 0; i < 60; ++i) {
        const int start = 420 + (i % 12) * 50 + (i / 12) * 5;
        entries.push_back(entry("e" + std::to_string(i), start, start + 25 + (i % 5) * 20));
    }
    const SlotLayout layout = layoutSlots(DayWindow(), entries);
    // Guards the premise: with few conflicts the two ways of painting could agree by chance.
    ASSERT_GT(layout.conflicts.size(), 20u);
    for (const ThemeTokens& t : {ThemeTokens::lightFor(AppAccent::ink), ThemeTokens::darkFor(AppAccent::ink)}) {
        // A quarter of 1041 is 260.25, so the inner column edges fall between pixels.
        const QSize size(1041, int(std::ceil(layout.totalHeight())));
        QImage expected(size, QImage::Format_ARGB32_Premultiplied), drawn(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&expected);
            for (const BandBox& b : bandBoxesOf(layout, t)) p.fillRect(QRectF(0, b.top, size.width(), b.height), b.color);
            paintSlotGrid(p, QSizeF(size), layout, t);
        }
        {
            QPainter p(&drawn);
            paintBackdrop(p, QSizeF(size), layout, t);
        }
        // Images are compared pixel by pixel without tolerance, so both use the same size, format
        // and transparent start.
        EXPECT_EQ(drawn, expected);
    }
}

TEST(DayGridPainting, RulerFollowsTallRowsAndPaintsNothingWhenEmpty) {
    const SlotLayout layout = layoutSlots(DayWindow(), {entry("a", 360, 420), entry("b", 360, 420), entry("c", 360, 420)});
    EXPECT_DOUBLE_EQ(layout.rowHeights[0], 66);
    const RulerTicks ticks = rulerTicksOf(layout);
    // The ticks follow the row's real height: the half hour sits at 66 / 2 = 33 and the next hour
    // at 66. There is one hour tick more than there are rows, for the bottom edge.
    EXPECT_DOUBLE_EQ(ticks.halves[0], 33);
    EXPECT_DOUBLE_EQ(ticks.hours[1], 66);
    EXPECT_EQ(ticks.hours.size(), size_t(layout.rows() + 1));

    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        paintRuler(p, QSizeF(0, 0), layout, tokens());
        paintRuler(p, QSizeF(10, 0), layout, tokens());
    }
    // Transparent is 0 in this format, so anything painted would show up as a non-zero pixel.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) ASSERT_EQ(image.pixel(x, y), 0u);
}

TEST(DayGridPainting, TextForms) {
    EXPECT_EQ(toText(DayWindow::fromHours(8, 20)), "DayWindow(8..20)");
    EXPECT_EQ(toText(SlotKind::plannedOpen), "SlotKind.plannedOpen");
    EXPECT_EQ(toText(GridOrigin::learning), "GridOrigin.learning");
    const SlotLayout layout = layoutSlots(DayWindow(), {entry("p1", 570, 675)});
    // 570 to 675 is 09:30 to 11:15, which touches the hours 9, 10 and 11 and so gives three
    // segments. The first is in row 3, starts at quarter 2, spans two quarters and continues
    // downwards.
    ASSERT_EQ(layout.segments.size(), 3u);
    EXPECT_EQ(toText(layout.segments[0]),
              "SlotSegment(p1 r3 lane0 09:30-10:00 col2×2 head=true overflow=false up=false down=true)");
    EXPECT_EQ(toText(LaneConflict{.row = 4, .lane = 2, .startMinute = 605, .endMinute = 620, .otherId = "a",
                                  .entryId = "b", .contained = true}),
              "LaneConflict(r4 lane2 10:05-10:20 a←b contained=true)");
}

TEST(DayGridPainting, FillsByKindAndOrigin) {
    const ThemeTokens t = tokens();
    struct Case {
        SlotKind kind;
        bool done;
        std::optional<GridOrigin> origin;
        QColor fill;
        QColor frame;
    };
    // The origin outranks the done state: a finished recurring item keeps the recurring tint. A
    // finished backfill takes the done tint but keeps its backfill frame, because the frame
    // depends on the kind alone.
    const std::vector<Case> cases = {
        {SlotKind::backfill, true, {}, t.slotDoneTint, t.slotBackfillInk},
        {SlotKind::habit, true, {}, t.slotHabitCheckinTint, t.slotHabitInk},
        {SlotKind::done, true, GridOrigin::recurring, t.slotRecurringTint, t.slotDoneInk},
        {SlotKind::plannedOpen, false, GridOrigin::learning, t.slotLearningTint, t.slotPlanInk},
        {SlotKind::backfill, false, {}, t.slotBackfillTint, t.slotBackfillInk},
        {SlotKind::plannedOpen, false, {}, t.slotPlanTint, t.slotPlanInk},
    };
    for (const auto& c : cases) {
        GridEntry e = entry("x", 600, 660);
        e.kind = c.kind;
        e.done = c.done;
        e.origin = c.origin;
        EXPECT_EQ(fillOfSlot(e, t, false, false), c.fill) << toText(c.kind);
        EXPECT_EQ(frameOfSlot(c.kind, t), c.frame) << toText(c.kind);
    }
    // Selection darkens more than hovering.
    const GridEntry e = entry("x", 600, 660);
    // The last flag is selection and the one before it hovering. Together the two checks order the
    // lightness: selected, then hovered, then plain.
    EXPECT_LT(fillOfSlot(e, t, false, true).lightnessF(), fillOfSlot(e, t, true, false).lightnessF());
    EXPECT_LT(fillOfSlot(e, t, true, false).lightnessF(), fillOfSlot(e, t, false, false).lightnessF());
}

TEST(DayGridPainting, TitleLimitIsTheDistanceToTheFirstContainedTile) {
    // Three lanes full at 10:00–11:00, then a short slot inside the first.
    const SlotLayout layout = layoutSlots(
        DayWindow(), {entry("a", 600, 660), entry("b", 600, 660), entry("c", 600, 660), entry("d", 645, 655),
                      entry("e", 630, 640)});
    const SlotSegment* container = nullptr;
    for (const auto& s : layout.segments)
        if (s.entry.id == "a") container = &s;
    ASSERT_NE(container, nullptr);
    // At 400 wide a quarter is 100. e starts at 10:30, two quarters in, so the limit is 200; d
    // starts at 10:45 and would give 300. d comes first in the input, so the earliest start
    // decides and not the order of the entries.
    ASSERT_TRUE(layout.titleLimitOf(*container, 400).has_value());
    EXPECT_DOUBLE_EQ(*layout.titleLimitOf(*container, 400), 200) << "e starts two columns in";
    for (const auto& s : layout.segments)
        if (s.entry.id == "b") {
            // Nothing was placed inside b, so its title has no limit at all, which is reported as
            // an empty optional and not as the full width.
            EXPECT_FALSE(layout.titleLimitOf(s, 400).has_value());
        }
}
