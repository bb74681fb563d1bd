#pragma once

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/features/today/SlotLayout.h"
#include "core_domain/Enums.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

namespace zp {

class AppLocalizations;

// One tinted quarter of the day, clipped to the window, in grid coordinates.
struct BandBox {
    int startHour = 0;
    int endHour = 0;
    double top = 0;
    double height = 0;
    QColor color;
};
// The bands 00–06, 06–12, 12–18 and 18–24 that reach into the window, top to bottom.
std::vector<BandBox> bandBoxesOf(const SlotLayout& layout, const ThemeTokens& tokens);

// The quarter columns [first, end) a lane conflict shades in its row.
struct ColumnSpan {
    int first = 0;
    int end = 1;
    bool operator==(const ColumnSpan&) const = default;
};
ColumnSpan conflictColumnsOf(const LaneConflict& conflict, const DayWindow& window);

// Conflict shading under the quarter-hour lines, over the whole grid area.
void paintSlotGrid(QPainter& painter, const QSizeF& size, const SlotLayout& layout, const ThemeTokens& tokens);
// The bands with the conflict shading and lines over them: the same pixels as the bands, then
// paintSlotGrid, with each shaded quarter of a row filled once.
void paintBackdrop(QPainter& painter, const QSizeF& size, const SlotLayout& layout, const ThemeTokens& tokens);

// Where the ruler's ticks go: an hour tick at every row top (the total height included) and a
// half-hour tick in the middle of each row.
struct RulerTicks {
    std::vector<double> hours;
    std::vector<double> halves;
};
RulerTicks rulerTicksOf(const SlotLayout& layout);
// Nothing for an empty size.
void paintRuler(QPainter& painter, const QSizeF& size, const SlotLayout& layout, const ThemeTokens& tokens);

// The 06:00, 12:00 and 18:00 marks that fall inside the window, with their y.
struct SegmentMark {
    int hour = 0;
    double y = 0;
};
std::vector<SegmentMark> segmentMarksOf(const SlotLayout& layout);

// The bent arrow of a tile whose entry comes from the row above (up) or goes on below, in a
// 12 × 20 box.
QPainterPath continueArrowPath(bool up);
void paintContinueArrow(QPainter& painter, bool up, const QColor& color);

// A tile's fill, its frame colour and the labels its hover card shows.
QColor fillOfSlot(const GridEntry& entry, const ThemeTokens& tokens, bool hovered, bool selected);
QColor frameOfSlot(SlotKind kind, const ThemeTokens& tokens);
QString stateLabelOfSlotKind(SlotKind kind, const AppLocalizations& l10n);
QString levelLabelOf(std::optional<Quadrant> quadrant, const AppLocalizations& l10n);

// A segment's tile: at minute precision across its row, lane and height from the layout.
QRectF segmentRectOf(const SlotLayout& layout, const SlotSegment& segment, double width);

} // namespace zp
