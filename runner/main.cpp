// The program the user starts: sets up the process, creates the main window with its two
// channels, hands the command line to the application code and runs the event loop. Built twice:
// as zenplot, the desktop, and with ZENPLOT_PHONE_BUILD as zenplot-phone, the phone layout.
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "embedding/BinaryMessenger.h"
#include "runner/FirstFrameProbe.h"
#include "runner/MainWindow.h"
#include "runner/WindowChannel.h"

#include <QApplication>
#include <QPointer>

#ifdef _WIN32
#include "runner/win32/Win32Process.h"
#endif

namespace {

// Everything after the program's own path, taken before Qt looks at the command line.
QStringList applicationArguments(int argc, char** argv) {
    QStringList out;
#ifdef _WIN32
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    for (const std::string& arg : zp::runner::win32::GetCommandLineArguments()) out << QString::fromStdString(arg);
#else
    for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
#endif
    return out;
}

#ifdef ZENPLOT_PHONE_BUILD
constexpr zp::AppShellKind kShellKind = zp::AppShellKind::mobile;
// A phone's portrait screen.
constexpr QSize kWindowSize(390, 844);
#else
constexpr zp::AppShellKind kShellKind = zp::AppShellKind::desktop;
constexpr QSize kWindowSize(1280, 720);
#endif

} // namespace

int main(int argc, char** argv) {
    using namespace zp::runner;
    const QStringList arguments = applicationArguments(argc, argv);

#ifdef _WIN32
    win32::AttachOrCreateConsole();
    win32::InitializeCom();
    aumidResult = win32::SetProcessAppUserModelId();
#endif

    QApplication app(argc, argv);
    // The identifier the desktop groups the windows, tray entries and notifications by.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.zenplot.app"));
    // Only the main window's close ends the program; hidden in the tray it keeps running.
    QApplication::setQuitOnLastWindowClosed(false);

    zp::embedding::BinaryMessenger messenger;
    QPointer<MainWindow> window = new MainWindow(messenger);
    if (!window->Create(QStringLiteral("zenplot"), QPoint(10, 10), kWindowSize)) {
        delete window.data();
        return 1;
    }
    window->SetQuitOnClose(true);
    std::unique_ptr<zp::embedding::MethodChannel> windowChannel = OpenWindowChannel(*window);
    quitAfterFirstFrameIfAsked(*window);

    int exitCode = 0;
    if (std::optional<int> end = zp::zenplotAppMain(messenger, *window, arguments, kShellKind))
        exitCode = *end;
    else
        QApplication::exec();

    windowChannel->setMethodCallHandler(nullptr);
    delete window.data();
#ifdef _WIN32
    win32::UninitializeCom();
#endif
    return exitCode;
}
