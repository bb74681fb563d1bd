#pragma once

// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "apps/desktop/src/app/RootTheme.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/tests/FakeShellPlatform.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <memory>

namespace zp::test {

// The program as it starts: a real main window with the desktop interface in it, over a fresh
// data folder, with the Qt window manager and a tray that stays off the desktop. Theme and
// language change through the preferences store, as the settings page changes them.
class HostedApp {
public:
    struct Options {
        AppLanguage language = AppLanguage::zh;
        ThemeMode theme = ThemeMode::light;
        QSize size{1280, 800};
        // The start-up text scale, as the environment gives it; 1 leaves it unset.
        double textScale = 1.0;
    };

    HostedApp() : HostedApp(Options{}) {}
    explicit HostedApp(const Options& options) : window_(std::make_unique<QMainWindow>()) {
        const QString root = QString::fromStdString(dir_.path().string());
        env_.executableDir = root + "/bin";
        env_.variables.insert("HOME", root + "/home");
        if (options.textScale != 1.0) env_.variables.insert("ZENPLOT_TEXT_SCALE", QString::number(options.textScale));
        dataDir_ = root + "/data";
        const auto started = zenplotAppMain(messenger_, *window_, {"--data-dir", dataDir_}, env_, [](QMainWindow& w) {
            ShellPlatform platform = makeQtShellPlatform(w);
            platform.tray = std::make_unique<FakeTray>();
            return platform;
        });
        if (started || !app()) return;
        window_->resize(options.size);
        window_->show();
        window_->activateWindow();
        (void)QTest::qWaitForWindowExposed(window_.get());
        if (options.theme != ThemeMode::light) setTheme(options.theme);
        if (options.language != AppLanguage::zh) setLanguage(options.language);
        settle();
    }
    ~HostedApp() { window_.reset(); }
    HostedApp(const HostedApp&) = delete;
    HostedApp& operator=(const HostedApp&) = delete;

    QMainWindow& window() { return *window_; }
    ZenPlotApp* app() const { return qobject_cast<ZenPlotApp*>(window_->centralWidget()); }
    ShellHost& host() const { return *app()->host(); }
    ProviderContainer& container() const { return app()->container(); }
    const QString& dataDir() const { return dataDir_; }

    // Live, as the settings page does it; returns once the colour blend has finished.
    void setTheme(ThemeMode mode) {
        container().read(preferencesStoreProvider)->setThemeMode(mode);
        finishBlends();
    }
    void setLanguage(AppLanguage language) {
        container().read(preferencesStoreProvider)->setLanguage(language);
        settle();
    }

    // The page of the navigation id, shown.
    QWidget* page(const QString& navId) {
        host().go(navId);
        settle();
        return host().currentPage();
    }
    template <class T> T* page(const QString& navId) { return qobject_cast<T*>(page(navId)); }

    // The innermost dialog open now: a scrim dialog inside its window, else a modal window.
    static QWidget* openDialog() {
        if (QDialog* scrim = ScrimDialog::active()) return scrim;
        return QApplication::activeModalWidget();
    }

    void finishBlends() {
        QCoreApplication::processEvents();
        for (RootTheme* theme : window_->findChildren<RootTheme*>()) theme->finish();
        settle();
    }
    // A layout answers a change with posted requests that post more in turn (a scroll bar that
    // appears resizes its area, which lays out its parent again): a few rounds let all land.
    static void settle() {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

private:
    TempDir dir_;
    AppEnvironment env_;
    QString dataDir_;
    embedding::BinaryMessenger messenger_;
    FakeWindowChannelHost runner_{messenger_};
    std::unique_ptr<QMainWindow> window_;
};

} // namespace zp::test
