#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zp {

// Without the system's frame the window's outermost pixels are its resize handles.
inline constexpr int kResizeBorder = 5;
// Near a corner, this far along an edge still grabs the corner.
inline constexpr int kResizeCorner = 14;

// The edges a point in window coordinates grabs; none inside the content or outside the window.
Qt::Edges resizeEdgesAt(const QSize& window, const QPoint& pos, int border = kResizeBorder,
                        int corner = kResizeCorner);
// The cursor that shows the edges; the arrow for none.
Qt::CursorShape resizeCursorFor(Qt::Edges edges);
// The geometry after dragging the edges by delta: the opposite edges stay put and the size never
// goes below minimum.
QRect resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

} // namespace zp
