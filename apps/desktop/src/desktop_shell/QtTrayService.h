#pragma once

#include "apps/desktop/src/desktop_shell/ShellPlatform.h"

#include <QObject>

#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace zp {

// The tray through QSystemTrayIcon. The icon appears with the first setIcon; without a
// system tray (or with the offscreen platform) setIcon fails.
class QtTrayService : public QObject, public TrayService {
    Q_OBJECT
public:
    explicit QtTrayService(QObject* parent = nullptr);
    ~QtTrayService() override;

    void setIcon(const QString& assetPath) override;
    void setToolTip(const QString& toolTip) override;
    void setContextMenu(const QList<TrayMenuEntry>& entries) override;
    void popUpContextMenu() override;
    void destroy() override;

    void addListener(TrayListener* listener) override;
    void removeListener(TrayListener* listener) override;

private:
    QSystemTrayIcon& icon();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QMenu> menu_;
    std::vector<TrayListener*> listeners_;
};

} // namespace zp
