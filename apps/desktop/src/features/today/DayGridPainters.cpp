/*
 * Computes the geometry and colours of the day grid from a SlotLayout and draws its backdrop,
 * ruler and continuation arrows with the QPainter it is given. The functions hold no grid state:
 * the caller passes layout, theme and size, and measuring helpers such as conflictColumnsOf and
 * rulerTicksOf feed the paint functions, so shading and ticks follow one calculation. Painting
 * goes from back to front, bands, then conflict shades, then lines. The one thing kept between
 * calls is a table of blended shade colours inside paintBackdrop.
 */
#include "apps/desktop/src/features/today/DayGridPainters.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <tuple>

namespace zp {

namespace {

// Source-over blending of ink, weakened by alpha, on base. With both colours opaque and alpha
// 0.22, a is 0.22 and keep 0.78, so each channel becomes 0.22 ink plus 0.78 base and the result
// stays opaque.
QColor overlay(QColor base, const QColor& ink, double alpha) {
    const double a = alpha * ink.alphaF();
    const double keep = base.alphaF() * (1 - a);
    const double out = a + keep;
    // Two fully transparent colours would make mix divide by zero.
    if (out <= 0) return base;
    auto mix = [&](double over, double under) { return (over * a + under * keep) / out; };
    return QColor::fromRgbF(float(mix(ink.redF(), base.redF())), float(mix(ink.greenF(), base.greenF())),
                            float(mix(ink.blueF(), base.blueF())), float(out));
}

} // namespace

std::vector<BandBox> bandBoxesOf(const SlotLayout& layout, const ThemeTokens& tokens) {
    const int cuts[5] = {0, 6, 12, 18, 24};
    const QColor colors[4] = {tokens.card, tokens.segmentTint1, tokens.segmentTint2, tokens.segmentTint3};
    std::vector<BandBox> out;
    const int ws = layout.window.startMinute(), we = layout.window.endMinute();
    for (int i = 0; i < 4; ++i) {
        const int start = std::max(cuts[i] * 60, ws);
        const int end = std::min(cuts[i + 1] * 60, we);
        // A band wholly outside the window is left out. For a window of 480 to 1320 the first band
        // becomes 480 to 360 and is skipped, while the second shrinks to 480 to 720.
        if (start >= end) continue;
        const double top = layout.yOfMinute(start);
        out.push_back({start / 60, end / 60, top, std::max(0.0, layout.yOfMinute(end) - top), colors[i]});
    }
    return out;
}

// The start rounds down and the end rounds up to quarters, so a partly touched quarter is shaded
// too. In a row beginning at 540, a conflict from 550 to 575 gives first 10 / 15 = 0 and end 49 /
// 15 = 3. The clamps keep the span inside the four columns, and an empty conflict still covers
// one.
ColumnSpan conflictColumnsOf(const LaneConflict& c, const DayWindow& window) {
    const int rowBegin = window.startMinute() + c.row * 60;
    const int first = std::clamp((c.startMinute - rowBegin) / 15, 0, 3);
    const int end = std::max(std::min((c.endMinute - rowBegin + 14) / 15, 4), first + 1);
    return {first, end};
}

void paintSlotGrid(QPainter& p, const QSizeF& size, const SlotLayout& layout, const ThemeTokens& t) {
    const double w = size.width();
    QColor shade = t.ink;
    shade.setAlphaF(0.05f);
    for (const auto& c : layout.conflicts) {
        // rowTops is read at row + 1 below, so a row outside the layout must not get through.
        if (c.row < 0 || c.row >= layout.rows()) continue;
        const ColumnSpan span = conflictColumnsOf(c, layout.window);
        p.fillRect(QRectF(QPointF(span.first * w / 4, layout.rowTops[c.row]),
                          QPointF(span.end * w / 4, layout.rowTops[c.row + 1])),
                   shade);
    }
    p.setPen(QPen(t.lineSoft, 1));
    // rowTops has one entry more than there are rows, which gives the closing line at the bottom.
    for (double y : layout.rowTops) p.drawLine(QPointF(0, y), QPointF(w, y));
    for (int j = 0; j <= 4; ++j) p.drawLine(QPointF(j * w / 4, 0), QPointF(j * w / 4, layout.totalHeight()));
}

void paintBackdrop(QPainter& p, const QSizeF& size, const SlotLayout& layout, const ThemeTokens& t) {
    const double w = size.width();
    const std::vector<BandBox> bands = bandBoxesOf(layout, t);
    for (const BandBox& b : bands) p.fillRect(QRectF(0, b.top, w, b.height), b.color);
    QColor shade = t.ink;
    shade.setAlphaF(0.05f);
    // How many conflicts shade each quarter of each row: a busy day stacks hundreds.
    std::map<std::pair<int, int>, int> counts;
    for (const auto& c : layout.conflicts) {
        if (c.row < 0 || c.row >= layout.rows()) continue;
        const ColumnSpan span = conflictColumnsOf(c, layout.window);
        for (int col = span.first; col < span.end; ++col) ++counts[{c.row, col}];
    }
    // The bands are opaque and even within a row, so k shades over one come out as one colour;
    // it is blended by a painter as the shades one by one would be.
    static std::map<std::tuple<QRgb, QRgb, int>, QColor> blended;
    // Returns under with k shades laid on it, from the table or blended now. The key holds both
    // colours, so a theme change finds no stale entry.
    auto colourOf = [&](const QColor& under, int k) {
        const auto key = std::make_tuple(under.rgba(), shade.rgba(), k);
        auto it = blended.find(key);
        if (it != blended.end()) return it->second;
        // Bounds the table, which lives as long as the program; cleared colours are simply blended
        // again.
        if (blended.size() > 4096) blended.clear();
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(under);
        {
            // The inner scope ends the painter before the pixel is read back.
            QPainter q(&one);
            for (int i = 0; i < k; ++i) q.fillRect(QRectF(0, 0, 1, 1), shade);
        }
        return blended.emplace(key, one.pixelColor(0, 0)).first->second;
    };
    for (const auto& [cell, k] : counts) {
        const auto [row, col] = cell;
        const double top = layout.rowTops[row], bottom = layout.rowTops[row + 1];
        // The band must hold the whole row; the tiny tolerance absorbs rounding in top plus
        // height.
        const BandBox* band = nullptr;
        for (const BandBox& b : bands)
            if (top >= b.top - 1e-9 && bottom <= b.top + b.height + 1e-9) band = &b;
        const QRectF cellRect(QPointF(col * w / 4, top), QPointF((col + 1) * w / 4, bottom));
        // Without one opaque colour beneath the cell the blend cannot be worked out beforehand, so
        // the shades are laid on one by one.
        if (!band || band->color.alpha() != 255) {
            for (int i = 0; i < k; ++i) p.fillRect(cellRect, shade);
            continue;
        }
        p.fillRect(cellRect, colourOf(band->color, k));
    }
    // Drawn last, since the cell fills would otherwise cover the lines.
    p.setPen(QPen(t.lineSoft, 1));
    for (double y : layout.rowTops) p.drawLine(QPointF(0, y), QPointF(w, y));
    for (int j = 0; j <= 4; ++j) p.drawLine(QPointF(j * w / 4, 0), QPointF(j * w / 4, layout.totalHeight()));
}

RulerTicks rulerTicksOf(const SlotLayout& layout) {
    RulerTicks out;
    out.hours = layout.rowTops;
    for (int r = 0; r < layout.rows(); ++r) out.halves.push_back(layout.rowTops[r] + layout.rowHeights[r] / 2);
    return out;
}

void paintRuler(QPainter& p, const QSizeF& size, const SlotLayout& layout, const ThemeTokens& t) {
    if (size.width() <= 0 || size.height() <= 0) return;
    // Half a pixel in, so the 1 px line fills the last pixel column instead of straddling two.
    const double x = size.width() - 0.5;
    const RulerTicks ticks = rulerTicksOf(layout);
    p.setPen(QPen(t.line, 1));
    p.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    p.setPen(QPen(t.lineStrong, 1));
    for (double y : ticks.hours) p.drawLine(QPointF(x - 6, y), QPointF(x, y));
    p.setPen(QPen(t.line, 1));
    for (double y : ticks.halves) p.drawLine(QPointF(x - 3, y), QPointF(x, y));
}

std::vector<SegmentMark> segmentMarksOf(const SlotLayout& layout) {
    std::vector<SegmentMark> out;
    for (int hour : {6, 12, 18}) {
        const int m = hour * 60;
        // The window's end is exclusive: a window of 360 to 1080 gets the marks for 6 and 12 but
        // none for 18.
        if (m < layout.window.startMinute() || m >= layout.window.endMinute()) continue;
        const int row = layout.rowOfMinute(m);
        out.push_back({hour, layout.rowTops[row] + (layout.rowHeights[row] - 1) / 2});
    }
    return out;
}

// Each arrow is two open strokes, the bent shaft and the head, which meet at the tip: (9.5, 6.5)
// for up, (2.5, 13.5) for down.
QPainterPath continueArrowPath(bool up) {
    QPainterPath path;
    auto polyline = [&path](std::initializer_list<QPointF> points) {
        if (points.size() < 2) return;
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it) path.lineTo(*it);
    };
    if (up) {
        polyline({{3.5, 1.5}, {3.5, 6.5}, {9.5, 6.5}});
        polyline({{6.8, 3.8}, {9.5, 6.5}, {6.8, 9.2}});
    } else {
        polyline({{8.5, 6.5}, {8.5, 13.5}, {2.5, 13.5}});
        polyline({{5.2, 10.8}, {2.5, 13.5}, {5.2, 16.2}});
    }
    return path;
}

void paintContinueArrow(QPainter& p, bool up, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A brush would fill the open strokes as if they were closed shapes.
    p.setBrush(Qt::NoBrush);
    p.drawPath(continueArrowPath(up));
}

// The first match wins, so a finished recurring entry keeps the recurring tint and its done state
// shows in the frame at most. Selection outranks hovering; the two overlays never add up.
QColor fillOfSlot(const GridEntry& e, const ThemeTokens& t, bool hovered, bool selected) {
    QColor fill;
    if (e.kind == SlotKind::habit) fill = t.slotHabitCheckinTint;
    else if (e.origin == GridOrigin::learning) fill = t.slotLearningTint;
    else if (e.origin == GridOrigin::recurring) fill = t.slotRecurringTint;
    else if (e.done) fill = t.slotDoneTint;
    else if (e.kind == SlotKind::backfill) fill = t.slotBackfillTint;
    else fill = t.slotPlanTint;
    if (selected) return overlay(fill, t.ink, 0.22);
    if (hovered) return overlay(fill, t.ink, 0.16);
    return fill;
}

QColor frameOfSlot(SlotKind kind, const ThemeTokens& t) {
    switch (kind) {
    case SlotKind::habit: return t.slotHabitInk;
    case SlotKind::backfill: return t.slotBackfillInk;
    case SlotKind::done: return t.slotDoneInk;
    case SlotKind::plannedOpen: return t.slotPlanInk;
    }
    // Reached just for a value outside the enum; the switch has no default, so compilers can warn
    // about a kind it lacks.
    return t.slotPlanInk;
}

QString stateLabelOfSlotKind(SlotKind kind, const AppLocalizations& l) {
    switch (kind) {
    case SlotKind::habit: return l.dayGridStateHabit();
    case SlotKind::backfill: return l.dayGridStateBackfill();
    case SlotKind::done: return l.dayGridStateDone();
    case SlotKind::plannedOpen: return l.dayGridStatePlan();
    }
    return l.dayGridStatePlan();
}

QString levelLabelOf(std::optional<Quadrant> q, const AppLocalizations& l) {
    if (!q) return l.dayGridLevelNone();
    switch (*q) {
    case Quadrant::q1: return l.dayGridLevelQ1();
    case Quadrant::q2: return l.dayGridLevelQ2();
    case Quadrant::q3: return l.dayGridLevelQ3();
    case Quadrant::q4: return l.dayGridLevelQ4();
    }
    return l.dayGridLevelNone();
}

// Top and height come from the layout's tile, left and width from the minutes. At width 400 a
// column is 100, so a segment from minute 15 to 45 of its row starts at 100 plus the inset and is
// 200 less two insets wide. Very short segments stop at width zero.
QRectF segmentRectOf(const SlotLayout& layout, const SlotSegment& s, double width) {
    const QRectF lanes = layout.tileRect(s, width);
    const double column = width / 4;
    const double left = (s.startMinute - s.rowStartMinute) / 15.0 * column + SlotLayout::tileInset;
    const double w = std::max(0.0, (s.endMinute - s.startMinute) / 15.0 * column - 2 * SlotLayout::tileInset);
    return QRectF(left, lanes.top(), w, lanes.height());
}

} // namespace zp
