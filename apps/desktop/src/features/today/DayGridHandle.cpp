/*
 * Turns mouse input on a strip along a tile's border into resize calls on the grid's controller,
 * and draws the small bar that marks the strip. A press only arms the handle. The first move past
 * the drag distance begins one of three kinds of resize, later moves feed it deltas, and the
 * release ends it, or counts as a tap when no drag began. Escape, a lost mouse grab or the
 * application's deactivation cancels it. While pressAt_ is set, a press is in progress.
 */
#include "apps/desktop/src/features/today/DayGridHandle.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/features/today/DayGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zp {

DayGridHandle::DayGridHandle(DayGrid* grid, Kind kind, QWidget* parent) : QWidget(parent), grid_(grid), kind_(kind) {
    setCursor(isEdge() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    setFocusPolicy(Qt::NoFocus);
}

QString DayGridHandle::keyOf(Kind kind, const std::string& entryId) {
    const QString id = QString::fromStdString(entryId);
    switch (kind) {
    case Kind::top: return QStringLiteral("day-grid-handle-start-") + id;
    case Kind::bottom: return QStringLiteral("day-grid-handle-end-") + id;
    case Kind::edgeStart: return QStringLiteral("day-grid-edge-handle-start-") + id;
    case Kind::edgeEnd: return QStringLiteral("day-grid-edge-handle-end-") + id;
    }
    return {};
}

// Below 18 pixels the handles shrink so that the top and bottom ones don't meet: a 10 pixel tile
// gives 4 each and leaves 2 between them. Under 6 pixels the minimum of 2 takes over.
double DayGridHandle::heightFor(double tileHeight) {
    if (tileHeight >= 18) return 7;
    return std::clamp((tileHeight - 2) / 2, 2.0, 7.0);
}

namespace {

QRect edgeRectOf(bool start, const QRectF& tileRect) {
    return (start ? QRectF(tileRect.left(), tileRect.top(), 12, tileRect.height())
                  : QRectF(tileRect.right() - 12, tileRect.top(), 12, tileRect.height()))
        .toAlignedRect();
}

// In a 12 by 40 handle the start bar sits at x 3 and the end bar at x 7, both at y 14.
QRectF edgeBarIn(bool start, const QSize& handle) {
    const double x = start ? 3 : handle.width() - 3 - 2;
    return QRectF(x, (handle.height() - 12) / 2.0, 2, 12);
}

void paintBar(QPainter& p, const QRectF& r, const QColor& bar) {
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    p.drawRoundedRect(r, 1, 1);
}

} // namespace

// During a drag the segment must stay with the same entry, because moves and the release read the
// id from segment_.
void DayGridHandle::place(const SlotSegment& segment, const QRectF& tileRect) {
    segment_ = segment;
    tileRect_ = tileRect;
    setObjectName(keyOf(kind_, segment.entry.id));
    const AppLocalizations& l = l10nOf(this);
    setAccessibleName(edge() == SlotEdge::start ? l.dayGridHandleStart() : l.dayGridHandleEnd());
    QRect r;
    const double h = heightFor(tileRect.height());
    switch (kind_) {
    case Kind::top: r = QRectF(tileRect.left(), tileRect.top(), tileRect.width(), h).toAlignedRect(); break;
    case Kind::bottom: r = QRectF(tileRect.left(), tileRect.bottom() - h, tileRect.width(), h).toAlignedRect(); break;
    case Kind::edgeStart: r = edgeRectOf(true, tileRect); break;
    case Kind::edgeEnd: r = edgeRectOf(false, tileRect); break;
    }
    setGeometry(r);
    // A move repaints by itself; only the edge bar's strength needs a repaint of its own.
    const bool lit = grid_->hoveredId() == segment.entry.id || grid_->selectedId() == segment.entry.id;
    if (lit != lit_) {
        lit_ = lit;
        update();
    }
}

// Draws the bar without a handle widget, using the same rectangle and strengths as paintEvent() so
// both look alike. Subtracting tileOrigin moves it into the coordinates of a painter that starts
// there.
void DayGridHandle::paintEdgeBar(QPainter& p, bool start, const QRectF& tileRect, const QPointF& tileOrigin,
                                 bool lit, const QColor& ink) {
    const QRect handle = edgeRectOf(start, tileRect);
    QColor bar = ink;
    bar.setAlphaF(lit ? 0.5f : 0.24f);
    paintBar(p, edgeBarIn(start, handle.size()).translated(QPointF(handle.topLeft()) - tileOrigin), bar);
}

QRect DayGridHandle::edgeRect(bool start, const QRectF& tileRect) { return edgeRectOf(start, tileRect); }

void DayGridHandle::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bar = t.ink;
    QRectF r;
    if (isEdge()) {
        bar.setAlphaF(lit_ ? 0.5f : 0.24f);
        r = edgeBarIn(kind_ == Kind::edgeStart, size());
    } else {
        bar.setAlphaF(0.45f);
        // Keeps the bar 2 pixels from the tile's outer border: in a 7 pixel bottom handle y is 3.
        const double y = kind_ == Kind::top ? 2 : height() - 2 - 2;
        r = QRectF((width() - 28) / 2.0, y, 28, 2);
    }
    paintBar(p, r, bar);
}

void DayGridHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Scene coordinates stay steady when place() moves the handle under the pointer; local ones
    // would shift with it.
    pressAt_ = last_ = event->scenePosition();
    pressLocalY_ = event->position().y();
    started_ = false;
    // The handle takes no focus, so only a filter on the whole application lets it see Escape.
    // Release and cancel() both remove it.
    qApp->installEventFilter(this);
    event->accept();
}

void DayGridHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF now = event->scenePosition();
    DayGridController& c = grid_->controller();
    const std::string& id = segment_.entry.id;
    if (!started_) {
        const QPointF d = now - *pressAt_;
        if (std::abs(d.x()) + std::abs(d.y()) < QApplication::startDragDistance()) return;
        started_ = true;
        // The first move past the threshold decides the axis of an edge handle.
        horizontal_ = isEdge() && std::abs(d.x()) > std::abs(d.y());
        // An edge handle starts at the tile's top, so top 120 plus a press at 15 gives the
        // pointer's y, 135.
        if (!isEdge()) c.beginResize(id, edge(), tileRect_.top());
        else if (horizontal_) c.beginEdgeResize(id, edge(), grid_->gridWidth() / 4);
        else c.beginEdgeVerticalResize(id, edge(), tileRect_.top() + pressLocalY_);
        // The first delta counts from the press, so the pixels spent on the threshold aren't lost:
        // pressed at 100 and now at 112 gives 12.
        last_ = *pressAt_;
    }
    const QPointF d = now - last_;
    last_ = now;
    if (!isEdge()) c.updateResize(id, d.y());
    else if (horizontal_) c.updateEdgeResize(id, d.x());
    else c.updateEdgeVerticalResize(id, d.y());
}

void DayGridHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return;
    // The press state is cleared before the controller is called, since a tap can open the details
    // and a later cancel must not hit a finished press.
    const bool started = started_;
    qApp->removeEventFilter(this);
    pressAt_.reset();
    started_ = false;
    if (started) grid_->controller().endResize(segment_.entry.id);
    else grid_->controller().onTap(segment_.entry.id);
}

// A press that hasn't become a drag is dropped silently, with neither a tap nor a resize call.
void DayGridHandle::cancel() {
    qApp->removeEventFilter(this);
    const bool started = started_;
    pressAt_.reset();
    started_ = false;
    if (started) grid_->controller().cancelResize();
}

bool DayGridHandle::eventFilter(QObject*, QEvent* event) {
    if (pressAt_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        // Swallows the key, so Escape ends the drag and does nothing else.
        return true;
    }
    if (pressAt_ && event->type() == QEvent::ApplicationDeactivate) cancel();
    return false;
}

bool DayGridHandle::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse && pressAt_) cancel();
    return QWidget::event(event);
}

void DayGridHandle::enterEvent(QEnterEvent*) { grid_->setHovered(segment_.entry.id); }
void DayGridHandle::leaveEvent(QEvent*) { grid_->setHovered(std::nullopt, segment_.entry.id); }

} // namespace zp
