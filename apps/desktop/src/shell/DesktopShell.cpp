/*
 * Drives the main window, the tray icon and the native window channel from start-up to exit. Setup
 * goes through title, taskbar name, window options, showing and tray in that order, and a step
 * that fails is logged while the next still runs. Hide on close is armed last and only with a
 * working tray, so that a hidden window can be brought back. Afterwards the window and tray
 * listeners feed events into the same actions that the title bar uses, with trayReady_ and
 * windowMaximized_ as the shared state. Quitting removes the tray, then waits a limited time for
 * the window.
 */
#include "apps/desktop/src/shell/DesktopShell.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/StartupLog.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QTimer>

#include <cmath>

namespace zp {

namespace {

// The first shell constructed holds this place; a later one does not replace it, and it becomes
// null again when that first shell is destroyed.
DesktopShell* currentShell = nullptr;

// An action the user started from the tray or the title bar: there is no view to show a
// failure in, so it is printed.
template <class F> void guarded(const char* what, F&& step) {
    // The short name gets a prefix, so guarded("show", ...) is run under the name "shell.show".
    runLogged(QStringLiteral("shell.") + QLatin1String(what), std::forward<F>(step));
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Joins code and message: code "E1" with message "no window" gives "E1: no window". With one of
// them empty the other stands alone, and for a call that is not implemented the code is left out
// even if set.
QString failureText(const embedding::MethodResult& result) {
    if (result.notImplemented || result.errorCode.isEmpty()) return result.errorMessage;
    if (result.errorMessage.isEmpty()) return result.errorCode;
    return result.errorCode + QStringLiteral(": ") + result.errorMessage;
}

// A bool or a numeric string does not count, although QVariant would convert either to a number.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A value of the runner's report as the log writes it: "null" when missing.
QString reportValue(const QVariantMap& map, const QString& key) {
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull()) return QStringLiteral("null");
    if (v.typeId() == QMetaType::Bool) return boolText(v.toBool());
    // 17 significant digits are enough to read the same double back: 0.0 is written as 0, while
    // 0.1 becomes 0.10000000000000001.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

} // namespace

QString shellTitleFor(AppLanguage language) { return AppLocalizations::forLanguage(language).appTitle(); }

QString trayIconAssetFor(bool dark) {
    return dark ? QStringLiteral("assets/tray_icon_dark.png") : QStringLiteral("assets/tray_icon_light.png");
}

// Carries window events into the shell. Maximise changes reported here and those the shell makes
// itself meet in setWindowMaximized, which drops repeats, so listeners get one signal per change.
class DesktopShell::WindowEvents : public WindowListener {
public:
    explicit WindowEvents(DesktopShell& shell) : shell_(shell) {}
    void onWindowClose() override {
        // Without a tray there would be no icon to bring the window back, so the close event hides
        // nothing then.
        if (shell_.trayReady_) guarded("closeToTray", [this] { shell_.windowManager().hide(); });
    }
    void onWindowMaximize() override { shell_.setWindowMaximized(true); }
    void onWindowUnmaximize() override { shell_.setWindowMaximized(false); }

private:
    DesktopShell& shell_;
};

// Keeps its own copy of the log writer, because clicks arrive long after the setup call that made
// the writer has returned.
class DesktopShell::TrayEvents : public TrayListener {
public:
    TrayEvents(DesktopShell& shell, LogWriter log) : shell_(shell), log_(std::move(log)) {}
    void onTrayIconMouseDown() override {
        log_(QStringLiteral("tray click"));
        shell_.toggleMainWindow();
    }
    void onTrayIconRightMouseDown() override {
        log_(QStringLiteral("tray right click"));
        guarded("trayMenu", [this] { shell_.tray().popUpContextMenu(); });
    }

private:
    DesktopShell& shell_;
    LogWriter log_;
};

DesktopShell::DesktopShell(ShellPlatform platform, embedding::BinaryMessenger* messenger, QObject* parent)
    : DesktopShell(std::move(platform), messenger, Options{}, parent) {}

DesktopShell::DesktopShell(ShellPlatform platform, embedding::BinaryMessenger* messenger, Options options,
                           QObject* parent)
    : WindowControls(parent), platform_(std::move(platform)),
      windowChannel_(QStringLiteral("zenplot/window"), messenger), options_(std::move(options)),
      windowEvents_(std::make_unique<WindowEvents>(*this)) {
    if (!currentShell) currentShell = this;
}

DesktopShell::~DesktopShell() {
    if (currentShell == this) currentShell = nullptr;
    // The listeners are taken off before the members that own them are freed, or the platform
    // would be left with dangling pointers. The tray one may be null, when setupTray never got as
    // far as creating it.
    attempt([this] { platform_.windowManager->removeListener(windowEvents_.get()); });
    if (trayEvents_) attempt([this] { platform_.tray->removeListener(trayEvents_.get()); });
}

DesktopShell* DesktopShell::current() { return currentShell; }

void DesktopShell::setupDesktopShell(bool dark, AppLanguage language, const std::optional<QString>& dataDir) {
    // The folder is captured by value: copies of this writer live on in the tray listener and the
    // menu entries after setup returns.
    const LogWriter log = [dataDir](const QString& message) { logStartup(dataDir, message); };
    WindowManager& wm = windowManager();

    log(QStringLiteral("shell.start"));
    if (auto e = attempt([&] { wm.ensureInitialized(); })) log(QStringLiteral("ensureInitialized FAIL ") + *e);

    const QString title = shellTitleFor(language);
    if (auto e = attempt([&] { wm.setTitle(title); }))
        log(QStringLiteral("title FAIL ") + *e);
    else
        log(QStringLiteral("title ok"));

    applyTaskbarDisplayName(title, dataDir);
    // Listening starts before the state is read below, so a change in between is not lost.
    attempt([&] { wm.addListener(windowEvents_.get()); });

    bool maximized = false;
    if (auto e = attempt([&] { maximized = wm.isMaximized(); })) {
        log(QStringLiteral("isMaximized FAIL ") + *e);
    } else {
        // The value is taken over only after a successful read; after a failure windowMaximized_
        // stays as it was.
        setWindowMaximized(maximized);
        log(QStringLiteral("isMaximized read-back ") + boolText(maximized));
    }

    // Done before show, so that the window appears already sized, centred and with its title bar
    // style set.
    applyWindowOptions(title, log);
    enableNativeMaximizeButtonBounds();

    if (auto e = attempt([&] {
            wm.show();
            wm.focus();
        }))
        log(QStringLiteral("show FAIL ") + *e);
    else
        log(QStringLiteral("window shown"));

    // setupTray returns the error, so an empty result means success and the test is negated.
    trayReady_ = !setupTray(dark, language, log).has_value();
    if (trayReady_)
        armHideOnClose(log);
    else
        log(QStringLiteral("hide on close skipped (no tray)"));
}

void DesktopShell::applyWindowOptions(const QString& title, const LogWriter& log) {
    WindowManager& wm = windowManager();
    // The name is what the log prints, as in "option size FAIL ...". Steps run in table order and
    // fail one by one: a refused size does not keep the minimum size from being set. The size
    // comes before centring, which depends on it.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"size", [&] { wm.setSize(QSize(1440, 900)); }},
        {"minimumSize", [&] { wm.setMinimumSize(QSize(960, 640)); }},
        {"center", [&] { wm.center(); }},
        {"title", [&] { wm.setTitle(title); }},
    };
    for (const auto& [name, step] : steps)
        if (auto e = attempt(step)) log(QStringLiteral("option %1 FAIL %2").arg(QLatin1String(name), *e));
    applyTitleBarStyle(log);
}

void DesktopShell::applyTitleBarStyle(const LogWriter& log) {
    WindowManager& wm = windowManager();
    if (auto e = attempt([&] { wm.hideTitleBar(); })) {
        log(QStringLiteral("titleBarStyle FAIL ") + *e);
        return;
    }
    // The size is read back as a probe: a width or height of zero or less is taken to mean that
    // the native window was not ready for the style. The result affects the log alone.
    QSize size;
    if (auto e = attempt([&] { size = wm.size(); })) {
        log(QStringLiteral("titleBarStyle probe FAIL ") + *e);
        return;
    }
    if (size.width() <= 0 || size.height() <= 0)
        log(QStringLiteral("titleBarStyle NOT APPLIED (native target not ready: probe getSize=0x0)"));
    else
        log(QStringLiteral("titleBarStyle hidden ok (probe size=%1x%2)").arg(size.width()).arg(size.height()));
}

std::optional<QString> DesktopShell::setupTray(bool dark, AppLanguage language, const LogWriter& log) {
    const QString asset = trayIconAssetFor(dark);
    // The steps share one attempt, so the first failure skips the rest, and what was set before it
    // stays set.
    auto error = attempt([&] {
        TrayService& tray = this->tray();
        tray.setIcon(asset);
        tray.setToolTip(shellTitleFor(language));
        tray.setContextMenu(trayMenu(language, log));
        // Makes a repeated setup possible: the old listener must be off the tray before the
        // assignment below destroys it.
        if (trayEvents_) tray.removeListener(trayEvents_.get());
        trayEvents_ = std::make_unique<TrayEvents>(*this, log);
        tray.addListener(trayEvents_.get());
    });
    if (error) {
        log(QStringLiteral("tray FAIL ") + *error);
        return error;
    }
    log(QStringLiteral("tray ready icon=") + asset);
    return std::nullopt;
}

QList<TrayMenuEntry> DesktopShell::trayMenu(AppLanguage language, const LogWriter& log) {
    const AppLocalizations& l10n = AppLocalizations::forLanguage(language);
    // The writer is copied into the entries, which outlive this call. It may be empty, and calling
    // an empty std::function would throw, hence the test.
    auto say = [log](const char* line) {
        if (log) log(QString::fromLatin1(line));
    };
    return {
        {QStringLiteral("show"), l10n.trayShowWindow(), [this, say] { say("tray menu show"), showMainWindow(); }},
        {QStringLiteral("hide"), l10n.trayHideToTray(), [this, say] { say("tray menu hide"), hideMainWindow(); }},
        {QStringLiteral("quit"), l10n.trayQuit(), [this, say] { say("tray menu quit"), quitApp(); }},
    };
}

// Hide on close is set in two places, over the native channel and in the window manager. The
// second is tried even when the first fails, and each result has its own log line.
void DesktopShell::armHideOnClose(const LogWriter& log) {
    const embedding::MethodResult armed = windowChannel_.invokeMethod(QStringLiteral("setHideOnClose"));
    if (armed.ok)
        log(QStringLiteral("hide on close armed"));
    else
        log(QStringLiteral("setHideOnClose FAIL ") + failureText(armed));
    if (auto e = attempt([this] { windowManager().setPreventClose(true); }))
        log(QStringLiteral("preventClose FAIL ") + *e);
    else
        log(QStringLiteral("preventClose on"));
}

void DesktopShell::applyTaskbarDisplayName(const QString& name, const std::optional<QString>& logFolder) {
    auto log = [&logFolder](const QString& message) { logStartup(logFolder, message); };
    const embedding::MethodResult answer = windowChannel_.invokeMethod(QStringLiteral("setTaskbarDisplayName"), name);
    if (!answer.ok) {
        log(QStringLiteral("taskbar.display FAIL ") + failureText(answer));
        return;
    }
    // An answer of another type becomes an empty map, so the fields below read "null" and both
    // checks fail instead of the code stopping here.
    const QVariantMap map = answer.value.typeId() == QMetaType::QVariantMap ? answer.value.toMap() : QVariantMap();
    QString report = QStringLiteral("hr_store=") + reportValue(map, QStringLiteral("hr_store"));
    for (const char* key : {"hr_cmd", "hr_name", "hr_commit", "hr_read", "hr_reg", "hr_aumid"})
        report += QStringLiteral(" %1=%2").arg(QLatin1String(key), reportValue(map, QLatin1String(key)));

    const QVariant aumidResult = map.value(QStringLiteral("hr_aumid"));
    // The type test matters: a missing value converts to 0, which would pass for success. With
    // hr_aumid absent, isNumber is false and FAIL is logged; with an integer 0 it is ok.
    const bool aumidOk = isNumber(aumidResult) && aumidResult.toDouble() == 0;
    log((aumidOk ? QStringLiteral("taskbar.aumid ok hr_aumid=") : QStringLiteral("taskbar.aumid FAIL hr_aumid=")) +
        reportValue(map, QStringLiteral("hr_aumid")) + QStringLiteral(" id=") + reportValue(map, QStringLiteral("aumid")));

    const QVariant readback = map.value(QStringLiteral("readback_ok"));
    // Success needs a real bool that is true; a missing value or the text "true" counts as a
    // failure.
    if (readback.typeId() == QMetaType::Bool && readback.toBool())
        log(QStringLiteral("taskbar.display ok name=") + name + QLatin1Char(' ') + report + QStringLiteral(" readback_ok=true"));
    else
        log(QStringLiteral("taskbar.display FAIL ") + report);
}

// The window title and taskbar name change even without a tray. The tray keeps its icon and gets a
// new tooltip and a newly built menu, since the labels are fixed when the entries are made.
void DesktopShell::applyShellLanguage(AppLanguage language) {
    const QString title = shellTitleFor(language);
    attempt([&] { windowManager().setTitle(title); });
    applyTaskbarDisplayName(title, std::nullopt);
    if (!trayReady_) return;
    attempt([&] {
        tray().setToolTip(title);
        // The null writer means that the entries of this menu act without logging their clicks.
        tray().setContextMenu(trayMenu(language, nullptr));
    });
}

// Shows first and focuses last, because a hidden window cannot take the focus. The steps are
// separate, so a failed show does not prevent the other two.
void DesktopShell::showMainWindow() {
    guarded("show", [this] { windowManager().show(); });
    windowChannel_.invokeMethod(QStringLiteral("showWindow"));
    guarded("focus", [this] { windowManager().focus(); });
}

void DesktopShell::hideMainWindow() {
    guarded("hide", [this] { windowManager().hide(); });
}

void DesktopShell::toggleMainWindow() {
    // Stays false when the query fails, so a click on the tray then shows the window rather than
    // hiding it.
    bool visible = false;
    guarded("isVisible", [&] { visible = windowManager().isVisible(); });
    if (visible)
        hideMainWindow();
    else
        showMainWindow();
}

void DesktopShell::quitApp() {
    // The flag is never reset: a second request, such as another click on the quit entry, must not
    // start a second shutdown.
    if (quitting_) return;
    quitting_ = true;
    attempt([this] { tray().destroy(); });
    QFuture<void> destroyed;
    // Exits at once if destroy failed or there is nothing left to wait for. A default-constructed
    // QFuture also counts as finished.
    if (attempt([&] { destroyed = windowManager().destroy(); }) || destroyed.isFinished()) {
        exitWith(0);
        return;
    }
    // A window that never finishes going away must not keep the program alive.
    auto* watcher = new QFutureWatcher<void>(this);
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    // Runs for whichever comes first, the window's end or the deadline (3000 ms unless the options
    // differ), and silences the other so that exitWith is called once.
    auto finish = [this, watcher, deadline] {
        watcher->disconnect();
        deadline->stop();
        exitWith(0);
    };
    connect(watcher, &QFutureWatcher<void>::finished, this, finish);
    connect(deadline, &QTimer::timeout, this, finish);
    // Set after the connections, so that a future finishing right now is not missed.
    watcher->setFuture(destroyed);
    deadline->start(options_.destroyWait);
}

void DesktopShell::exitWith(int code) {
    if (options_.exitProcess)
        options_.exitProcess(code);
    else
        QCoreApplication::exit(code);
}

void DesktopShell::minimizeMainWindow() {
    guarded("minimize", [this] { windowManager().minimize(); });
}

void DesktopShell::toggleMaximizeMainWindow() {
    // Asks the window manager rather than windowMaximized_, which could be out of date. The flag
    // changes after the call, so a failing call leaves it alone.
    guarded("toggleMaximize", [this] {
        if (windowManager().isMaximized()) {
            windowManager().restore();
            setWindowMaximized(false);
        } else {
            windowManager().maximize();
            setWindowMaximized(true);
        }
    });
}

void DesktopShell::closeMainWindow() {
    guarded("close", [this] { windowManager().close(); });
}

void DesktopShell::startWindowDrag() {
    guarded("drag", [this] { windowManager().startDragging(); });
}

void DesktopShell::reportMaximizeButtonBounds(const QRect& bounds) {
    // Rectangles are dropped until setup has switched the reporting on.
    if (!nativeMaximizeButtonBounds_) return;
    guarded("maximizeButtonBounds", [&] { windowManager().setMaximizeButtonBounds(bounds); });
}

// A one-way switch: the signal goes out on the first call, and later calls do nothing.
void DesktopShell::enableNativeMaximizeButtonBounds() {
    if (nativeMaximizeButtonBounds_) return;
    nativeMaximizeButtonBounds_ = true;
    Q_EMIT nativeMaximizeButtonBoundsChanged(true);
}

// The one place that writes windowMaximized_. The value is stored before the signal, so a slot
// that reads windowMaximized() sees the new state.
void DesktopShell::setWindowMaximized(bool maximized) {
    if (windowMaximized_ == maximized) return;
    windowMaximized_ = maximized;
    Q_EMIT windowMaximizedChanged(maximized);
}

// Works without a shell too, by ending the event loop directly with code 0.
void quitApp() {
    if (DesktopShell* shell = DesktopShell::current())
        shell->quitApp();
    else
        QCoreApplication::exit(0);
}

} // namespace zp
