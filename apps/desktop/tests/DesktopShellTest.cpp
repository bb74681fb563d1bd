#include "apps/desktop/src/shell/DesktopShell.h"
#include "apps/desktop/src/shell/QtTrayService.h"
#include "apps/desktop/src/shell/QtWindowManager.h"
#include "apps/desktop/src/shell/WindowFrameGeometry.h"
#include "apps/desktop/tests/FakeShellPlatform.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "tests/support/TempDir.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

class DesktopShellTest : public ::testing::Test {
protected:
    DesktopShellTest() : folder(QString::fromStdString(dir.path().string())) {}

    DesktopShell& makeShell(std::chrono::milliseconds destroyWait = std::chrono::milliseconds(3000)) {
        auto w = std::make_unique<FakeWindowManager>();
        auto t = std::make_unique<FakeTray>();
        wm = w.get();
        tray = t.get();
        prepare(*wm, *tray);
        DesktopShell::Options options;
        options.destroyWait = destroyWait;
        options.exitProcess = [this](int code) { exitCodes.push_back(code); };
        shell = std::make_unique<DesktopShell>(ShellPlatform{std::move(w), std::move(t)}, &messenger, options);
        return *shell;
    }
    DesktopShell& setUp(AppLanguage language = AppLanguage::zh) {
        makeShell().setupDesktopShell(false, language, folder);
        return *shell;
    }
    QStringList log() const { return startupLogMessages(folder); }

    std::function<void(FakeWindowManager&, FakeTray&)> prepare = [](FakeWindowManager&, FakeTray&) {};
    TempDir dir;
    QString folder;
    embedding::BinaryMessenger messenger;
    std::unique_ptr<FakeWindowChannelHost> runner = std::make_unique<FakeWindowChannelHost>(messenger);
    FakeWindowManager* wm = nullptr;
    FakeTray* tray = nullptr;
    std::unique_ptr<DesktopShell> shell;
    std::vector<int> exitCodes;
};

} // namespace

TEST_F(DesktopShellTest, FailingStepsAreLoggedAndSkipped) {
    runner.reset();  // no runner: the window channel has no host
    prepare = [](FakeWindowManager& w, FakeTray&) {
        w.failing = {"ensureInitialized", "center", "isMaximized"};
        w.probedSize = QSize(0, 0);
    };
    setUp();
    const QStringList lines = log();
    const QStringList expected{
        "shell.start",
        "ensureInitialized FAIL ensureInitialized refused",
        "title ok",
        "taskbar.display FAIL No implementation found for method setTaskbarDisplayName on channel zenplot/window",
        "isMaximized FAIL isMaximized refused",
        "option center FAIL center refused",
        "titleBarStyle NOT APPLIED (native target not ready: probe getSize=0x0)",
        "window shown",
        "tray ready icon=assets/tray_icon_light.png",
        "setHideOnClose FAIL No implementation found for method setHideOnClose on channel zenplot/window",
        "preventClose on",
    };
    EXPECT_EQ(lines, expected);
    // The steps after a failed one still ran.
    EXPECT_EQ(wm->minimumSize, QSize(960, 640));
    EXPECT_TRUE(wm->titleBarHidden);
    EXPECT_TRUE(shell->trayReady());
}

TEST_F(DesktopShellTest, TaskbarReportIsLoggedAsTheRunnerAnswers) {
    struct Case {
        QVariant answer;
        QString aumidLine, displayLine;
    };
    QVariantMap noReadback = FakeWindowChannelHost::goodReport();
    noReadback.remove("readback_ok");
    noReadback.insert("hr_aumid", qint64(-2147467259));
    const Case cases[] = {
        {FakeWindowChannelHost::goodReport(), "taskbar.aumid ok hr_aumid=0 id=com.zenplot.app",
         "taskbar.display ok name=zenplot hr_store=0 hr_cmd=0 hr_name=0 hr_commit=0 hr_read=0 hr_reg=0 hr_aumid=0 "
         "readback_ok=true"},
        {noReadback, "taskbar.aumid FAIL hr_aumid=-2147467259 id=com.zenplot.app",
         "taskbar.display FAIL hr_store=0 hr_cmd=0 hr_name=0 hr_commit=0 hr_read=0 hr_reg=0 hr_aumid=-2147467259"},
        {QVariant(true), "taskbar.aumid FAIL hr_aumid=null id=null",
         "taskbar.display FAIL hr_store=null hr_cmd=null hr_name=null hr_commit=null hr_read=null hr_reg=null "
         "hr_aumid=null"},
    };
    makeShell();
    for (const Case& c : cases) {
        QFile::remove(folder + "/zenplot_startup.log");
        runner->taskbarReport = c.answer;
        shell->applyTaskbarDisplayName("zenplot", folder);
        EXPECT_EQ(log(), QStringList({c.aumidLine, c.displayLine}));
    }
    EXPECT_EQ(runner->names, QStringList({"zenplot", "zenplot", "zenplot"}));
}

TEST_F(DesktopShellTest, TrayMenuShowsHidesAndQuits) {
    setUp();
    ASSERT_EQ(tray->labels(), QStringList({"显示窗口", "隐藏到托盘", "退出"}));
    EXPECT_EQ(tray->toolTip, "ZenPlot");
    const qsizetype before = log().size();

    tray->choose("hide");
    EXPECT_FALSE(wm->visible);
    runner->calls.clear();
    tray->choose("show");
    EXPECT_TRUE(wm->visible);
    EXPECT_EQ(runner->calls, QStringList({"showWindow"}));
    EXPECT_GE(wm->focusCount, 2);

    tray->leftClick();
    EXPECT_FALSE(wm->visible);
    tray->leftClick();
    EXPECT_TRUE(wm->visible);
    tray->rightClick();
    EXPECT_EQ(tray->popUps, 1);

    EXPECT_TRUE(exitCodes.empty());
    tray->choose("quit");
    EXPECT_TRUE(tray->destroyed);
    EXPECT_TRUE(wm->destroyRequested);
    EXPECT_EQ(exitCodes, std::vector<int>({0}));
    EXPECT_EQ(log().mid(before), QStringList({"tray menu hide", "tray menu show", "tray click", "tray click",
                                              "tray right click", "tray menu quit"}));
}

TEST_F(DesktopShellTest, QuitEndsTheProgramEvenWhenTheWindowNeverGoes) {
    prepare = [](FakeWindowManager& w, FakeTray&) { w.destroyFinishes = false; };
    makeShell(std::chrono::milliseconds(30));
    shell->quitApp();
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !exitCodes.empty(); }, 2000));
    EXPECT_EQ(exitCodes, std::vector<int>({0}));
    shell->quitApp();
    QTest::qWait(0);
    EXPECT_EQ(exitCodes.size(), 1u);
}

TEST_F(DesktopShellTest, CloseHidesOnlyOnceTheTrayIsReady) {
    setUp();
    shell->closeMainWindow();
    EXPECT_FALSE(wm->visible);
    EXPECT_FALSE(wm->closedForGood);
    EXPECT_TRUE(runner->calls.contains("setHideOnClose"));
}

TEST_F(DesktopShellTest, WithoutATrayClosingEndsTheWindowAndLanguageLeavesTheTrayAlone) {
    prepare = [](FakeWindowManager&, FakeTray& t) { t.available = false; };
    setUp();
    const QStringList lines = log();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"tray FAIL no system tray available", "hide on close skipped (no tray)"}));
    EXPECT_FALSE(runner->calls.contains("setHideOnClose"));
    EXPECT_FALSE(wm->preventClose);

    shell->applyShellLanguage(AppLanguage::en);
    EXPECT_EQ(wm->titleText, "zenplot");
    EXPECT_TRUE(tray->menu.isEmpty());
    EXPECT_TRUE(tray->toolTip.isEmpty());

    shell->closeMainWindow();
    EXPECT_TRUE(wm->closedForGood);
}

TEST_F(DesktopShellTest, LanguageSwitchRelabelsWindowTaskbarAndTrayWithoutLogging) {
    setUp();
    const qsizetype before = log().size();
    runner->names.clear();
    shell->applyShellLanguage(AppLanguage::en);
    EXPECT_EQ(wm->titleText, "zenplot");
    EXPECT_EQ(tray->toolTip, "zenplot");
    EXPECT_EQ(runner->names, QStringList({"zenplot"}));
    EXPECT_EQ(tray->labels(), QStringList({"Show window", "Hide to tray", "Quit"}));
    tray->choose("hide");
    EXPECT_FALSE(wm->visible);
    tray->leftClick();
    // The menu's entries are silent now; the icon's own clicks still log.
    EXPECT_EQ(log().mid(before), QStringList({"tray click"}));
}

TEST_F(DesktopShellTest, MaximisedStateFollowsTheButtonAndTheSystem) {
    setUp();
    QSignalSpy changes(shell.get(), &WindowControls::windowMaximizedChanged);
    shell->toggleMaximizeMainWindow();
    EXPECT_TRUE(wm->maximized);
    EXPECT_TRUE(shell->windowMaximized());
    wm->systemMaximize(false);
    EXPECT_FALSE(shell->windowMaximized());
    wm->systemMaximize(true);
    EXPECT_TRUE(shell->windowMaximized());
    EXPECT_EQ(changes.count(), 3);

    EXPECT_TRUE(shell->nativeMaximizeButtonBounds());
    shell->reportMaximizeButtonBounds(QRect(10, 0, 44, 32));
    EXPECT_EQ(wm->reportedBounds, std::vector<QRect>({QRect(10, 0, 44, 32)}));
}

TEST_F(DesktopShellTest, DarkStartChoosesTheDarkTrayIcon) {
    makeShell().setupDesktopShell(true, AppLanguage::en, folder);
    EXPECT_EQ(tray->icon, "assets/tray_icon_dark.png");
    EXPECT_EQ(tray->toolTip, "zenplot");
    EXPECT_TRUE(log().contains("tray ready icon=assets/tray_icon_dark.png"));
}

TEST(QtShellPlatformTest, PreventCloseTurnsACloseIntoAnEventAndTheOffscreenTrayRefuses) {
    QMainWindow window;
    QtWindowManager wm(window);
    wm.ensureInitialized();
    struct Probe : WindowListener {
        int closes = 0;
        void onWindowClose() override { ++closes; }
    } probe;
    wm.addListener(&probe);
    wm.show();
    wm.setPreventClose(true);
    wm.close();
    EXPECT_EQ(probe.closes, 1);
    EXPECT_TRUE(window.isVisible());
    wm.setPreventClose(false);
    wm.close();
    EXPECT_EQ(probe.closes, 1);
    EXPECT_FALSE(window.isVisible());

    QtTrayService tray;
    EXPECT_THROW(tray.setIcon("assets/tray_icon_light.png"), ShellPlatformError);
}

// The menu entry that quits deletes the tray while the menu is still handling the click.
TEST(QtTrayMenuTest, QuitFromTheRealMenuEndsWithZeroAndDeletesTheMenuOnlyAfterwards) {
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "clicked in the open menu" : "action triggered");
        embedding::BinaryMessenger messenger;
        auto t = std::make_unique<QtTrayService>([] { return true; });
        QtTrayService* tray = t.get();
        std::vector<int> exitCodes;
        DesktopShell::Options options;
        options.exitProcess = [&](int code) { exitCodes.push_back(code); };
        DesktopShell shell(ShellPlatform{std::make_unique<FakeWindowManager>(), std::move(t)}, &messenger, options);
        QStringList lines;
        ASSERT_EQ(shell.setupTray(false, AppLanguage::en, [&](const QString& l) { lines << l; }), std::nullopt);

        QPointer<QMenu> menu = tray->contextMenu();
        ASSERT_TRUE(menu);
        QAction* quit = menu->findChild<QAction*>("quit");
        ASSERT_TRUE(quit);
        EXPECT_EQ(quit->text(), "Quit");
        if (byClick) {
            menu->popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
        } else {
            quit->trigger();
        }
        EXPECT_EQ(exitCodes, std::vector<int>({0}));
        EXPECT_TRUE(lines.contains("tray menu quit"));
        EXPECT_EQ(tray->contextMenu(), nullptr);
        // The menu outlives the click it is handling and goes with the next turn of the loop.
        EXPECT_FALSE(menu.isNull());
        settle();
        EXPECT_TRUE(menu.isNull());
    }
}

TEST(WindowFrameGeometryTest, BorderPixelsGrabEdgesAndCornersWithTheirCursors) {
    const QSize window(1440, 900);
    struct Case {
        QPoint pos;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{720, 450}, {}, Qt::ArrowCursor},
        {{1434, 450}, {}, Qt::ArrowCursor},
        {{1440, 450}, {}, Qt::ArrowCursor},  // outside
        {{1439, 450}, Qt::RightEdge, Qt::SizeHorCursor},
        {{0, 450}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{720, 0}, Qt::TopEdge, Qt::SizeVerCursor},
        {{720, 899}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{0, 0}, Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor},
        {{1439, 899}, Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor},
        {{1439, 0}, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
        {{0, 899}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
        // Near a corner the edge grabs the corner too.
        {{1437, 12}, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
        {{10, 897}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
        {{1437, 14}, Qt::RightEdge, Qt::SizeHorCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.pos.x()).arg(c.pos.y()).toStdString());
        EXPECT_EQ(resizeEdgesAt(window, c.pos), c.edges);
        EXPECT_EQ(resizeCursorFor(resizeEdgesAt(window, c.pos)), c.cursor);
    }
}

TEST(WindowFrameGeometryTest, DraggingAnEdgeKeepsTheOppositeOneAndTheMinimumSize) {
    const QRect start(100, 50, 1440, 900);
    const QSize minimum(960, 640);
    struct Case {
        Qt::Edges edges;
        QPoint delta;
        QRect expected;
    };
    const Case cases[] = {
        {Qt::RightEdge, {-340, 7}, QRect(100, 50, 1100, 900)},
        {Qt::RightEdge, {-900, 0}, QRect(100, 50, 960, 900)},
        {Qt::LeftEdge, {100, 0}, QRect(200, 50, 1340, 900)},
        {Qt::LeftEdge, {900, 0}, QRect(580, 50, 960, 900)},
        {Qt::TopEdge | Qt::LeftEdge, {-20, -30}, QRect(80, 20, 1460, 930)},
        {Qt::BottomEdge, {0, -500}, QRect(100, 50, 1440, 640)},
        {Qt::BottomEdge | Qt::RightEdge, {60, 40}, QRect(100, 50, 1500, 940)},
    };
    for (const Case& c : cases) EXPECT_EQ(resizedGeometry(start, c.edges, c.delta, minimum), c.expected);
}

// The offscreen platform has no window manager, so the window follows the pointer itself, as
// it must under window managers without the move-resize protocol.
TEST(FramelessWindowFrameTest, WithoutTheSystemsHelpTheWindowResizesAndMovesWithThePointer) {
    QMainWindow window;
    QtWindowManager wm(window);
    wm.ensureInitialized();
    wm.setSize(QSize(1440, 900));
    wm.setMinimumSize(QSize(960, 640));
    wm.hideTitleBar();
    window.move(0, 0);
    wm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    ASSERT_TRUE(handle);
    auto cursor = [] { return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
    // The frame shows the resize cursor only while no button is held; an earlier test of the
    // process may have left one pressed in the pointer state that QTest sends with its moves.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseRelease(handle, b, {}, QPoint(700, 450));

    QTest::mouseMove(handle, QPoint(1439, 450));
    EXPECT_EQ(cursor(), Qt::SizeHorCursor);
    QTest::mouseMove(handle, QPoint(700, 450));
    EXPECT_EQ(cursor(), Qt::ArrowCursor);

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1439, 450));
    QTest::mouseMove(handle, QPoint(1099, 460));
    EXPECT_EQ(window.size(), QSize(1100, 900));
    QTest::mouseMove(handle, QPoint(300, 460));
    EXPECT_EQ(window.size(), QSize(960, 900));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(300, 460));
    QTest::mouseMove(handle, QPoint(500, 300));
    EXPECT_EQ(window.size(), QSize(960, 900));

    // The title bar's drag: pressed inside, then moved.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(400, 10));
    QCursor::setPos(handle->mapToGlobal(QPoint(400, 10)));
    wm.startDragging();
    // The pointer itself moves too: the window moving under it reports it where it is.
    QCursor::setPos(handle->mapToGlobal(QPoint(430, 50)));
    QTest::mouseMove(handle, QPoint(430, 50));
    // The offscreen platform reports a moved window with its next events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.pos() == QPoint(30, 40); }, 2000)) << window.x() << "," << window.y();
    EXPECT_EQ(window.size(), QSize(960, 900));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(430, 50));

    // Maximised, the border is content again.
    wm.maximize();
    QTest::mouseMove(handle, QPoint(0, 300));
    EXPECT_EQ(cursor(), Qt::ArrowCursor);
}
