#pragma once

#include "embedding/BinaryMessenger.h"
#include "embedding/MethodChannel.h"
#include "runner/ReminderBalloon.h"

#ifdef _WIN32
#include "runner/win32/Win32Balloon.h"
#endif

#include <QMainWindow>

#include <memory>

namespace zp::runner {

// The program's top-level window: hosts the application's widgets, answers the reminder
// balloon channel, and hides instead of closing once the application asks for it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // tray: where balloons go; the desktop's notification area when not given.
    explicit MainWindow(embedding::BinaryMessenger& messenger, std::unique_ptr<BalloonTray> tray = nullptr);
    ~MainWindow() override;

    // Title, origin and size in device-independent pixels; the window stays hidden.
    // Opens the balloon channel.
    bool Create(const QString& title, const QPoint& origin, const QSize& size);

    // A close that is not turned into hiding ends the event loop with exit code 0.
    void SetQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
    void SetHideOnClose(bool hideOnClose) { hideOnClose_ = hideOnClose; }
    bool hideOnClose() const { return hideOnClose_; }

    void ShowAndActivate();
    embedding::BinaryMessenger* Messenger() { return &messenger_; }

#ifndef _WIN32
    ReminderBalloon& balloon() { return balloon_; }
#endif

protected:
    void closeEvent(QCloseEvent* event) override;
#ifdef _WIN32
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void OnCreate();
    // Balloon state down and its channel released; safe to run twice.
    void OnDestroy();
    QString showBalloon(const QString& title, const QString& body);

    embedding::BinaryMessenger& messenger_;
    std::unique_ptr<embedding::MethodChannel> balloonChannel_;
#ifdef _WIN32
    win32::BalloonState balloonState_;
#else
    ReminderBalloon balloon_;
#endif
    bool quitOnClose_ = false;
    bool hideOnClose_ = false;
};

} // namespace zp::runner
