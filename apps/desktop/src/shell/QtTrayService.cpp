/*
 * Puts one icon in the system tray and passes its clicks on to the registered listeners. setIcon
 * has to come first: it creates the icon, and setToolTip and setContextMenu throw until it has
 * run. The menu is only stored here and opens when popUpContextMenu is called. Replaced or removed
 * objects go through retire, which leaves their deletion to the event loop or, at the latest, to
 * the destructor.
 */
#include "apps/desktop/src/shell/QtTrayService.h"

#include "apps/desktop/src/shell/ShellAssets.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include <algorithm>

namespace zp {

QtTrayService::QtTrayService(QObject* parent) : QtTrayService(&QSystemTrayIcon::isSystemTrayAvailable, parent) {}

QtTrayService::QtTrayService(TrayAvailable trayAvailable, QObject* parent)
    : QObject(parent), trayAvailable_(std::move(trayAvailable)) {}

QtTrayService::~QtTrayService() {
    // The tray goes with the shell, never from inside one of its own menu clicks; what was left
    // for a later turn of the event loop (which may not come after a quit) goes now.
    retire(menu_);
    retire(icon_);
    for (const QPointer<QObject>& object : retired_) delete object.data();
}

void QtTrayService::retire(QObject* object) {
    // Entries whose object the event loop has already deleted are dropped, so the list does not
    // grow with each replaced menu.
    std::erase_if(retired_, [](const QPointer<QObject>& gone) { return gone.isNull(); });
    if (!object) return;
    object->deleteLater();
    retired_.emplace_back(object);
}

QSystemTrayIcon& QtTrayService::icon() {
    if (!icon_) throw ShellPlatformError("the tray icon has not been set");
    return *icon_;
}

void QtTrayService::setIcon(const QString& assetPath) {
    if (!trayAvailable_ || !trayAvailable_()) throw ShellPlatformError("no system tray available");
    // Throws for an unknown asset before the icon is created, so a failed first call leaves no
    // icon behind.
    const QIcon picture = assetIcon(assetPath);
    if (!icon_) {
        icon_ = new QSystemTrayIcon();
        // The menu is opened by the right-click listener, not by Qt itself.
        connect(icon_.data(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Iterates over a copy, so a listener can add or remove listeners without invalidating
            // the loop.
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
    // Called for its check alone: without an icon it throws before a menu is allocated.
    icon();
    auto* menu = new QMenu();
    for (const TrayMenuEntry& entry : entries) {
        QAction* action = menu->addAction(entry.label);
        action->setObjectName(entry.key);
        if (entry.action) connect(action, &QAction::triggered, this, [run = entry.action] { run(); });
    }
    retire(menu_);
    menu_ = menu;
}

void QtTrayService::popUpContextMenu() {
    if (!menu_) throw ShellPlatformError("the tray has no menu");
    menu_->popup(QCursor::pos());
}

void QtTrayService::destroy() {
    if (icon_) icon_->hide();
    if (menu_) menu_->hide();
    retire(icon_);
    retire(menu_);
    // Cleared at once because the retired objects live on for a while; the next setIcon then
    // builds a new icon.
    icon_.clear();
    menu_.clear();
}

void QtTrayService::addListener(TrayListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void QtTrayService::removeListener(TrayListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace zp
