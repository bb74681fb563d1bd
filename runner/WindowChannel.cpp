/*
 * Answers the window channel by acting on the main window. HandleWindowCall picks the action by
 * method name; naming the taskbar entry goes through ApplyTaskbarIdentity, which runs the
 * platform's steps, remembers a name that was stored and packs the step results into a map. Two
 * globals are shared between calls: the identifier result that goes into each report, and the
 * remembered name that "showWindow" applies again.
 */
#include "runner/WindowChannel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#ifdef _WIN32
#include "runner/win32/Win32TaskbarIdentity.h"
#endif

namespace zp::runner {

// Stays at OK unless start-up code stores another result, as main does on Windows before it
// creates the window.
std::int32_t aumidResult = kHrOk;
QString lastTaskbarDisplayName;

namespace {

#ifndef _WIN32
// Linux has no per-window property store or identifier registry: the desktop file name set
// at start-up names the program, and the relaunch values live on the native window so they
// can be read back. No registry exists to write to.
TaskbarSteps applyPlatformTaskbarIdentity(MainWindow& window, const QString& name) {
    // Every step starts out as kHrFail, so an early return reports the steps it never reached as
    // failed.
    TaskbarSteps steps;
    // Called for its side effect: it forces the native window into being. A window not shown yet
    // could otherwise have no windowHandle() to hold the properties.
    window.winId();
    QWindow* store = window.windowHandle();
    if (!store) return steps;
    steps.hrStore = kHrOk;

    const QString exe = QCoreApplication::applicationFilePath();
    if (!exe.isEmpty()) {
        // The quotes keep a path with spaces together as one command.
        store->setProperty("zenplotRelaunchCommand", QString(QLatin1Char('"') + exe + QLatin1Char('"')));
        steps.hrCmd = kHrOk;
    }
    if (!name.isEmpty()) {
        store->setProperty("zenplotRelaunchDisplayName", name);
        steps.hrName = kHrOk;
    }
    // This is a failure code even when the name was stored. It does no harm to the name, since
    // ApplyTaskbarIdentity looks at hrName alone.
    steps.hrReg = name.isEmpty() ? kHrInvalidArg : kHrNotImpl;
    steps.hrCommit = kHrOk;
    const QVariant read = store->property("zenplotRelaunchDisplayName");
    steps.hrRead = kHrOk;
    // Compared with the name asked for, so an older name still on the window does not count as a
    // successful readback.
    steps.readbackOk = read.typeId() == QMetaType::QString && read.toString() == name;
    return steps;
}
#else
TaskbarSteps applyPlatformTaskbarIdentity(MainWindow& window, const QString& name) {
    return win32::ApplyTaskbarIdentity(reinterpret_cast<HWND>(window.winId()), name.toStdWString());
}
#endif

} // namespace

QVariantMap BuildTaskbarReport(const TaskbarSteps& steps) {
    // Widening to qint64 keeps the sign: kHrFail, 0x80004005, is reported as -2147467259.
    return QVariantMap{
        {QStringLiteral("hr_store"), qint64(steps.hrStore)},
        {QStringLiteral("hr_cmd"), qint64(steps.hrCmd)},
        {QStringLiteral("hr_name"), qint64(steps.hrName)},
        {QStringLiteral("hr_commit"), qint64(steps.hrCommit)},
        {QStringLiteral("hr_read"), qint64(steps.hrRead)},
        {QStringLiteral("hr_reg"), qint64(steps.hrReg)},
        {QStringLiteral("hr_aumid"), qint64(aumidResult)},
        {QStringLiteral("aumid"), QStringLiteral("com.zenplot.app")},
        {QStringLiteral("readback_ok"), steps.readbackOk},
    };
}

QVariantMap ApplyTaskbarIdentity(MainWindow& window, const QString& name) {
    const TaskbarSteps steps = applyPlatformTaskbarIdentity(window, name);
    // HRESULTs below zero are failures. After one, the name remembered earlier stays in place.
    if (steps.hrName >= 0) lastTaskbarDisplayName = name;
    return BuildTaskbarReport(steps);
}

embedding::MethodResult HandleWindowCall(MainWindow& window, const embedding::MethodCall& call) {
    using embedding::MethodResult;
    if (call.method == QLatin1String("setHideOnClose")) {
        window.SetHideOnClose(true);
        return MethodResult::success(true);
    }
    if (call.method == QLatin1String("setTaskbarDisplayName")) {
        // A bad name still gets a success reply; the failure shows only in the codes inside the
        // report. The window and the remembered name are left alone.
        if (call.arguments.typeId() != QMetaType::QString || call.arguments.toString().isEmpty())
            return MethodResult::success(BuildTaskbarReport(kInvalidTaskbarName));
        return MethodResult::success(ApplyTaskbarIdentity(window, call.arguments.toString()));
    }
    if (call.method == QLatin1String("showWindow")) {
        window.ShowAndActivate();
        // The name is applied again once the window is shown. The report is dropped, so the caller
        // gets true even if this step fails.
        if (!lastTaskbarDisplayName.isEmpty()) ApplyTaskbarIdentity(window, lastTaskbarDisplayName);
        return MethodResult::success(true);
    }
    return MethodResult::missingImplementation(call.method, QStringLiteral("zenplot/window"));
}

std::unique_ptr<embedding::MethodChannel> OpenWindowChannel(MainWindow& window) {
    auto channel = std::make_unique<embedding::MethodChannel>(QStringLiteral("zenplot/window"), window.Messenger());
    // The caller owns the returned channel and may keep it longer than the window. The QPointer
    // turns null when the window is destroyed, and calls are then answered as not implemented
    // instead of touching freed memory.
    QPointer<MainWindow> target(&window);
    channel->setMethodCallHandler([target](const embedding::MethodCall& call) {
        if (!target) return embedding::MethodResult::missingImplementation(call.method, QStringLiteral("zenplot/window"));
        return HandleWindowCall(*target, call);
    });
    return channel;
}

} // namespace zp::runner
