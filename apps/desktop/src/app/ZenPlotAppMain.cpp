#include "apps/desktop/src/app/ZenPlotAppMain.h"

#include "apps/desktop/src/app/AppSession.h"
#include "apps/desktop/src/app/StartupLog.h"
#include "apps/desktop/src/app/StartupOptions.h"
#include "apps/desktop/src/app/StartupTexts.h"
#include "apps/desktop/src/app_paths/DataDirectory.h"
#include "apps/desktop/src/selftest/SelfTest.h"
#include "apps/desktop/src/toast_probe/ToastProbe.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <cstdio>

namespace zp {

namespace {

// The desktop start path. Still to come here, in this order: the start-up language and the
// dark flag from the database, the desktop shell (window, tray, hide-on-close over the
// window channel), the interface with the database injected, and the reminder scheduler.
void startDesktopPath(AppSession& session, QMainWindow& hostWindow) {
    Q_UNUSED(session);
    hostWindow.setCentralWidget(new QWidget(&hostWindow));
    hostWindow.show();
}

} // namespace

std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments) {
    return zenplotAppMain(messenger, hostWindow, arguments, AppEnvironment::current());
}

std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env) {
    DataDirResolution resolution;
    try {
        resolution = resolveDataDirectory(dataDirOverrideFromArgs(arguments, env.variables), std::nullopt, env);
    } catch (const DataDirException& e) {
        const QByteArray line = (startupText(StartupText::startFailed, startupTextsInEnglish()) +
                                 QString::fromUtf8(e.what()))
                                    .toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        return 1;
    }
    const QString dir = resolution.directory;
    const QString databaseFile = dir + QDir::separator() + QStringLiteral("zenplot.db");

    if (selftestRequested(arguments, env.variables)) return runSelfTest(databaseFile, dir);
    if (toastProbeRequested(arguments, env.variables)) {
        std::unique_ptr<ToastLibrary> library = makePlatformToastLibrary();
        return runToastProbe(dir, *library, env.executableDir);
    }

    logStartup(dir, QStringLiteral("data.layout=%1 dir=%2 notes=%3")
                        .arg(dataDirLayoutName(resolution.layout), dir, resolution.notes.join(QStringLiteral("; "))));

    auto* session = new AppSession(std::move(resolution), messenger, &hostWindow);
    try {
        session->openDatabase(databaseFile);
    } catch (const std::exception& e) {
        logStartup(dir, QStringLiteral("openZenPlotDatabase FAIL ") + QString::fromUtf8(e.what()));
    }
    session->textScale = resolveTextScaleFromEnvironment(env.variables);
    startDesktopPath(*session, hostWindow);
    return std::nullopt;
}

} // namespace zp
