#pragma once

#include "core_data/stores/SlotModel.h"

#include <QRectF>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// The part of one entry inside one hour row.
struct SlotSegment {
    GridEntry entry;
    int row = 0;
    int rowStartMinute = 0;
    int startMinute = 0;
    int endMinute = 0;
    int col = 0;  // first quarter column, 0..3
    int span = 1; // quarter columns covered, col + span <= 4
    int lane = 0; // 0..2
    bool head = false;
    bool overflow = false; // squeezed into a full row
    bool up = false;
    bool down = false;
};

// An overlap left by an overflowing segment.
struct LaneConflict {
    int row = 0;
    int lane = 0;
    int startMinute = 0;
    int endMinute = 0;
    std::string otherId;
    std::string entryId;
    bool contained = false;

    bool operator==(const LaneConflict&) const = default;
};

// The geometry of one day: rows, lanes, segments and where slots had to overlap.
struct SlotLayout {
    static constexpr int quarterMinutes = 15;
    static constexpr int maxLanes = 3;
    static constexpr double laneHeight = 22;
    static constexpr double minRowHeight = 44;
    static constexpr double tileInset = 2;
    static constexpr double tileHeight = 18;
    static constexpr double containedTileHeight = 14;

    DayWindow window;
    std::vector<double> rowHeights;
    std::vector<double> rowTops; // one more than rows; the last is the total height
    std::vector<int> laneCounts;
    // Rows ascending, within a row in placement order.
    std::vector<SlotSegment> segments;
    std::vector<LaneConflict> conflicts;
    // Index in segments of a contained overflowing segment -> index of its container.
    std::map<std::size_t, std::size_t> containedIn;

    int rows() const { return static_cast<int>(rowHeights.size()); }
    double totalHeight() const { return rowTops.empty() ? 0.0 : rowTops.back(); }
    int minuteAt(double y) const;
    double yOfMinute(int minute) const;
    int rowOfMinute(int minute) const;
    // The segment must be one of this layout's own.
    const SlotSegment* containerOf(const SlotSegment& segment) const;
    QRectF tileRect(const SlotSegment& segment, double width) const;
    // The room a tile's title has before the first tile drawn inside it; none without one.
    std::optional<double> titleLimitOf(const SlotSegment& segment, double gridWidth) const;
};

// "SlotSegment(p1 r3 lane0 09:30-10:00 col2×2 head=true overflow=false up=false down=true)".
std::string toText(const SlotSegment& segment);
// "LaneConflict(r4 lane2 10:05-10:20 a←b contained=false)".
std::string toText(const LaneConflict& conflict);

SlotLayout layoutSlots(const DayWindow& window, const std::vector<GridEntry>& entries);

} // namespace zp
