#pragma once

#include "apps/desktop/src/shell/ShellPlatform.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>


namespace zp {

class FramelessWindowFrame;

// The window manager over the host's main window. Close requests and maximise changes are
// watched with an event filter, so the host's own close handling runs only when prevent-close
// is off.
class QtWindowManager : public QObject, public WindowManager {
    Q_OBJECT
public:
    explicit QtWindowManager(QMainWindow& window, QObject* parent = nullptr);
    ~QtWindowManager() override;

    void ensureInitialized() override;
    void setTitle(const QString& title) override;
    QString title() override;
    void setSize(const QSize& size) override;
    QSize size() override;
    void setMinimumSize(const QSize& size) override;
    void center() override;
    void hideTitleBar() override;

    bool isVisible() override;
    void show() override;
    void hide() override;
    void focus() override;
    bool isMaximized() override;
    void maximize() override;
    void restore() override;
    void minimize() override;
    void startDragging() override;

    void setPreventClose(bool prevent) override;
    bool isPreventClose() override;
    void close() override;
    QFuture<void> destroy() override;

    void setMaximizeButtonBounds(const QRect& bounds) override;
    QRect maximizeButtonBounds() const { return maximizeButtonBounds_; }

    void addListener(WindowListener* listener) override;
    void removeListener(WindowListener* listener) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& target();

    // Null once the window is gone, and while it is being destroyed (it is no QMainWindow any
    // more then, and its children may still call in).
    QMainWindow* window() const { return qobject_cast<QMainWindow*>(windowObject_.data()); }

    QPointer<QObject> windowObject_;
    std::vector<WindowListener*> listeners_;
    bool preventClose_ = false;
    bool wasMaximized_ = false;
    QRect maximizeButtonBounds_;
    // The resize handles and the move that stand in for the hidden system frame.
    QPointer<FramelessWindowFrame> frame_;
};

} // namespace zp
