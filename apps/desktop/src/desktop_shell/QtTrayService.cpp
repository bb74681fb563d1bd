/*
 * Drives one system tray icon and its menu, and passes clicks on to the registered listeners. The
 * first setIcon creates the icon; tool tip and menu calls throw until then, and popUpContextMenu
 * throws until a menu is set. After destroy the cycle can start over with setIcon, and the
 * listeners stay registered.
 */
#include "apps/desktop/src/desktop_shell/QtTrayService.h"

#include "apps/desktop/src/desktop_shell/ShellAssets.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

namespace zp {

QtTrayService::QtTrayService(QObject* parent) : QObject(parent) {}

QtTrayService::~QtTrayService() = default;

QSystemTrayIcon& QtTrayService::icon() {
    if (!icon_) throw ShellPlatformError("the tray icon has not been set");
    return *icon_;
}

void QtTrayService::setIcon(const QString& assetPath) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) throw ShellPlatformError("no system tray available");
    const QIcon picture = assetIcon(assetPath);
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        // The menu is opened by the right-click listener, not by Qt itself.
        connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Works on a copy, so a listener may add or remove listeners during its callback; one
            // removed midway still gets this click.
            const auto listeners = listeners_;
            for (TrayListener* l : listeners) {
                if (reason == QSystemTrayIcon::Trigger) l->onTrayIconMouseDown();
                else if (reason == QSystemTrayIcon::Context) l->onTrayIconRightMouseDown();
            }
        });
    }
    icon_->setIcon(picture);
    icon_->show();
}

void QtTrayService::setToolTip(const QString& toolTip) { icon().setToolTip(toolTip); }

void QtTrayService::setContextMenu(const QList<TrayMenuEntry>& entries) {
    // Called only for its check: it throws when no icon exists.
    icon();
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuEntry& entry : entries) {
        QAction* action = menu->addAction(entry.label);
        action->setObjectName(entry.key);
        // The callback is copied into the connection, so it outlives the entries list.
        if (entry.action) connect(action, &QAction::triggered, this, [run = entry.action] { run(); });
    }
    // Replaces the old menu, and deletes it with its actions, only once the new one is complete.
    menu_ = std::move(menu);
}

void QtTrayService::popUpContextMenu() {
    if (!menu_) throw ShellPlatformError("the tray has no menu");
    menu_->popup(QCursor::pos());
}

void QtTrayService::destroy() {
    if (icon_) icon_->hide();
    icon_.reset();
    menu_.reset();
}

void QtTrayService::addListener(TrayListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void QtTrayService::removeListener(TrayListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace zp
