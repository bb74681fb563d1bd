// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/app/ZenPlotAppMain.h"

#include "apps/desktop/src/app/AppSession.h"
#include "apps/desktop/src/app/MobileShellApp.h"
#include "apps/desktop/src/app/StartupFailureWindow.h"
#include "apps/desktop/src/foundation/StartupLog.h"
#include "apps/desktop/src/app/StartupOptions.h"
#include "apps/desktop/src/app/StartupSettings.h"
#include "apps/desktop/src/app/StartupTexts.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/platform/DataDirectory.h"
#include "apps/desktop/src/shell/DesktopShell.h"
#include "apps/desktop/src/phone/MobileContactsPage.h"
#include "apps/desktop/src/state/ReminderScheduler.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "apps/desktop/src/app/SelfTest.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/platform/ToastProbe.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace zp {

namespace {

// The reminder scheduler's place in start-up: last, once the interface runs, over a
// ZenPlotRepositories of its own on session.database, kept by the session. Not built yet.
// Last of all, over a second repository aggregate; the runner's balloon handler is
// registered by now, so the first tick finds it.
void startReminderScheduler(AppSession& session) {
    if (!session.database) return;
    try {
        session.reminderScheduler = std::make_unique<ReminderScheduler>(
            std::make_unique<ZenPlotRepositories>(*session.database), session.messenger);
        session.reminderScheduler->start();
    } catch (const std::exception& e) {
        logStartup(session.resolution.directory, QStringLiteral("startReminderScheduler FAIL ") + QString::fromUtf8(e.what()));
    }
}

// The desktop start path: the start-up language and dark flag from the database, the text
// scale, the window and tray, then the interface with the database as the one override.
void startDesktopPath(AppSession& session, QMainWindow& hostWindow, ShellPlatform platform, const AppEnvironment& env) {
    ZenPlotDatabase* database = session.database.get();
    const AppLanguage language = resolveStartupLanguage(database);
    const bool dark = resolveStartupDarkTheme(database);
    session.textScale = resolveTextScaleFromEnvironment(env.variables);

    session.shell = std::make_unique<DesktopShell>(std::move(platform), &session.messenger);
    session.shell->setupDesktopShell(dark, language, session.resolution.directory);

    session.container = std::make_unique<ProviderContainer>();
    // Without a database the screens show the provider's own error instead of crashing.
    if (database) session.container->override(databaseProvider, database);
    DesktopShell* shell = session.shell.get();
    auto* ui = new ZenPlotApp(*session.container, language, session.textScale, *shell,
                              [shell](AppLanguage changed) { shell->applyShellLanguage(changed); }, &hostWindow);
    hostWindow.setCentralWidget(ui);
    session.ui = ui;

    startReminderScheduler(session);
}

// The phone start path: the interface with the same single override and the program's channels
// for the phone pages, then the reminder scheduler. No tray, and a close ends the program. The
// desktop build has no notification set-up hook, so nothing is reported for it.
void startMobilePath(AppSession& session, QMainWindow& hostWindow, const AppEnvironment& env) {
    ZenPlotDatabase* database = session.database.get();
    const AppLanguage language = resolveStartupLanguage(database);
    session.textScale = resolveTextScaleFromEnvironment(env.variables);

    session.container = std::make_unique<ProviderContainer>();
    if (database) session.container->override(databaseProvider, database);
    session.container->override(mobilePlatformMessengerProvider, &session.messenger);
    auto* ui = new MobileShellApp(session.container.get(), language, session.textScale,
                                  session.resolution.directory, &hostWindow);
    hostWindow.setCentralWidget(ui);
    hostWindow.setWindowTitle(ui->windowTitle());
    session.ui = ui;
    hostWindow.show();

    startReminderScheduler(session);
}

// The folder the resolution tried first: the override, else the one next to the program.
QString firstDataDirCandidate(const QStringList& arguments, const AppEnvironment& env) {
    try {
        const auto candidates = dataDirCandidates(dataDirOverrideFromArgs(arguments, env.variables), std::nullopt, env);
        return candidates.empty() ? QString() : candidates.front().path;
    } catch (...) {
        return {};
    }
}

} // namespace

void dispatchShellStartup(AppShellKind kind, const std::function<void()>& desktopPath,
                          const std::function<void()>& mobilePath) {
    if (kind == AppShellKind::desktop) desktopPath();
    else mobilePath();
}

std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, AppShellKind kind) {
    return zenplotAppMain(messenger, hostWindow, arguments, AppEnvironment::current(), makeQtShellPlatform, kind);
}

std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env) {
    return zenplotAppMain(messenger, hostWindow, arguments, env, makeQtShellPlatform);
}

std::optional<int> zenplotAppMain(embedding::BinaryMessenger& messenger, QMainWindow& hostWindow,
                                  const QStringList& arguments, const AppEnvironment& env,
                                  const ShellPlatformFactory& platformFactory, AppShellKind kind) {
    DataDirResolution resolution;
    try {
        resolution = resolveDataDirectory(dataDirOverrideFromArgs(arguments, env.variables), std::nullopt, env);
    } catch (const DataDirException& e) {
        const bool english = startupTextsInEnglish();
        const QString reason = startupText(StartupText::startFailed, english) + QString::fromUtf8(e.what());
        std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
        std::fflush(stderr);
        showStartupFailure(reason, firstDataDirCandidate(arguments, env), english);
        return 1;
    }
    const QString dir = resolution.directory;
    const QString databaseFile = dir + QDir::separator() + QStringLiteral("zenplot.db");

    if (selftestRequested(arguments, env.variables)) {
        ShellPlatform platform = platformFactory(hostWindow);
        return runSelfTest(databaseFile, dir, *platform.windowManager, *platform.tray);
    }
    if (toastProbeRequested(arguments, env.variables)) {
        std::unique_ptr<ToastLibrary> library = makePlatformToastLibrary();
        return runToastProbe(dir, *library, env.executableDir);
    }

    logStartup(dir, QStringLiteral("data.layout=%1 dir=%2 notes=%3")
                        .arg(dataDirLayoutName(resolution.layout), dir, resolution.notes.join(QStringLiteral("; "))));

    auto* session = new AppSession(std::move(resolution), messenger, &hostWindow);
    try {
        session->openDatabase(databaseFile);
        // Opening is lazy; open it now, so that a file that cannot be used is reported here.
        session->database->handle();
    } catch (const std::exception& e) {
        logStartup(dir, QStringLiteral("openZenPlotDatabase FAIL ") + QString::fromUtf8(e.what()));
        // As before, the interface still starts and shows the failure where data is missing. The
        // phone screens have no box: the ready line's db field and the tabs' load errors say it.
        if (kind == AppShellKind::desktop) {
            const bool english = startupTextsInEnglish();
            showStartupFailure(startupText(StartupText::databaseFailed, english) + QString::fromUtf8(e.what()), dir,
                               english);
        }
    }
    dispatchShellStartup(
        kind, [&] { startDesktopPath(*session, hostWindow, platformFactory(hostWindow), env); },
        [&] { startMobilePath(*session, hostWindow, env); });
    return std::nullopt;
}

} // namespace zp
