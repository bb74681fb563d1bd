#pragma once

#ifdef _WIN32

#include "apps/desktop/src/platform/DesktopOpener.h"
#include "apps/desktop/src/platform/SystemIntegration.h"

namespace zp {

// The current user's Run key value "ZenPlot" and "zenplot.lnk" on the desktop, written by
// the system's own tools, each started with a list of arguments and never through a shell.
class WindowsSystemIntegration : public SystemIntegration {
public:
    // An empty path means the running executable.
    explicit WindowsSystemIntegration(QString executablePath = {}, DesktopOpener opener = DesktopOpener());

    QFuture<std::optional<QString>> readLaunchOnBoot() override;
    QFuture<bool> setLaunchOnBoot(bool enabled) override;
    QFuture<bool> createDesktopShortcut() override;
    QFuture<bool> openUrl(const QString& url) override;

private:
    QString executable_; // native separators
    DesktopOpener opener_;
};

} // namespace zp

#endif
