#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QWidget;
class QWindow;

namespace zp {

// The resize handles of a window without the system's frame: the outermost pixels show the
// resize cursors and a press there resizes. The window manager does the work where it offers
// to (startSystemResize, startSystemMove); where it does not, the window follows the pointer
// until the button is released. A child of the window.
class FramelessWindowFrame : public QObject {
    Q_OBJECT
public:
    explicit FramelessWindowFrame(QWidget& window);
    ~FramelessWindowFrame() override;

    // Moves the window with the pointer, which is already pressed on the program's title bar.
    void startMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    bool handlesEnabled() const;
    void showCursorFor(Qt::Edges edges);
    bool handleMouse(QEvent* event);
    void follow(const QPoint& globalPos);

    QWidget& window_;
    QPointer<QWindow> handle_;
    Qt::Edges hoverEdges_;
    bool cursorOverridden_ = false;

    // A move or resize we carry out ourselves.
    bool tracking_ = false;
    bool ownPress_ = false;
    Qt::Edges edges_;
    QPoint startPointer_;
    QRect startGeometry_;
};

} // namespace zp
