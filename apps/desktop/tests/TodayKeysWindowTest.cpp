// The Today page's keys in the program as started: ZenPlotApp inside the main window, keys
// sent to the window as the platform sends them, nothing clicked or focused by hand.
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "apps/desktop/src/features/today/AddPlanItemBar.h"
#include "apps/desktop/src/features/today/TodayBody.h"
#include "apps/desktop/src/features/today/TodayPage.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/tests/FakeShellPlatform.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "core_domain/Dates.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zp;

namespace {

// Starts the whole application in a window with a fake window manager and tray. window is declared
// after the messenger, the channel host and the data folder, so it is destroyed before them. app
// and page are plain pointers into its widget tree and own nothing.
class TodayKeysWindowTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this function, so the caller has to check HasFatalFailure()
    // before it uses page.
    void start() {
        const QString root = QString::fromStdString(dir.path().string());
        QDir().mkpath(root + "/bin");
        env.executableDir = root + "/bin";
        // Home, data and program folder all lie in the temporary folder, which keeps the user's
        // own settings out of the run.
        env.variables.insert("HOME", root + "/home");
        ASSERT_EQ(zenplotAppMain(messenger, window, {"--data-dir", root + "/data"}, env,
                                 [](QMainWindow&) {
                                     return ShellPlatform{std::make_unique<test::FakeWindowManager>(),
                                                          std::make_unique<test::FakeTray>()};
                                 }),
                  std::nullopt);
        app = qobject_cast<ZenPlotApp*>(window.centralWidget());
        ASSERT_NE(app, nullptr);
        window.resize(1440, 900);
        window.show();
        QApplication::setActiveWindow(&window);
        // Keys reach a focused widget only in an active window, so the test can't go on before
        // that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        test::settle();
        page = window.findChild<TodayPage*>();
        ASSERT_NE(page, nullptr);
    }
    // A key as the window gets it from the platform.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sent to the native window and not to a widget, so Qt's own focus and shortcut handling
        // picks the receiver. Naming a widget would hide a page that never got the focus.
        QTest::keyClick(window.windowHandle(), key, modifiers);
        test::settle();
    }
    QString barTitle() const {
        auto* title = window.findChild<QWidget*>("date-bar-title");
        // A missing title gives an empty string, which fails the comparison without a crash.
        return title ? title->accessibleName() : QString();
    }
    std::string shown() const { return page->body() ? page->body()->date() : std::string(); }

    test::TempDir dir;
    AppEnvironment env;
    embedding::BinaryMessenger messenger;
    test::FakeWindowChannelHost runner{messenger};
    QMainWindow window;
    ZenPlotApp* app = nullptr;
    TodayPage* page = nullptr;
};

} // namespace

TEST_F(TodayKeysWindowTest, ArrowsAndCtrlTWorkFromStartAndAfterEveryDayChange) {
    start();
    if (HasFatalFailure()) return;
    const std::string today = isoDate(QDate::currentDate());
    ASSERT_EQ(shown(), today);
    // A QPointer turns null when its object is deleted, so a rebuilt body or grid can't pass the
    // comparison further down.
    QPointer<TodayBody> body = page->body();
    QPointer<DayGrid> grid = page->grid();
    for (int day = 1; day <= 3; ++day) {
        press(Qt::Key_Right);
        const std::string want = shiftIsoDate(today, day);
        EXPECT_EQ(shown(), want) << "after Right #" << day;
        EXPECT_EQ(barTitle(), DateBar::titleOf(QString::fromStdString(want), false));
        // The page, the bar and the grid's controller each report a date, and all three have to
        // move together.
        EXPECT_EQ(page->grid() ? page->grid()->controller().date() : std::string(), want);
    }
    // Three days ahead at this point, so one step back wouldn't be enough.
    press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(shown(), today);
    press(Qt::Key_Left);
    EXPECT_EQ(shown(), shiftIsoDate(today, -1));
    // The day changed in place: the same body and grid, only their date moved.
    EXPECT_EQ(page->body(), body.data());
    EXPECT_EQ(page->grid(), grid.data());

    // A text field still keeps the arrows for its caret.
    QLineEdit* field = page->body()->addPlanBar()->titleField();
    field->setFocus();
    // setText leaves the caret behind the last letter, at 3. Left moves it to 2 while the day
    // stays where it was.
    field->setText("abc");
    test::settle();
    press(Qt::Key_Left);
    EXPECT_EQ(shown(), shiftIsoDate(today, -1));
    EXPECT_EQ(field->cursorPosition(), 2);
}
