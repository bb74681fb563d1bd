/*
 * Lets a frameless window be resized at its edges and moved by the pointer, by filtering events of
 * both the widget and its native window. Hovering picks the cursor, and a left press on an edge
 * asks the system to resize. If the system declines, tracking_ is set and follow places the window
 * from the distance the pointer has gone. startMove uses the same fallback, with empty edges_
 * standing for a move.
 */
#include "apps/desktop/src/shell/FramelessWindowFrame.h"

#include "apps/desktop/src/shell/WindowFrameGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace zp {

FramelessWindowFrame::FramelessWindowFrame(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
    attach();
}

FramelessWindowFrame::~FramelessWindowFrame() {
    // The override cursor applies to the whole application, so it must be taken back before this
    // object goes.
    showCursorFor({});
    if (handle_) handle_->removeEventFilter(this);
    window_.removeEventFilter(this);
}

// The native window comes and goes (flag changes re-create it); mouse events are watched on it
// so that they are seen before any child widget takes them.
void FramelessWindowFrame::attach() {
    QWindow* handle = window_.windowHandle();
    if (handle == handle_) return;
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_) handle_->installEventFilter(this);
}

// Equal minimum and maximum sizes mean a fixed-size window, which gets no handles.
bool FramelessWindowFrame::handlesEnabled() const {
    return window_.windowFlags().testFlag(Qt::FramelessWindowHint) &&
           !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) &&
           window_.minimumSize() != window_.maximumSize();
}

void FramelessWindowFrame::showCursorFor(Qt::Edges edges) {
    // Override cursors form a stack. Restoring the old one before setting the next keeps at most
    // one of ours on it, and an unchanged edge leaves it untouched.
    if (edges == hoverEdges_ && cursorOverridden_ == bool(edges)) return;
    hoverEdges_ = edges;
    if (cursorOverridden_) QGuiApplication::restoreOverrideCursor();
    cursorOverridden_ = bool(edges);
    if (cursorOverridden_) QGuiApplication::setOverrideCursor(QCursor(resizeCursorFor(edges)));
}

void FramelessWindowFrame::startMove() {
    attach();
    if (handle_ && handle_->startSystemMove()) return;
    tracking_ = true;
    // The press belongs to the title bar, so its release must not be swallowed here.
    ownPress_ = false;
    edges_ = {};
    startPointer_ = QCursor::pos();
    startGeometry_ = window_.geometry();
}

void FramelessWindowFrame::follow(const QPoint& globalPos) {
    // Measured from the start, not from the last event, so errors do not add up. With the pointer
    // going from (100, 100) to (130, 90), a window that began at (50, 50) moves to (80, 40).
    const QPoint delta = globalPos - startPointer_;
    if (!edges_) {
        window_.move(startGeometry_.topLeft() + delta);
        return;
    }
    window_.setGeometry(resizedGeometry(startGeometry_, edges_, delta, window_.minimumSize()));
}

bool FramelessWindowFrame::handleMouse(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint local = mouse->position().toPoint();
    const QPoint global = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseMove:
        if (tracking_) {
            // The release was missed, so tracking ends here; otherwise the window would stick to
            // the pointer.
            if (!(mouse->buttons() & Qt::LeftButton)) {
                tracking_ = false;
                return false;
            }
            follow(global);
            return true;
        }
        // With a button held, a drag in the content may cross the edge, and the cursor should not
        // change for it.
        if (mouse->buttons() == Qt::NoButton)
            showCursorFor(handlesEnabled() ? resizeEdgesAt(handle_->size(), local) : Qt::Edges());
        return false;
    case QEvent::MouseButtonPress: {
        // A resize the window manager took over ends without a release reaching us.
        ownPress_ = false;
        if (mouse->button() != Qt::LeftButton || !handlesEnabled()) return false;
        const Qt::Edges edges = resizeEdgesAt(handle_->size(), local);
        if (!edges) return false;
        if (!handle_->startSystemResize(edges)) {
            tracking_ = true;
            edges_ = edges;
            startPointer_ = global;
            startGeometry_ = window_.geometry();
        }
        // The press was the handle's; the content under it never sees it.
        ownPress_ = true;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton) return false;
        tracking_ = false;
        // A release that ends a title-bar move still reaches the title bar.
        const bool own = ownPress_;
        ownPress_ = false;
        return own;
    }
    default:
        return false;
    }
}

bool FramelessWindowFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) attach();
        // No Leave event may follow in these cases, and the resize cursor would stay on.
        if (event->type() == QEvent::Hide || event->type() == QEvent::WindowStateChange) showCursorFor({});
        return false;
    }
    if (watched != handle_) return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return handleMouse(event);
    case QEvent::Leave:
        // During our own resize the pointer may leave the window, and the cursor must last until
        // the drag ends.
        if (!tracking_) showCursorFor({});
        return false;
    default:
        return false;
    }
}

} // namespace zp
