/*
 * Ties the life of the main window to the balloon channel. Create opens the channel, and from then
 * on a "bubble" call runs through HandleBubbleCall to showBalloon and the platform's balloon code,
 * whose outcome string becomes the reply. A close either hides the window and leaves all of this
 * running, or goes through, tears it down and may end the event loop. The destructor runs the same
 * teardown for a window that was never closed.
 */
#include "runner/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>

#ifdef _WIN32
#include "runner/win32/Win32DarkFrame.h"
#endif

namespace zp::runner {

MainWindow::MainWindow(embedding::BinaryMessenger& messenger, std::unique_ptr<BalloonTray> tray)
    : messenger_(messenger)
#ifndef _WIN32
      ,
      balloon_(tray ? std::move(tray) : makeSystemBalloonTray())
#endif
{
#ifdef _WIN32
    Q_UNUSED(tray);
#endif
}

MainWindow::~MainWindow() { OnDestroy(); }

bool MainWindow::Create(const QString& title, const QPoint& origin, const QSize& size) {
    setWindowTitle(title);
    move(origin);
    resize(size);
#ifdef _WIN32
    // winId() creates the native window if there is none yet, so the theme is set before the
    // window is first shown.
    win32::ApplySystemTheme(reinterpret_cast<HWND>(winId()));
#endif
    OnCreate();
    return true;
}

void MainWindow::OnCreate() {
    balloonChannel_ = std::make_unique<embedding::MethodChannel>(QStringLiteral("com.zenplot.app/pc_notify"), &messenger_);
    balloonChannel_->setMethodCallHandler([this](const embedding::MethodCall& call) {
        return HandleBubbleCall(call, [this](const QString& title, const QString& body) { return showBalloon(title, body); });
    });
}

void MainWindow::OnDestroy() {
#ifdef _WIN32
    win32::ShutdownReminderBalloon(balloonState_);
#else
    balloon_.ShutdownReminderBalloon();
#endif
    if (balloonChannel_) {
        // The handler holds a bare this, and the messenger belongs to someone else and may live
        // on. Without this line a later call could reach a destroyed window.
        balloonChannel_->setMethodCallHandler(nullptr);
        balloonChannel_.reset();
    }
}

QString MainWindow::showBalloon(const QString& title, const QString& body) {
#ifdef _WIN32
    return QString::fromStdString(win32::ShowReminderBalloon(balloonState_, title.toStdString(), body.toStdString()));
#else
    return balloon_.ShowReminderBalloon(title, body);
#endif
}

void MainWindow::ShowAndActivate() {
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Hiding wins over quitting. The ignored event keeps the window open, and OnDestroy is skipped
    // so that balloons still work while it is hidden.
    if (hideOnClose_) {
        hide();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // Only an accepted close tears down; a refused one leaves a window that still needs its
    // channel.
    if (!event->isAccepted()) return;
    OnDestroy();
    if (quitOnClose_) QCoreApplication::exit(0);
}

#ifdef _WIN32
bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    auto* msg = static_cast<MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) win32::ApplySystemTheme(msg->hwnd);
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif

} // namespace zp::runner
