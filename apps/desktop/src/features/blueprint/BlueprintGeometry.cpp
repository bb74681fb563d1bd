/*
 * Does the arithmetic for tag lists, bubble rectangles and wave lines, without widgets or
 * painting. Merging tags builds on the same rule as splitting them. The bubble functions first
 * limit the size to the overlay, then choose the place. A wave is fixed by its seed, so a repaint
 * gives the same line.
 */
#include "apps/desktop/src/features/blueprint/BlueprintGeometry.h"

#include <QRegularExpression>

#include <algorithm>

namespace zp {

std::vector<QString> splitPositionTags(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[、，,\\n]"));
    std::vector<QString> tags;
    for (const QString& piece : text.split(separators)) {
        const QString tag = piece.trimmed();
        if (tag.isEmpty() || std::find(tags.begin(), tags.end(), tag) != tags.end()) continue;
        tags.push_back(tag);
    }
    return tags;
}

std::vector<QString> mergePositionTags(const QString& stored, const QString& input) {
    std::vector<QString> tags = splitPositionTags(stored);
    for (const QString& tag : splitPositionTags(input))
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    return tags;
}

QString joinPositionTags(const std::vector<QString>& tags) {
    QStringList list(tags.begin(), tags.end());
    return list.join(QStringLiteral("、"));
}

namespace {

// Unlike std::clamp this accepts hi below lo, and lo then wins: with lo 8 and hi 2, as in an
// overlay 10 wide, the result is 8.
double clampLoose(double v, double lo, double hi) { return std::max(lo, std::min(v, std::max(lo, hi))); }

double bubbleLeft(QSizeF overlay, const QRectF& anchor, double w) {
    return clampLoose(anchor.left(), 8, overlay.width() - w - 8);
}

} // namespace

QRectF placeTagsBubble(QSizeF overlay, const std::optional<QRectF>& anchor, QSizeF bubble) {
    const double w = std::clamp(bubble.width(), 0.0, std::max(0.0, std::min(360.0, overlay.width() - 16)));
    const double h = std::clamp(bubble.height(), 0.0, std::max(0.0, overlay.height() - 16));
    if (!anchor) return {8, 8, w, h};
    const double below = anchor->bottom() + 8;
    double top = below;
    // Below must end 8 before the overlay's edge. With a height of 300, an anchor from 240 to 260
    // and a bubble of 100, below would end at 368, so top becomes 132; if above has no room
    // either, the bubble may cover its anchor.
    if (below + h > overlay.height() - 8) {
        const double above = anchor->top() - 8 - h;
        top = above >= 8 ? above : clampLoose(below, 8, overlay.height() - h - 8);
    }
    return {bubbleLeft(overlay, *anchor, w), top, w, h};
}

QRectF placeHintBubble(QSizeF overlay, const std::optional<QRectF>& anchor, QSizeF bubble) {
    double maxH = std::max(0.0, overlay.height() - 16);
    // Limits the height to the room above the anchor if that is at least 24: an anchor at 100
    // allows 84, which puts top at 8. With less room the bubble may cover the anchor.
    if (anchor && anchor->top() - 16 >= 24) maxH = std::min(maxH, anchor->top() - 16);
    const double w = std::clamp(bubble.width(), 0.0, std::max(0.0, std::min(280.0, overlay.width() - 16)));
    const double h = std::clamp(bubble.height(), 0.0, maxH);
    if (!anchor) return {8, 8, w, h};
    return {bubbleLeft(overlay, *anchor, w), std::max(8.0, anchor->top() - 8 - h), w, h};
}

std::vector<double> blueprintWaveLevels(std::int64_t seed) {
    std::uint32_t s = static_cast<std::uint32_t>(seed);
    double c = 0.5;
    std::vector<double> levels;
    levels.reserve(49);
    for (int i = 0; i <= 48; ++i) {
        s = (s * 1103515245u + 12345u) & 0x7FFFFFFFu;
        // The shifted value spans 0 to 8388607, so a step stays within 0.09 either way. Seed 0
        // gives s = 12345 and a first level of about 0.41.
        c += (static_cast<double>(s >> 8) / 8388607.0 - 0.5) * 0.18;
        c = std::clamp(c, 0.08, 0.92);
        levels.push_back(c);
    }
    return levels;
}

std::vector<QPointF> blueprintWavePolyline(std::int64_t seed, double amplitude, QSizeF size) {
    std::vector<QPointF> points;
    const std::vector<double> levels = blueprintWaveLevels(seed);
    points.reserve(levels.size());
    // Level 0.5 lies at half the height, and 48 steps put the last point on the right edge.
    for (int i = 0; i < static_cast<int>(levels.size()); ++i)
        points.emplace_back(i * size.width() / 48, ((levels[i] - 0.5) * amplitude * 2 + 0.5) * size.height());
    return points;
}

} // namespace zp
