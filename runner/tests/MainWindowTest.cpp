/*
 * Checks the main window over the two channels the application uses to reach it, with a fake tray
 * in place of the notification area. The fixture creates the window hidden and opens the window
 * channel on it, while the balloon channel answers without further set-up here. The tests call in
 * from the application's side, show or close the window, and then look at its visibility, the
 * event loop's exit code and what the tray was told.
 */
#include "runner/MainWindow.h"
#include "runner/WindowChannel.h"
#include "runner/tests/FakeBalloonTray.h"

#include "embedding/MethodChannel.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zp::runner;
using zp::embedding::BinaryMessenger;
using zp::embedding::MethodChannel;
using zp::embedding::MethodResult;

namespace {

// Counts removals where the test can still read them after the window deleted the tray.
class CountingTray : public test::FakeBalloonTray {
public:
    CountingTray(bool* alive, int* removals) : FakeBalloonTray(alive), removals_(removals) {}
    void remove() override {
        FakeBalloonTray::remove();
        ++*removals_;
    }

private:
    int* removals_;
};

// The window as the program sets it up, with the application's side of both channels.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        auto fake = std::make_unique<CountingTray>(&trayAlive, &trayRemovals);
        window = std::make_unique<MainWindow>(messenger, std::move(fake));
        window->Create("zenplot", QPoint(10, 10), QSize(1280, 720));
        windowChannel = OpenWindowChannel(*window);
        // The remembered name is shared by the whole process, so it is cleared before and after a
        // test to keep one test's name out of the next.
        lastTaskbarDisplayName.clear();
    }
    ~MainWindowTest() override { lastTaskbarDisplayName.clear(); }

    // Runs the application's event loop until something ends it; a stuck loop ends with 99.
    static int runLoop() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        return QApplication::exec();
    }

    // The order matters: members are destroyed from the last to the first, so the channels go
    // before the window, the window before the two variables its tray still writes to, and the
    // messenger last.
    BinaryMessenger messenger;
    bool trayAlive = false;
    int trayRemovals = 0;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MethodChannel> windowChannel;
    MethodChannel windowApp{"zenplot/window", &messenger};
    MethodChannel notifyApp{"com.zenplot.app/pc_notify", &messenger};
};

} // namespace

TEST_F(MainWindowTest, CreatedHiddenWithItsTitleAndSize) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "zenplot");
    EXPECT_EQ(window->size(), QSize(1280, 720));
    EXPECT_FALSE(windowApp.invokeMethod("minimize").ok);
    EXPECT_TRUE(windowApp.invokeMethod("minimize").notImplemented);
}

TEST_F(MainWindowTest, BeforeHideOnCloseAClosedWindowEndsTheLoopWithZero) {
    window->SetQuitOnClose(true);
    window->show();
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(runLoop(), 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, AfterSetHideOnCloseACloseOnlyHidesAndShowWindowBringsItBack) {
    window->SetQuitOnClose(true);
    window->show();
    MethodResult armed = windowApp.invokeMethod("setHideOnClose", QVariantMap{{"ignored", true}});
    ASSERT_TRUE(armed.ok);
    EXPECT_EQ(armed.value, QVariant(true));

    // Starts as true, so the check below fails both when the close is accepted and when it never
    // ran.
    bool closed = true;
    QTimer::singleShot(0, window.get(), [&] { closed = window->close(); });
    QTimer::singleShot(0, window.get(), [] { QCoreApplication::exit(5); });
    EXPECT_EQ(runLoop(), 5);  // the close did not end the loop
    EXPECT_FALSE(closed);
    EXPECT_FALSE(window->isVisible());

    MethodResult shown = windowApp.invokeMethod("showWindow");
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(shown.value, QVariant(true));
    EXPECT_TRUE(window->isVisible());
    // isVisible turns true as soon as the window is told to show; this waits until the window
    // system has really exposed it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), 1000));
}

TEST_F(MainWindowTest, ClosingTheWindowRemovesABalloonIconAtOnce) {
    window->show();
    ASSERT_TRUE(notifyApp.invokeMethod("bubble", QVariantMap{{"title", "t"}, {"body", "b"}}).ok);
    ASSERT_EQ(trayRemovals, 0);
    window->close();
    // setHideOnClose was not called here, so this close is final and takes the tray down with it.
    EXPECT_EQ(trayRemovals, 1);
    EXPECT_FALSE(trayAlive);
    // The balloon channel went with the window's balloon state.
    EXPECT_TRUE(notifyApp.invokeMethod("bubble", QVariantMap{{"title", "t"}, {"body", "b"}}).notImplemented);
}
