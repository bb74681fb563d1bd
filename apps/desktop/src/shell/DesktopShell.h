#pragma once

#include "apps/desktop/src/foundation/QuitApp.h"
#include "apps/desktop/src/shell/ShellPlatform.h"
#include "apps/desktop/src/shell/WindowControls.h"
#include "core_data/preferences/AppPreferences.h"
#include "embedding/MethodChannel.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zp {

// The self test sets this title and reads it back.
inline constexpr const char* kAppTitle = "ZenPlot";

// Window title, tooltip and taskbar name of a language.
QString shellTitleFor(AppLanguage language);
// "assets/tray_icon_dark.png" for a dark start, else "assets/tray_icon_light.png".
QString trayIconAssetFor(bool dark);

// The main window and the tray: set up once at start-up, re-labelled after a language
// change, and the window actions of the tray menu and the title bar. Every step guards its
// own failure; the start-up log is the only report.
class DesktopShell : public WindowControls {
    Q_OBJECT
public:
    using LogWriter = std::function<void(const QString& message)>;

    struct Options {
        // How long quitApp waits for the window to be destroyed.
        std::chrono::milliseconds destroyWait{3000};
        // Ends the process; the event loop's exit by default.
        std::function<void(int exitCode)> exitProcess;
    };

    DesktopShell(ShellPlatform platform, embedding::BinaryMessenger* messenger, Options options, QObject* parent = nullptr);
    DesktopShell(ShellPlatform platform, embedding::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~DesktopShell() override;

    // The shell of this process, for callers without one at hand (the snapshot restore).
    static DesktopShell* current();

    void setupDesktopShell(bool dark, AppLanguage language, const std::optional<QString>& dataDir);
    // None on success, else the error's text.
    std::optional<QString> setupTray(bool dark, AppLanguage language, const LogWriter& log);
    void applyTaskbarDisplayName(const QString& name, const std::optional<QString>& logFolder);
    void applyShellLanguage(AppLanguage language);

    void showMainWindow();
    void hideMainWindow();
    void toggleMainWindow();
    void quitApp();

    bool windowMaximized() const override { return windowMaximized_; }
    void minimizeMainWindow() override;
    void toggleMaximizeMainWindow() override;
    void closeMainWindow() override;
    void startWindowDrag() override;
    bool nativeMaximizeButtonBounds() const override { return nativeMaximizeButtonBounds_; }
    void reportMaximizeButtonBounds(const QRect& bounds) override;
    void enableNativeMaximizeButtonBounds();

    bool trayReady() const { return trayReady_; }
    WindowManager& windowManager() { return *platform_.windowManager; }
    TrayService& tray() { return *platform_.tray; }

private:
    class WindowEvents;
    class TrayEvents;

    QList<TrayMenuEntry> trayMenu(AppLanguage language, const LogWriter& log);
    void setWindowMaximized(bool maximized);
    void applyWindowOptions(const QString& title, const LogWriter& log);
    void applyTitleBarStyle(const LogWriter& log);
    void armHideOnClose(const LogWriter& log);
    void exitWith(int code);

    ShellPlatform platform_;
    embedding::MethodChannel windowChannel_;
    Options options_;
    std::unique_ptr<WindowEvents> windowEvents_;
    std::unique_ptr<TrayEvents> trayEvents_;
    bool trayReady_ = false;
    bool windowMaximized_ = false;
    bool nativeMaximizeButtonBounds_ = false;
    bool quitting_ = false;
};

} // namespace zp
