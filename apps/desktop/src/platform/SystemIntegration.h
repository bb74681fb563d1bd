#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace zp {

// Start at login, the desktop shortcut and the browser. No operation fails: every problem
// shows as none or false.
class SystemIntegration {
public:
    virtual ~SystemIntegration() = default;

    // The start-at-login command, or none when there is no entry or it cannot be read.
    virtual QFuture<std::optional<QString>> readLaunchOnBoot() = 0;
    // True when the entry was written (enabled) or removed.
    virtual QFuture<bool> setLaunchOnBoot(bool enabled) = 0;
    // True when the shortcut to the running program was written.
    virtual QFuture<bool> createDesktopShortcut() = 0;
    // True when the browser accepted the address; only https addresses are handed on.
    virtual QFuture<bool> openUrl(const QString& url) = 0;
};

} // namespace zp
