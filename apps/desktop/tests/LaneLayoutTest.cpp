/*
 * Checks how layoutSlots turns timed entries into tiles on a day grid with one row per hour, four
 * quarter-hour columns and at most three lanes per row. The early tests use small hand-worked days
 * to fix lanes, conflicts, row heights, pixel positions and the cutting of slots at the window's
 * edges. The last test feeds random days to layoutSlots and to pairwiseRow, a slow and direct
 * statement of the lane rule, and requires equal results. Comparisons are by position, so the
 * order of segments and conflicts is part of what is tested.
 */
#include "apps/desktop/src/features/today/SlotLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <tuple>

using namespace zp;

namespace {

// Times are minutes since midnight, so 540 is 09:00 and 600 is 10:00. The title is the same for
// all entries because no test looks at it.
GridEntry entry(std::string id, int start, int end) {
    return {.id = std::move(id), .title = "t", .startMinute = start, .endMinute = end};
}

int minute(int h, int m) { return h * 60 + m; }

// "id@row:lane" for every segment in layout order.
std::vector<std::string> placements(const SlotLayout& layout) {
    // A trailing "!" marks an overflow segment, one that was placed although no lane was free:
    // "d@3:0!" is entry d on row 3, sharing lane 0.
    std::vector<std::string> out;
    for (const auto& s : layout.segments)
        out.push_back(s.entry.id + "@" + std::to_string(s.row) + ":" + std::to_string(s.lane) +
                      (s.overflow ? "!" : ""));
    return out;
}

} // namespace

TEST(LaneLayout, LanesConflictsAndRowHeights) {
    struct Case {
        const char* name;
        std::vector<GridEntry> entries;
        std::vector<std::string> placed;
        int laneCount; // of row 3 (09:00)
        std::vector<LaneConflict> conflicts;
    };
    // The default window starts at 360 (06:00), so 09:00 falls in row (540 - 360) / 60 = 3. In the
    // least-overlap case, d (580 to 600) meets a (540 to 585) for 5 minutes but b and c for 20
    // each, so it joins a in lane 0. It runs past a's end at 585, hence contained is false. In the
    // freed-lane case, a ends at 570 just as c starts, which already counts as free.
    const std::vector<Case> cases{
        {"touching slots share a lane",
         {entry("a", minute(9, 0), minute(9, 30)), entry("b", minute(9, 30), minute(10, 0))},
         {"a@3:0", "b@3:0"}, 1, {}},
        {"three overlapping slots fill three lanes",
         {entry("c", 540, 600), entry("a", 540, 600), entry("b", 540, 600)},
         {"a@3:0", "b@3:1", "c@3:2"}, 3, {}},
        {"a fourth slot goes to the lowest lane of least overlap and is contained",
         {entry("a", 540, 600), entry("b", 540, 600), entry("c", 540, 600), entry("d", 540, 600)},
         {"a@3:0", "b@3:1", "c@3:2", "d@3:0!"}, 3,
         {{.row = 3, .lane = 0, .startMinute = 540, .endMinute = 600, .otherId = "a", .entryId = "d",
           .contained = true}}},
        {"least overlap decides, not the first lane",
         {entry("a", minute(9, 0), minute(9, 45)), entry("b", 540, 600), entry("c", minute(9, 30), 600),
          entry("d", minute(9, 40), 600)},
         {"a@3:0", "b@3:1", "c@3:2", "d@3:0!"}, 3,
         {{.row = 3, .lane = 0, .startMinute = minute(9, 40), .endMinute = minute(9, 45), .otherId = "a",
           .entryId = "d", .contained = false}}},
        {"a freed lane is reused before a new one opens",
         {entry("a", 540, 570), entry("b", 540, 600), entry("c", 570, 600)},
         {"a@3:0", "b@3:1", "c@3:0"}, 2, {}},
        {"equal slots are placed in id order",
         {entry("z", 540, 560), entry("m", 540, 560), entry("b", 540, 560)},
         {"b@3:0", "m@3:1", "z@3:2"}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SlotLayout layout = layoutSlots(DayWindow(), c.entries);
        EXPECT_EQ(placements(layout), c.placed);
        EXPECT_EQ(layout.laneCounts[3], c.laneCount);
        EXPECT_EQ(layout.conflicts, c.conflicts);
        // A lane takes 22 px, so three need 66, while rows with one or two lanes stay at 44. Only
        // row 3 can grow here: the row below starts after three plain rows plus this one, and the
        // total is the other 17 of the 18 rows plus this one.
        const double rowHeight = c.laneCount == 3 ? 66.0 : 44.0;
        EXPECT_DOUBLE_EQ(layout.rowHeights[3], rowHeight);
        EXPECT_DOUBLE_EQ(layout.rowTops[4], 3 * 44.0 + rowHeight);
        EXPECT_DOUBLE_EQ(layout.totalHeight(), 17 * 44.0 + rowHeight);
    }
}

TEST(LaneLayout, ContainedSlotSitsInsideItsContainer) {
    const SlotLayout layout =
        layoutSlots(DayWindow(), {entry("a", 540, 600), entry("b", 540, 600), entry("c", 540, 600),
                                  entry("d", 540, 600)});
    ASSERT_EQ(layout.segments.size(), 4u);
    // Bound by reference because containerOf returns a pointer into layout.segments; the address
    // of a local copy of a would never match it.
    const SlotSegment& a = layout.segments[0];
    const SlotSegment& c = layout.segments[2];
    const SlotSegment& d = layout.segments[3];
    EXPECT_EQ(layout.containerOf(d), &a);
    EXPECT_EQ(layout.containerOf(a), nullptr);

    const double rowTop = layout.rowTops[3];
    // Lanes are 22 px apart and a tile is inset by 2, so lane 0 starts at 2 and lane 2 at 2 * 22 +
    // 2 = 46. The contained tile shares lane 0 with a but is inset by 2 more on top and bottom: it
    // starts at 4, and its height is 18 - 4 = 14.
    EXPECT_DOUBLE_EQ(layout.tileRect(a, 400).top(), rowTop + 2);
    EXPECT_DOUBLE_EQ(layout.tileRect(c, 400).top(), rowTop + 46);
    const QRectF inner = layout.tileRect(d, 400);
    EXPECT_DOUBLE_EQ(inner.top(), rowTop + 4);
    EXPECT_DOUBLE_EQ(inner.height(), 14);
    // A copied layout still knows which tile holds which.
    const SlotLayout copy = layout;
    // Containment is kept as pairs of segment indexes, so it survives copying, and the pointer
    // returned leads into the copy's own segments instead of the original's.
    EXPECT_EQ(copy.containerOf(copy.segments[3]), &copy.segments[0]);
}

TEST(LaneLayout, LongSlotsContinueOnEveryRow) {
    const SlotLayout layout = layoutSlots(DayWindow(), {entry("long", minute(9, 10), minute(11, 20))});
    ASSERT_EQ(layout.segments.size(), 3u);
    // One segment per hour touched. head is set only on the first piece, up on pieces that
    // continue from the row above, down on those that go on below; the middle piece has both up
    // and down. The last piece, 11:00 to 11:20, reaches into the second quarter and so spans 2
    // columns.
    struct Want { int row, start, end, col, span; bool head, up, down; };
    const std::vector<Want> want{{3, minute(9, 10), 600, 0, 4, true, false, true},
                                 {4, 600, 660, 0, 4, false, true, true},
                                 {5, 660, minute(11, 20), 0, 2, false, true, false}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const SlotSegment& s = layout.segments[i];
        EXPECT_EQ(s.row, want[i].row);
        EXPECT_EQ(s.rowStartMinute, 360 + 60 * want[i].row);
        EXPECT_EQ(s.startMinute, want[i].start);
        EXPECT_EQ(s.endMinute, want[i].end);
        EXPECT_EQ(s.col, want[i].col);
        EXPECT_EQ(s.span, want[i].span);
        EXPECT_EQ(s.head, want[i].head);
        EXPECT_EQ(s.up, want[i].up);
        EXPECT_EQ(s.down, want[i].down);
    }
}

TEST(LaneLayout, QuarterColumns) {
    // The start is rounded down to a quarter and the end up. 09:16 to 09:31 starts in column 1 and
    // ends inside column 2, so it spans 2. An end exactly on a quarter does not touch the next
    // one: 09:14 to 09:15 stays in column 0.
    struct Case { int start, end, col, span; };
    for (const Case c : {Case{minute(9, 50), 600, 3, 1}, {minute(9, 14), minute(9, 15), 0, 1}, {540, 600, 0, 4},
                         {minute(9, 16), minute(9, 31), 1, 2}}) {
        SCOPED_TRACE(formatMinute(c.start) + "-" + formatMinute(c.end));
        const SlotLayout layout = layoutSlots(DayWindow(), {entry("a", c.start, c.end)});
        ASSERT_EQ(layout.segments.size(), 1u);
        EXPECT_EQ(layout.segments[0].col, c.col);
        EXPECT_EQ(layout.segments[0].span, c.span);
        const QRectF r = layout.tileRect(layout.segments[0], 400);
        // At a width of 400 a quarter is 100 px, with a gap of 2 on either side: column 1 with
        // span 2 gives left 102 and width 196.
        EXPECT_DOUBLE_EQ(r.left(), c.col * 100 + 2);
        EXPECT_DOUBLE_EQ(r.width(), c.span * 100 - 4);
        EXPECT_DOUBLE_EQ(r.height(), 18);
    }
}

TEST(LaneLayout, WindowCutsSlots) {
    const DayWindow eight = DayWindow::fromHours(8, 18);
    // Neither slot overlaps the window of 480 to 1080. The second one starts exactly at its end,
    // which is already outside.
    EXPECT_TRUE(layoutSlots(eight, {entry("a", 300, 420)}).segments.empty());
    EXPECT_TRUE(layoutSlots(eight, {entry("a", 1080, 1140)}).segments.empty());

    // Slot a is cut to start at 480 and b to end at 1080. The cut pieces do not point outside the
    // window: a's piece counts as the head with no up mark, although the slot began at 07:30, and
    // b's has no down mark, although the slot runs until 20:00.
    const SlotLayout layout = layoutSlots(eight, {entry("a", minute(7, 30), minute(9, 0)), entry("b", 1050, 1200)});
    ASSERT_EQ(layout.segments.size(), 2u);
    EXPECT_EQ(layout.rows(), 10);
    EXPECT_EQ(layout.segments[0].row, 0);
    EXPECT_EQ(layout.segments[0].startMinute, 480);
    EXPECT_FALSE(layout.segments[0].up);
    EXPECT_TRUE(layout.segments[0].head);
    EXPECT_EQ(layout.segments[1].row, 9);
    EXPECT_EQ(layout.segments[1].endMinute, 1080);
    EXPECT_FALSE(layout.segments[1].down);
}

TEST(LaneLayout, MinutesAndHeights) {
    // Row 3 holds three lanes (66 px); the others keep 44 px.
    const SlotLayout layout =
        layoutSlots(DayWindow(), {entry("a", 540, 600), entry("b", 540, 600), entry("c", 540, 600)});
    // Positions outside the grid are clamped to the window's first and last minute. Inside it, the
    // minutes scale with the height of the row: 11 px in a 44 px row is 15 minutes, but 33 px in
    // the 66 px row is 30.
    EXPECT_EQ(layout.minuteAt(-10), 360);
    EXPECT_EQ(layout.minuteAt(layout.totalHeight()), 1440);
    EXPECT_EQ(layout.minuteAt(layout.totalHeight() + 50), 1440);
    EXPECT_EQ(layout.minuteAt(11), 375);
    EXPECT_EQ(layout.minuteAt(layout.rowTops[3]), 540); // a boundary belongs to the lower row
    EXPECT_EQ(layout.minuteAt(layout.rowTops[3] + 33), 570);
    EXPECT_EQ(layout.minuteAt(layout.rowTops[4] + 11), 615);

    EXPECT_DOUBLE_EQ(layout.yOfMinute(570), layout.rowTops[3] + 33);
    EXPECT_DOUBLE_EQ(layout.yOfMinute(1440), layout.totalHeight());
    // Minutes before the window count as row 0, and the closing minute 1440 belongs to the last
    // row, 17, not to a row past the end.
    EXPECT_EQ(layout.rowOfMinute(100), 0);
    EXPECT_EQ(layout.rowOfMinute(1440), 17);
    EXPECT_EQ(layout.rowOfMinute(545), 3);
}

namespace {

// The rule written out pair by pair, to hold the layout's faster sweep against.
struct PairwiseRow {
    std::vector<std::string> placed;
    std::vector<LaneConflict> conflicts;
    // Each pair holds the inner entry's id first, then the id of the entry that contains it.
    std::vector<std::pair<std::string, std::string>> contained;
};

// Places the segments of one row one after another and never moves one already placed: first into
// a free lane, else into a new lane while there are fewer than three, else into the lane it
// overlaps least. It takes its own copy of the segments because it sorts them.
PairwiseRow pairwiseRow(int row, std::vector<SlotSegment> segments) {
    // The id breaks ties between equal times, so the result does not depend on the order of the
    // input.
    std::sort(segments.begin(), segments.end(), [](const SlotSegment& a, const SlotSegment& b) {
        return std::tie(a.startMinute, a.endMinute, a.entry.id) < std::tie(b.startMinute, b.endMinute, b.entry.id);
    });
    auto overlap = [](const SlotSegment& a, const SlotSegment& b) {
        return std::max(0, std::min(a.endMinute, b.endMinute) - std::max(a.startMinute, b.startMinute));
    };
    PairwiseRow out;
    // Holds the latest end in each open lane. A lane is free once that end is at or before the new
    // start, so touching segments share it.
    std::vector<int> ends;
    std::vector<SlotSegment> placed;
    for (SlotSegment s : segments) {
        int lane = -1;
        // The lane < 0 condition stops the search at the first free lane; without it, later free
        // lanes would be claimed as well.
        for (std::size_t l = 0; l < ends.size() && lane < 0; ++l)
            if (ends[l] <= s.startMinute) lane = int(l), ends[l] = s.endMinute;
        if (lane < 0 && ends.size() < 3) lane = int(ends.size()), ends.push_back(s.endMinute);
        if (lane < 0) {
            int best = INT_MAX;
            for (int l = 0; l < 3; ++l) {
                int sum = 0;
                for (const auto& p : placed)
                    if (p.lane == l) sum += overlap(p, s);
                // The strict comparison keeps the lowest lane on a tie: four slots of 540 to 600
                // give a sum of 60 for each lane, and the fourth goes to lane 0.
                if (sum < best) best = sum, lane = l;
            }
            s.overflow = true;
            // The newcomer may end before the segment it shares the lane with. Taking its end
            // alone would free the lane too early: with 600 already stored and a newcomer ending
            // at 585, the lane must stay busy until 600.
            ends[std::size_t(lane)] = std::max(ends[std::size_t(lane)], s.endMinute);
            bool hasContainer = false;
            for (const auto& p : placed) {
                if (p.lane != lane || overlap(p, s) <= 0) continue;
                const bool inside = s.startMinute >= p.startMinute && s.endMinute <= p.endMinute;
                out.conflicts.push_back({row, lane, std::max(s.startMinute, p.startMinute),
                                         std::min(s.endMinute, p.endMinute), p.entry.id, s.entry.id, inside});
                // Conflicts are recorded for each overlapping neighbour in the lane, but only the
                // first one placed that fully covers the segment becomes its container.
                if (inside && !hasContainer) out.contained.push_back({s.entry.id, p.entry.id}), hasContainer = true;
            }
        }
        s.lane = lane;
        placed.push_back(s);
        out.placed.push_back(s.entry.id + ":" + std::to_string(lane) + (s.overflow ? "!" : ""));
    }
    return out;
}

} // namespace

// Crowded random days, from a few slots a row to hundreds: lanes, conflicts and containers are
// those of the pairwise rule.
TEST(LaneLayout, CrowdedDaysMatchThePairwiseRule) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // The first three seeds give 80, 160 and 240 entries; the fourth gives 1500.
        const int count = seed == 4 ? 1500 : 80 * int(seed);
        std::uniform_int_distribution<int> startOf(300, 1430), lengthOf(1, 150);
        std::vector<GridEntry> entries;
        for (int i = 0; i < count; ++i) {
            // Drawn in a statement of its own so that start always comes before length; inside one
            // call the order of the two draws would be unspecified. Starts from 300 put some
            // entries before the window, and since a start is at most 1430, the cap at 1440 still
            // leaves a positive length.
            const int start = startOf(random);
            entries.push_back(entry("e" + std::to_string(i), start, std::min(1440, start + lengthOf(random))));
        }
        const SlotLayout layout = layoutSlots(DayWindow(), entries);
        // An ordered map yields the rows from top to bottom, which the joined lists below need in
        // order to line up with the layout's own order.
        std::map<int, std::vector<SlotSegment>> byRow;
        for (const auto& s : layout.segments) {
            SlotSegment fresh = s;
            // Clears the layout's answer from the copy, so that the pairwise rule works out lanes
            // and overflow by itself.
            fresh.lane = 0, fresh.overflow = false;
            byRow[s.row].push_back(fresh);
        }
        std::vector<std::string> placed, wantPlaced;
        std::vector<LaneConflict> wantConflicts;
        std::vector<std::pair<std::string, std::string>> contained, wantContained;
        for (auto& [row, segments] : byRow) {
            PairwiseRow want = pairwiseRow(row, segments);
            wantPlaced.insert(wantPlaced.end(), want.placed.begin(), want.placed.end());
            wantConflicts.insert(wantConflicts.end(), want.conflicts.begin(), want.conflicts.end());
            wantContained.insert(wantContained.end(), want.contained.begin(), want.contained.end());
        }
        for (const auto& s : layout.segments)
            placed.push_back(s.entry.id + ":" + std::to_string(s.lane) + (s.overflow ? "!" : ""));
        for (const auto& [inner, outer] : layout.containedIn)
            contained.push_back({layout.segments[inner].entry.id, layout.segments[outer].entry.id});
        EXPECT_EQ(placed, wantPlaced);
        EXPECT_EQ(layout.conflicts, wantConflicts);
        // containedIn is keyed by segment index, which follows the rows in order too.
        EXPECT_EQ(contained, wantContained);
        // Makes sure the day was crowded enough; otherwise two empty conflict lists would count as
        // agreement.
        EXPECT_FALSE(layout.conflicts.empty());
    }
}
