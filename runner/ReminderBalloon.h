#pragma once

#include "embedding/StandardCodec.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace zp::runner {

inline constexpr int kBalloonTimeoutMs = 10000;

// Where the balloon's temporary tray icon lives; separate from the application's own tray.
class BalloonTray {
public:
    virtual ~BalloonTray() = default;
    // Adds the icon or updates it and shows the balloon; false when the shell refused.
    virtual bool present(const QString& tip, const QString& title, const QString& body) = 0;
    virtual void remove() = 0;
};

// The desktop's notification area through QSystemTrayIcon.
std::unique_ptr<BalloonTray> makeSystemBalloonTray();

// Reminder balloons from one temporary tray icon, removed 10 seconds after the latest one.
class ReminderBalloon : public QObject {
    Q_OBJECT
public:
    explicit ReminderBalloon(std::unique_ptr<BalloonTray> tray, QObject* parent = nullptr);
    ~ReminderBalloon() override;

    // "OK", or "ERR:" and the failed step.
    QString ShowReminderBalloon(const QString& title, const QString& body);
    void RemoveBalloonIcon();
    // Timer and icon go, and the tray with them; a second call does nothing.
    void ShutdownReminderBalloon();

    bool iconAdded() const { return iconAdded_; }
    const QTimer& removalTimer() const { return removalTimer_; }

public Q_SLOTS:
    void onRemovalTimer();

private:
    std::unique_ptr<BalloonTray> tray_;
    QTimer removalTimer_;
    bool iconAdded_ = false;
};

// True when the map holds the key with a string value, which it copies.
bool FindStringArg(const QVariantMap& arguments, const QString& key, QString& out);

using BalloonShow = std::function<QString(const QString& title, const QString& body)>;

// The "com.zenplot.app/pc_notify" channel: "bubble" with {"title", "body"}.
embedding::MethodResult HandleBubbleCall(const embedding::MethodCall& call, const BalloonShow& show);

} // namespace zp::runner
