#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zp {

// The tags of a positioning text: split at "、", "，", "," and line feeds, trimmed, blanks and
// repeats dropped, in order of first occurrence (case-sensitive).
std::vector<QString> splitPositionTags(const QString& text);
// The stored title's tags followed by the input's, each once.
std::vector<QString> mergePositionTags(const QString& stored, const QString& input);
QString joinPositionTags(const std::vector<QString>& tags);

// Where a bubble stands inside an overlay of the given size; the anchor is in overlay
// coordinates. The tag bubble prefers below its anchor, the hint above it.
QRectF placeTagsBubble(QSizeF overlay, const std::optional<QRectF>& anchor, QSizeF bubble);
QRectF placeHintBubble(QSizeF overlay, const std::optional<QRectF>& anchor, QSizeF bubble);

// The 49 points of one of the band's polylines. The generator keeps only 31 bits, so the
// sequence is the same in 32-bit arithmetic; the level is clamped to 0.08..0.92.
std::vector<QPointF> blueprintWavePolyline(std::int64_t seed, double amplitude, QSizeF size);
// The levels behind the polyline (0..1), for checking the clamp.
std::vector<double> blueprintWaveLevels(std::int64_t seed);

} // namespace zp
