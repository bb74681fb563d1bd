/*
 * Works out which window edges a pointer position grabs, which cursor fits them and what rectangle
 * a drag produces. The functions keep no state; the edges found by resizeEdgesAt() serve as input
 * to the other two. A corner is simply two adjacent edges set together.
 */
#include "apps/desktop/src/shell/WindowFrameGeometry.h"

#include <algorithm>

namespace zp {

Qt::Edges resizeEdgesAt(const QSize& window, const QPoint& pos, int border, int corner) {
    const int w = window.width(), h = window.height();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= w || pos.y() >= h) return {};
    Qt::Edges edges;
    if (pos.x() < border) edges |= Qt::LeftEdge;
    if (pos.x() >= w - border) edges |= Qt::RightEdge;
    if (pos.y() < border) edges |= Qt::TopEdge;
    if (pos.y() >= h - border) edges |= Qt::BottomEdge;
    // Widens the corners along an edge that is already grabbed. With border 5 and corner 14, the
    // point (2, 10) touches only the left border, but 10 < 14 adds the top edge and makes it the
    // top-left corner.
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
        if (pos.y() < corner) edges |= Qt::TopEdge;
        else if (pos.y() >= h - corner) edges |= Qt::BottomEdge;
    }
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
        if (pos.x() < corner) edges |= Qt::LeftEdge;
        else if (pos.x() >= w - corner) edges |= Qt::RightEdge;
    }
    // A window too small for both handles of an axis keeps only one of them.
    if ((edges & Qt::LeftEdge) && (edges & Qt::RightEdge)) edges &= ~Qt::Edges(Qt::LeftEdge);
    if ((edges & Qt::TopEdge) && (edges & Qt::BottomEdge)) edges &= ~Qt::Edges(Qt::TopEdge);
    return edges;
}

Qt::CursorShape resizeCursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Left with top and right with bottom share one diagonal: the two flags are then both set
        // or both clear.
        const bool mainDiagonal = bool(edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal) return Qt::SizeHorCursor;
    if (vertical) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect resizedGeometry(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum) {
    int left = start.x(), top = start.y();
    // These bounds are exclusive, unlike QRect::right() and bottom(), which lie one pixel further
    // in.
    int right = start.x() + start.width(), bottom = start.y() + start.height();
    const int minW = std::max(minimum.width(), 1), minH = std::max(minimum.height(), 1);
    // The clamp moves only the dragged edge. From left 100 and right 500 with minimum width 300, a
    // delta of 150 gives min(250, 200) = 200, and the right edge stays at 500.
    if (edges & Qt::LeftEdge) left = std::min(left + delta.x(), right - minW);
    if (edges & Qt::RightEdge) right = std::max(right + delta.x(), left + minW);
    if (edges & Qt::TopEdge) top = std::min(top + delta.y(), bottom - minH);
    if (edges & Qt::BottomEdge) bottom = std::max(bottom + delta.y(), top + minH);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace zp
