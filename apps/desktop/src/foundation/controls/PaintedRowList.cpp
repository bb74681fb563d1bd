/*
 * Finds which painted row lies under a point or on screen, and keeps track of the hovered and the
 * keyboard row for lists that draw their own rows. Geometry comes from the subclass through
 * paintedRowCount and paintedRowRect, and the searches depend on the rows standing in order. Mouse
 * events go through hitAt to setHover, keyboard moves go through setCurrentRow, and both repaint
 * just the rows affected. After the rows change, a subclass corrects the stored row numbers
 * itself.
 */
#include "apps/desktop/src/foundation/controls/PaintedRowList.h"

#include <QMouseEvent>
#include <QScrollArea>

#include <algorithm>

namespace zp {

PaintedRowList::PaintedRowList(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    installPaintedRowsAccessible();
}

// Returns the row count when all rows end above y. With bottoms at 19, 39 and 59 and y = 25, the
// search tries row 1 (39, keep), then row 0 (19, too high) and returns 1.
int PaintedRowList::firstRowReaching(int y) const {
    int lo = 0, hi = paintedRowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (paintedRowRect(mid).bottom() < y) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int PaintedRowList::rowAt(QPoint pos) const {
    const int count = paintedRowCount();
    // Rows of a wrapping line share their top: look through those that reach down to pos.
    for (int row = firstRowReaching(pos.y()); row < count; ++row) {
        const QRect r = paintedRowRect(row);
        // Tops never decrease, so no later row can contain the point. A point in a gap between
        // rows ends here and gives -1.
        if (r.top() > pos.y()) break;
        if (r.contains(pos)) return row;
    }
    return -1;
}

PaintedHit PaintedRowList::hitAt(QPoint pos) const {
    const int row = rowAt(pos);
    return row < 0 ? PaintedHit{} : PaintedHit{row, partAt(row, pos)};
}

int PaintedRowList::partAt(int, QPoint) const { return 0; }

bool PaintedRowList::rowReachable(int row) const { return row >= 0 && row < paintedRowCount(); }

// With rows 20 pixels high and pixels 25 to 45 on screen, row 1 is the first to reach 25 and row
// 2, starting at 40, is the last to begin by 45, so the result is {1, 3}.
std::pair<int, int> PaintedRowList::paintedVisibleRows() const {
    if (!isVisible()) return {0, 0};
    const QRect seen = visibleRegion().boundingRect();
    if (seen.isEmpty()) return {0, 0};
    const int count = paintedRowCount();
    const int first = firstRowReaching(seen.top());
    int end = first;
    while (end < count && paintedRowRect(end).top() <= seen.bottom()) ++end;
    return {first, end};
}

// The search starts one step past from, so -1 with step 1 begins at row 0. A step of 0 asks about
// from itself and would otherwise loop forever.
int PaintedRowList::nextReachableRow(int from, int step) const {
    const int count = paintedRowCount();
    if (step == 0) return rowReachable(from) ? from : -1;
    for (int row = from + step; row >= 0 && row < count; row += step)
        if (rowReachable(row)) return row;
    return -1;
}

// Rows past the end count as none. Whether the keyboard may stop on the row is not checked here;
// nextReachableRow does that for callers.
void PaintedRowList::setCurrentRow(int row) {
    if (row >= paintedRowCount()) row = -1;
    if (row == current_) return;
    const int before = current_;
    current_ = row;
    repaintRow(before);
    repaintRow(row);
    // Runs after current_ is updated, so an override that reads currentRow sees the new row.
    currentRowChanged(before, row);
    if (row >= 0 && hasFocus()) notifyPaintedRowFocus(this, row);
}

void PaintedRowList::currentRowChanged(int, int) {}

void PaintedRowList::repaintRow(int row, int margin) {
    if (row < 0 || row >= paintedRowCount()) return;
    // The margin takes in what is drawn just outside the row's rectangle, such as a frame.
    update(paintedRowRect(row).adjusted(-margin, -margin, margin, margin));
}

void PaintedRowList::setHover(PaintedHit hit) {
    // Row and part are both compared, so moving within one part repaints nothing.
    if (hit == hovered_) return;
    const PaintedHit before = hovered_;
    hovered_ = hit;
    hoverChanged(before, hit);
}

void PaintedRowList::hoverChanged(PaintedHit before, PaintedHit now) {
    repaintRow(before.row);
    if (now.row != before.row) repaintRow(now.row);
}

void PaintedRowList::mouseMoveEvent(QMouseEvent* event) {
    setHover(hitAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void PaintedRowList::leaveEvent(QEvent* event) {
    setHover({});
    QWidget::leaveEvent(event);
}

void PaintedRowList::focusInEvent(QFocusEvent* event) {
    // current_ is set directly here, so currentRowChanged is not called for this change.
    if (!rowReachable(current_)) current_ = nextReachableRow(-1, 1);
    repaintRow(current_);
    notifyPaintedRowFocus(this, current_);
    QWidget::focusInEvent(event);
}

void PaintedRowList::focusOutEvent(QFocusEvent* event) {
    repaintRow(current_);
    QWidget::focusOutEvent(event);
}

void PaintedRowList::revealRow(int row) {
    if (row < 0 || row >= paintedRowCount()) return;
    const QRect r = paintedRowRect(row);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget() && scroll->widget()->isAncestorOf(this)) {
            const QPoint at = mapTo(scroll->widget(), r.center());
            // The vertical margin is measured from the row's centre: a row 30 high asks for 15 + 8
            // = 23 pixels each way, which shows the whole row and 8 pixels beyond it.
            scroll->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 8);
            return;
        }
}

} // namespace zp
