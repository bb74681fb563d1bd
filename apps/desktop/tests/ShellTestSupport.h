#pragma once

#include "apps/desktop/src/shell/WindowControls.h"

#include <QCoreApplication>

#include <vector>

namespace zp::test {

// The title bar's window, without a window: counts the actions, holds the maximised state.
class FakeWindowControls : public WindowControls {
public:
    bool maximized = false;
    bool nativeBounds = false;
    int minimizes = 0, toggles = 0, closes = 0, drags = 0;
    std::vector<QRect> reported;

    bool windowMaximized() const override { return maximized; }
    void minimizeMainWindow() override { ++minimizes; }
    void toggleMaximizeMainWindow() override {
        ++toggles;
        setMaximized(!maximized);
    }
    void closeMainWindow() override { ++closes; }
    void startWindowDrag() override { ++drags; }
    bool nativeMaximizeButtonBounds() const override { return nativeBounds; }
    void reportMaximizeButtonBounds(const QRect& bounds) override { reported.push_back(bounds); }

    void setMaximized(bool on) {
        if (on == maximized) return;
        maximized = on;
        Q_EMIT windowMaximizedChanged(on);
    }
    void enableBounds() {
        nativeBounds = true;
        Q_EMIT nativeMaximizeButtonBoundsChanged(true);
    }
};

// Delivers what is queued: layout requests, deferred deletes, zero-time timers.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace zp::test
