#pragma once

#include "core_domain/Errors.h"

#include <QFuture>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QMainWindow;

namespace zp {

// A window or tray call that did not work; what() is the text the start-up log shows.
class ShellPlatformError : public ZenPlotException {
public:
    using ZenPlotException::ZenPlotException;
};

// Events of the main window. A close request reaches onWindowClose only while prevent-close
// is on; otherwise the window simply closes.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void onWindowClose() {}
    virtual void onWindowMaximize() {}
    virtual void onWindowUnmaximize() {}
};

// What the program does with its main window. Calls throw ShellPlatformError when they fail.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual void ensureInitialized() = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() = 0;
    virtual void setSize(const QSize& size) = 0;
    virtual QSize size() = 0;
    virtual void setMinimumSize(const QSize& size) = 0;
    virtual void center() = 0;
    // Hides the system title bar; the program draws its own.
    virtual void hideTitleBar() = 0;

    virtual bool isVisible() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isMaximized() = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual void startDragging() = 0;

    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() = 0;
    // Asks the window to close, as the system's close command does.
    virtual void close() = 0;
    // Finishes when the window is gone; it may never finish.
    virtual QFuture<void> destroy() = 0;

    // Where the program's maximise button sits, in window coordinates; empty when it is gone.
    virtual void setMaximizeButtonBounds(const QRect& bounds) = 0;

    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;
};

class TrayListener {
public:
    virtual ~TrayListener() = default;
    virtual void onTrayIconMouseDown() {}
    virtual void onTrayIconRightMouseDown() {}
};

// One entry of the tray menu; an entry without action does nothing when chosen.
struct TrayMenuEntry {
    QString key;
    QString label;
    std::function<void()> action;
};

// The notification-area icon. Calls throw ShellPlatformError when they fail.
class TrayService {
public:
    virtual ~TrayService() = default;

    // An asset path such as "assets/tray_icon_light.png" (see ShellAssets).
    virtual void setIcon(const QString& assetPath) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setContextMenu(const QList<TrayMenuEntry>& entries) = 0;
    // Opens the menu at the pointer.
    virtual void popUpContextMenu() = 0;
    virtual void destroy() = 0;

    virtual void addListener(TrayListener* listener) = 0;
    virtual void removeListener(TrayListener* listener) = 0;
};

// The window manager and tray of one main window.
struct ShellPlatform {
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<TrayService> tray;
};
using ShellPlatformFactory = std::function<ShellPlatform(QMainWindow& hostWindow)>;

// The Qt window manager over the host window and the system tray icon.
ShellPlatform makeQtShellPlatform(QMainWindow& hostWindow);

} // namespace zp
