#pragma once

#include "apps/desktop/src/platform/DesktopOpener.h"
#include "apps/desktop/src/platform/SystemIntegration.h"

namespace zp {

// The freedesktop.org forms: an autostart entry under $XDG_CONFIG_HOME/autostart and a
// launcher file in the desktop folder, both "zenplot.desktop".
class XdgSystemIntegration : public SystemIntegration {
public:
    // An empty path means the running executable.
    explicit XdgSystemIntegration(QString executablePath = {}, DesktopOpener opener = DesktopOpener());

    QFuture<std::optional<QString>> readLaunchOnBoot() override;
    QFuture<bool> setLaunchOnBoot(bool enabled) override;
    QFuture<bool> createDesktopShortcut() override;
    QFuture<bool> openUrl(const QString& url) override;

    // $XDG_CONFIG_HOME/autostart/zenplot.desktop, with ~/.config when unset.
    static QString autostartFile();
    // $XDG_DESKTOP_DIR, else the user-dirs.dirs entry, else ~/Desktop.
    static QString desktopFolder();

    // The executable as one Exec argument: quoted and escaped for a desktop entry.
    static QString execValue(const QString& executablePath);

private:
    QString executable_;
    DesktopOpener opener_;
};

} // namespace zp
