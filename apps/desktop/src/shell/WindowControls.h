#pragma once

#include <QObject>
#include <QRect>

namespace zp {

// What the program's own title bar needs of the main window: the maximised state to draw,
// the four window actions, and where to report its maximise button.
class WindowControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool windowMaximized() const = 0;
    virtual void minimizeMainWindow() = 0;
    virtual void toggleMaximizeMainWindow() = 0;
    virtual void closeMainWindow() = 0;
    virtual void startWindowDrag() = 0;

    // Off until the shell set-up turns it on; then the maximise button reports its bounds.
    virtual bool nativeMaximizeButtonBounds() const = 0;
    virtual void reportMaximizeButtonBounds(const QRect& bounds) = 0;

Q_SIGNALS:
    void windowMaximizedChanged(bool maximized);
    void nativeMaximizeButtonBoundsChanged(bool enabled);
};

} // namespace zp
