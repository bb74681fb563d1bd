#pragma once

#include "core_domain/Errors.h"

#include <QString>

#include <memory>
#include <optional>

namespace zp {

inline constexpr const char* kToastProbeLogFileName = "zenplot_toast_probe.log";
inline constexpr const char* kToastProbeMarker = "P1-TOAST-PROBE-20261107";

// Who the notifications come from.
struct ToastIdentity {
    QString appName;
    QString aumid;
    QString activatorId;
    std::optional<QString> iconPath;
};

struct ToastNotification {
    int id = 0;
    QString title;
    QString body;
    QString attribution;  // the third text line
    QString payload;
};

// A failed step of the notification library; what() is written to the report.
class ToastProbeError : public ZenPlotException {
public:
    using ZenPlotException::ZenPlotException;
};

// The platform's toast-notification library, loaded at run time.
class ToastLibrary {
public:
    virtual ~ToastLibrary() = default;
    // The library's answer; throws ToastProbeError when it cannot be loaded or used.
    virtual bool initialize(const ToastIdentity& identity) = 0;
    virtual void show(const ToastNotification& notification) = 0;
};

// libnotify through dlopen on Linux; on Windows a library that is never available.
std::unique_ptr<ToastLibrary> makePlatformToastLibrary(const QString& libraryName = QStringLiteral("libnotify.so.4"));

// Shows one test notification and writes the report into the data folder.
// Exit code: 0 shown, 2 the library refused to initialise, 1 a step failed.
int runToastProbe(const QString& dataDir, ToastLibrary& library, const QString& executableDir);
int runToastProbe(const QString& dataDir);

} // namespace zp
