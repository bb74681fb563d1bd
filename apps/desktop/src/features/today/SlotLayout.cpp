/*
 * Turns a day's entries into tiles on a grid of hour rows, and answers questions about that grid.
 * layoutSlots cuts each entry at the hour lines, spreads the pieces of a row over at most three
 * lanes, records overlaps that could not be avoided, and last derives row heights from the lane
 * counts. The SlotLayout methods only read that result: they convert between minutes and vertical
 * positions and compute tile rectangles. Containment is stored by index into segments, so
 * reordering that vector would break it.
 */
#include "apps/desktop/src/features/today/SlotLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace zp {

namespace {

// One lane of a row while the row is laid out. Segments arrive by start, so one that ends at or
// before a newcomer's start overlaps no later segment either.
struct LaneSweep {
    // Latest end of the lane in minutes of the day, unlike endsAt, which counts from the row's
    // start.
    int end = 0;
    // Placed segments by their end minute within the row (1..60): the overlap sums need no walk.
    std::array<int, 61> endsAt{};
    // Indexes of placed segments in placement order; those ended are dropped as met.
    std::vector<std::size_t> live;

    // Summed overlap of the placed segments with [start, end), both within the row.
    int overlapWith(int start, int stop) const {
        // Every placed segment started at or before start, so one ending at m shares min(stop, m)
        // - start minutes with the range. For [30, 45) and placed ends 40 and 60 the sum is 10 +
        // 15 = 25. Starting at start + 1 skips segments that have already ended.
        int sum = 0;
        for (int m = start + 1; m <= 60; ++m)
            if (endsAt[std::size_t(m)]) sum += endsAt[std::size_t(m)] * (std::min(stop, m) - start);
        return sum;
    }
};

} // namespace

SlotLayout layoutSlots(const DayWindow& window, const std::vector<GridEntry>& entries) {
    const int rows = window.endHour() - window.startHour();
    const int ws = window.startMinute();
    const int we = window.endMinute();

    std::vector<std::vector<SlotSegment>> byRow(rows);
    for (const auto& entry : entries) {
        // Entries are clipped to the window; one that lies wholly outside it or has no length
        // yields no segment.
        const int c = std::max(entry.startMinute, ws);
        const int e = std::min(entry.endMinute, we);
        if (c >= e) continue;
        // The - 1 keeps an end on the hour out of the next row: with ws = 480, an end of 600 gives
        // 119 / 60 = row 1, not row 2.
        const int last = std::min((e - ws - 1) / 60, rows - 1);
        for (int i = (c - ws) / 60; i <= last; ++i) {
            const int rowStart = ws + 60 * i;
            const int segStart = std::max(rowStart, c);
            const int segEnd = std::min(rowStart + 60, e);
            if (segStart >= segEnd) continue;
            SlotSegment s{.entry = entry, .row = i, .rowStartMinute = rowStart, .startMinute = segStart,
                          .endMinute = segEnd};
            // The start rounds down to a quarter and the end rounds up, so a tile covers each
            // quarter it touches. A piece from minute 5 to 20 gets col 0, and its end column is 34
            // / 15 = 2, so span is 2.
            s.col = std::clamp((segStart - rowStart) / 15, 0, 3);
            const int endCol = std::clamp((segEnd - rowStart + 14) / 15, s.col + 1, 4);
            s.span = endCol - s.col;
            byRow[i].push_back(std::move(s));
        }
    }

    SlotLayout layout;
    layout.window = window;
    layout.laneCounts.assign(rows, 0);
    std::unordered_set<std::string> seen;
    for (int r = 0; r < rows; ++r) {
        auto& row = byRow[r];
        // LaneSweep relies on ascending starts. End and id settle ties, so the result does not
        // depend on the input order of entries with different ids.
        std::sort(row.begin(), row.end(), [](const SlotSegment& a, const SlotSegment& b) {
            if (a.startMinute != b.startMinute) return a.startMinute < b.startMinute;
            if (a.endMinute != b.endMinute) return a.endMinute < b.endMinute;
            return a.entry.id < b.entry.id;
        });
        std::vector<LaneSweep> lanes;
        lanes.reserve(SlotLayout::maxLanes);
        const int rowStart = ws + 60 * r;
        for (auto& s : row) {
            const int start = s.startMinute - rowStart;
            const int end = s.endMinute - rowStart;
            int lane = -1;
            // First fit: the lowest lane that is free at this start. Ends are exclusive, so
            // 10:00-10:20 and 10:20-10:40 share a lane.
            for (std::size_t l = 0; l < lanes.size(); ++l)
                if (lanes[l].end <= s.startMinute) {
                    lane = static_cast<int>(l);
                    lanes[l].end = s.endMinute;
                    break;
                }
            if (lane < 0 && static_cast<int>(lanes.size()) < SlotLayout::maxLanes) {
                lane = static_cast<int>(lanes.size());
                lanes.emplace_back().end = s.endMinute;
            }
            if (lane < 0) {
                // The lane of least summed overlap, the lowest on a tie.
                int bestSum = std::numeric_limits<int>::max();
                // All three lanes exist by now, since a missing one would have been opened above.
                for (int l = 0; l < SlotLayout::maxLanes; ++l)
                    if (const int sum = lanes[std::size_t(l)].overlapWith(start, end); sum < bestSum) {
                        bestSum = sum;
                        lane = l;
                    }
                s.overflow = true;
                // A short overflowing segment must not free the lane early: squeezed in until
                // 10:30 beside one that runs until 10:50, it leaves the end at 10:50.
                lanes[std::size_t(lane)].end = std::max(lanes[std::size_t(lane)].end, s.endMinute);
            }
            s.lane = lane;
            // Rows are visited from the top and seen spans all of them, so only the first placed
            // segment of an id becomes the head.
            s.head = seen.insert(s.entry.id).second;

            const std::size_t index = layout.segments.size();
            layout.segments.push_back(s);
            LaneSweep& sweep = lanes[std::size_t(lane)];
            if (s.overflow) {
                // Every live segment of the lane started no later and ends after this start:
                // each overlaps, in placement order.
                std::size_t kept = 0;
                // Compacts live in place while reading it; kept never passes the read position.
                // Dropping ended segments is final, because later starts are no earlier.
                for (std::size_t j : sweep.live) {
                    const SlotSegment& other = layout.segments[j];
                    if (other.endMinute <= s.startMinute) continue;
                    sweep.live[kept++] = j;
                    const bool contained = s.startMinute >= other.startMinute && s.endMinute <= other.endMinute;
                    layout.conflicts.push_back({.row = r,
                                                .lane = lane,
                                                .startMinute = std::max(s.startMinute, other.startMinute),
                                                .endMinute = std::min(s.endMinute, other.endMinute),
                                                .otherId = other.entry.id,
                                                .entryId = s.entry.id,
                                                .contained = contained});
                    // try_emplace keeps the first container in placement order. Further segments
                    // that also enclose this one add conflicts but do not replace it.
                    if (contained) layout.containedIn.try_emplace(index, j);
                }
                sweep.live.resize(kept);
            }
            // Added after the conflict scan, so that a segment is not compared with itself.
            sweep.live.push_back(index);
            ++sweep.endsAt[std::size_t(end)];
        }
        layout.laneCounts[r] = static_cast<int>(lanes.size());
    }

    // The links need every row placed first, because down looks at the following row. An entry
    // over rows 1 to 3 gets down in row 1, both in row 2 and up in row 3. Matching goes by id.
    std::unordered_map<std::string, std::set<int>> rowsOfEntry;
    for (const auto& s : layout.segments) rowsOfEntry[s.entry.id].insert(s.row);
    for (auto& s : layout.segments) {
        const auto& own = rowsOfEntry[s.entry.id];
        s.up = own.count(s.row - 1) > 0;
        s.down = own.count(s.row + 1) > 0;
    }

    // Running sum of the heights. Up to two lanes fit the minimum of 44 and three need 66, so rows
    // with one and three lanes give the tops 0, 44 and 110.
    layout.rowTops.push_back(0.0);
    for (int r = 0; r < rows; ++r) {
        const double h = std::max(layout.laneCounts[r] * SlotLayout::laneHeight, SlotLayout::minRowHeight);
        layout.rowHeights.push_back(h);
        layout.rowTops.push_back(layout.rowTops.back() + h);
    }
    return layout;
}

// Inverse of yOfMinute, rounded to the nearest minute. A y on a row border counts for the lower
// row, and the very bottom gives the end of the last row. With 44 high rows and a window from 480,
// y = 55 is a quarter into row 1: 480 + 60 + 15 = 555.
int SlotLayout::minuteAt(double y) const {
    const int ws = window.startMinute();
    if (rowHeights.empty()) return ws;
    y = std::clamp(y, 0.0, totalHeight());
    int row = 0;
    while (row + 1 < rows() && rowTops[row + 1] <= y) ++row;
    const double h = rowHeights[row];
    const double fraction = h > 0 ? (y - rowTops[row]) / h : 0.0;
    return ws + 60 * row + static_cast<int>(std::lround(fraction * 60));
}

// Minutes outside the window go to the nearest row. The window's end also belongs to the last row,
// which lets yOfMinute return the bottom edge for it.
int SlotLayout::rowOfMinute(int minute) const {
    return std::clamp((minute - window.startMinute()) / 60, 0, std::max(rows() - 1, 0));
}

double SlotLayout::yOfMinute(int minute) const {
    if (rowHeights.empty()) return 0.0;
    const int row = rowOfMinute(minute);
    const double within = minute - window.startMinute() - 60.0 * row;
    return rowTops[row] + within / 60.0 * rowHeights[row];
}

// Identifies the segment by its address within segments, so a copy gets nullptr even if it is
// equal. The returned pointer lasts only as long as the vector is left unchanged.
const SlotSegment* SlotLayout::containerOf(const SlotSegment& segment) const {
    if (segments.empty() || &segment < segments.data() || &segment >= segments.data() + segments.size())
        return nullptr;
    auto it = containedIn.find(static_cast<std::size_t>(&segment - segments.data()));
    return it == containedIn.end() ? nullptr : &segments[it->second];
}

// Columns come from the segment itself, but row and lane come from its container if it has one. At
// width 400, col 1 and span 2 reach from 102 to 298, which leaves an inset of 2 on both sides.
QRectF SlotLayout::tileRect(const SlotSegment& segment, double width) const {
    const double quarter = width / 4;
    const SlotSegment* container = containerOf(segment);
    const SlotSegment& anchor = container ? *container : segment;
    const double rowTop = rowTops[anchor.row];
    double top = laneCounts[anchor.row] < 2 ? rowTop + tileInset : rowTop + anchor.lane * laneHeight + tileInset;
    double bottom = top + tileHeight;
    if (container) {
        // Drawn inside the tile it overlaps wholly.
        top += tileInset;
        // Inset 2 plus height 14 leaves 2 below, so the inner tile sits centred in the 18 high
        // container.
        bottom = top + containedTileHeight;
    }
    const double left = segment.col * quarter + tileInset;
    const double right = left + segment.span * quarter - 2 * tileInset;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// containedIn is keyed by the inner segment, so finding a container's inner tiles takes a walk
// over the whole map. The limit is the smallest distance between left edges: at width 400, a
// container at col 0 with an inner tile at col 2 gives 200. It is 0 if both start in the same
// quarter.
std::optional<double> SlotLayout::titleLimitOf(const SlotSegment& segment, double gridWidth) const {
    if (segments.empty() || &segment < segments.data() || &segment >= segments.data() + segments.size())
        return std::nullopt;
    const std::size_t own = static_cast<std::size_t>(&segment - segments.data());
    const double quarter = gridWidth / 4;
    const double left = segment.col * quarter + tileInset;
    std::optional<double> limit;
    for (const auto& [inner, container] : containedIn) {
        if (container != own) continue;
        const double d = segments[inner].col * quarter + tileInset - left;
        if (!limit || d < *limit) limit = d;
    }
    return limit;
}

namespace {
const char* flag(bool b) { return b ? "true" : "false"; }
} // namespace

std::string toText(const SlotSegment& s) {
    return "SlotSegment(" + s.entry.id + " r" + std::to_string(s.row) + " lane" + std::to_string(s.lane) + " " +
           formatMinute(s.startMinute) + "-" + formatMinute(s.endMinute) + " col" + std::to_string(s.col) + "×" +
           std::to_string(s.span) + " head=" + flag(s.head) + " overflow=" + flag(s.overflow) + " up=" + flag(s.up) +
           " down=" + flag(s.down) + ")";
}

// The id before the arrow is the segment placed earlier, the one after it the overflowing
// newcomer.
std::string toText(const LaneConflict& c) {
    return "LaneConflict(r" + std::to_string(c.row) + " lane" + std::to_string(c.lane) + " " +
           formatMinute(c.startMinute) + "-" + formatMinute(c.endMinute) + " " + c.otherId + "←" + c.entryId +
           " contained=" + flag(c.contained) + ")";
}

} // namespace zp
