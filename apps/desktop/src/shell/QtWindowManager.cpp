/*
 * Drives the host's main window and reports its close requests and maximise changes to listeners.
 * Most calls reach the window through target(), which throws once it is gone. Listeners hear
 * nothing until ensureInitialized has installed the event filter, and nothing more after destroy
 * has removed it. The filter reads the flag set by setPreventClose to decide whether a close goes
 * to the listeners or on to the window itself.
 */
#include "apps/desktop/src/shell/QtWindowManager.h"

#include "apps/desktop/src/shell/FramelessWindowFrame.h"
#include "apps/desktop/src/shell/QtTrayService.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace zp {

QtWindowManager::QtWindowManager(QMainWindow& window, QObject* parent)
    : QObject(parent), windowObject_(&window) {}

QtWindowManager::~QtWindowManager() {
    if (windowObject_) windowObject_->removeEventFilter(this);
}

QMainWindow& QtWindowManager::target() {
    QMainWindow* w = window();
    if (!w) throw ShellPlatformError("the main window is gone");
    return *w;
}

void QtWindowManager::ensureInitialized() {
    QMainWindow& w = target();
    // Removing first keeps a repeated call from leaving more than one filter. The state read below
    // is the baseline, so only later changes are reported.
    w.removeEventFilter(this);
    w.installEventFilter(this);
    wasMaximized_ = w.isMaximized();
}

void QtWindowManager::setTitle(const QString& title) { target().setWindowTitle(title); }
QString QtWindowManager::title() { return target().windowTitle(); }
void QtWindowManager::setSize(const QSize& size) { target().resize(size); }
QSize QtWindowManager::size() { return target().size(); }
void QtWindowManager::setMinimumSize(const QSize& size) { target().setMinimumSize(size); }

void QtWindowManager::center() {
    QMainWindow& w = target();
    QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!screen) throw ShellPlatformError("no screen to centre the window on");
    const QRect area = screen->availableGeometry();
    // On a free area of 1920 x 1040 at the origin, the centre is (959, 519); a window of 1000 x
    // 700 then moves to (459, 169). The free area leaves out space reserved by the desktop, such
    // as a taskbar.
    w.move(area.center() - QPoint(w.width() / 2, w.height() / 2));
}

void QtWindowManager::hideTitleBar() {
    QMainWindow& w = target();
    const bool shown = w.isVisible();
    w.setWindowFlag(Qt::FramelessWindowHint, true);
    // Built once and reused by later calls; startDragging also takes its presence as the sign that
    // it should do the move.
    if (!frame_) frame_ = new FramelessWindowFrame(w);
    // Changing the flags hides a shown window.
    if (shown) w.show();
}

bool QtWindowManager::isVisible() { return target().isVisible(); }
void QtWindowManager::show() { target().show(); }
void QtWindowManager::hide() { target().hide(); }

void QtWindowManager::focus() {
    QMainWindow& w = target();
    // Raising and activating do not by themselves bring a minimised window back, so it is restored
    // first.
    if (w.isMinimized()) w.showNormal();
    w.raise();
    w.activateWindow();
}

bool QtWindowManager::isMaximized() { return target().isMaximized(); }
void QtWindowManager::maximize() { target().showMaximized(); }
void QtWindowManager::restore() { target().showNormal(); }
void QtWindowManager::minimize() { target().showMinimized(); }

void QtWindowManager::startDragging() {
    QMainWindow& w = target();
    QWindow* handle = w.windowHandle();
    // The native handle is null until the window has been created on the platform, usually when it
    // is first shown.
    if (!handle) throw ShellPlatformError("the main window has no native window yet");
    // Window managers without the move protocol leave the move to us.
    if (frame_)
        frame_->startMove();
    else
        handle->startSystemMove();
}

void QtWindowManager::setPreventClose(bool prevent) { preventClose_ = prevent; }
bool QtWindowManager::isPreventClose() { return preventClose_; }
void QtWindowManager::close() { target().close(); }

QFuture<void> QtWindowManager::destroy() {
    // The host owns the window and deletes it once the event loop has ended; here it only
    // leaves the screen, without the close handling that would hide it to the tray.
    if (QMainWindow* w = window()) {
        w->removeEventFilter(this);
        w->hide();
    }
    // The future is already finished when returned, also when the window was gone before the call.
    return QtFuture::makeReadyFuture();
}

void QtWindowManager::setMaximizeButtonBounds(const QRect& bounds) {
    maximizeButtonBounds_ = bounds;
    // The native side reads it from the window (snap layouts on Windows).
    if (QMainWindow* w = window()) w->setProperty("zenplotMaximizeButtonBounds", bounds);
}

void QtWindowManager::addListener(WindowListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void QtWindowManager::removeListener(WindowListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (!windowObject_ || watched != windowObject_.data()) return false;
    if (event->type() == QEvent::Close && preventClose_) {
        // Ignoring the event tells Qt that the close was refused, so the window stays open;
        // returning true below keeps the event from the window's own close handler.
        event->ignore();
        const auto listeners = listeners_;
        for (WindowListener* l : listeners) l->onWindowClose();
        return true;
    }
    if (event->type() == QEvent::WindowStateChange) {
        const bool maximized = static_cast<QWidget*>(watched)->isMaximized();
        // State changes also arrive for minimising and the like, so only a flip against the last
        // known value is reported. Minimising a normal window compares false with false and calls
        // nobody; maximising it goes from false to true and calls onWindowMaximize.
        if (maximized != wasMaximized_) {
            wasMaximized_ = maximized;
            const auto listeners = listeners_;
            for (WindowListener* l : listeners) maximized ? l->onWindowMaximize() : l->onWindowUnmaximize();
        }
    }
    return false;
}

ShellPlatform makeQtShellPlatform(QMainWindow& hostWindow) {
    ShellPlatform platform;
    // Neither object gets a Qt parent, which leaves the unique_ptrs as their sole owners.
    platform.windowManager = std::make_unique<QtWindowManager>(hostWindow);
    platform.tray = std::make_unique<QtTrayService>();
    return platform;
}

} // namespace zp
