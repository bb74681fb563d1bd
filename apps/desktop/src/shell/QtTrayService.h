#pragma once

#include "apps/desktop/src/shell/ShellPlatform.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <vector>

namespace zp {

// The tray through QSystemTrayIcon. The icon appears with the first setIcon; without a
// system tray (or with the offscreen platform) setIcon fails.
class QtTrayService : public QObject, public TrayService {
    Q_OBJECT
public:
    // Whether the desktop has a notification area; the system's answer by default.
    using TrayAvailable = std::function<bool()>;

    explicit QtTrayService(QObject* parent = nullptr);
    explicit QtTrayService(TrayAvailable trayAvailable, QObject* parent = nullptr);
    ~QtTrayService() override;

    void setIcon(const QString& assetPath) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuEntry>& entries) override;
    void popUpContextMenu() override;
    void destroy() override;

    void addListener(TrayListener* listener) override;
    void removeListener(TrayListener* listener) override;

    // The menu the right click opens; null before setContextMenu and after destroy.
    QMenu* contextMenu() const { return menu_; }

private:
    QSystemTrayIcon& icon();
    // A menu entry may be what asked for the menu (or the icon) to go, so neither is deleted
    // while its event is still being handled.
    void retire(QObject* object);

    TrayAvailable trayAvailable_;
    QPointer<QSystemTrayIcon> icon_;
    QPointer<QMenu> menu_;
    std::vector<QPointer<QObject>> retired_;
    std::vector<TrayListener*> listeners_;
};

} // namespace zp
