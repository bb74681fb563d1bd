// Screenshots of the program as a user starts it: the real start-up path with its own window
// and stored settings, drawn by a real X server (Xvfb) under a real window manager, in both
// languages and both themes, at the start-up size and after dragging the window's right edge
// (which crosses into the narrow layout). They are written into the build folder for people to
// look at; nothing is compared against stored pictures.
#include "core_data/repositories/ZenPlotRepositories.h"

#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "embedding/BinaryMessenger.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zp;
using namespace zp::test;

namespace {

const char* const kShotDirVariable = "ZENPLOT_SCREENSHOT_DIR";

struct Variant {
    const char* locale;
    const char* themeMode;
    AppLanguage language;
    Brightness brightness;
};
const Variant kVariants[] = {
    {"zh", "light", AppLanguage::zh, Brightness::light},
    {"zh", "dark", AppLanguage::zh, Brightness::dark},
    {"en", "light", AppLanguage::en, Brightness::light},
    {"en", "dark", AppLanguage::en, Brightness::dark},
};

QString shotName(const char* kind, const Variant& v) {
    return QStringLiteral("%1-%2-%3.png").arg(QLatin1String(kind), QLatin1String(v.locale), QLatin1String(v.themeMode));
}

// Runs a command while the event loop goes on, so the program sees what it does as it happens.
bool runAndServe(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    const bool done = QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000);
    settle();
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What the X server shows of the window.
QImage photograph(QMainWindow& window) {
    return window.screen()->grabWindow(window.winId()).toImage();
}

bool isWideLayout(QMainWindow& window) {
    auto* nav = window.findChild<QWidget*>(QStringLiteral("shell-nav"));
    return nav && nav->height() > nav->width();
}

bool isNarrowLayout(QMainWindow& window) {
    auto* nav = window.findChild<QWidget*>(QStringLiteral("shell-nav"));
    return nav && nav->width() > nav->height();
}

} // namespace

TEST(ShellScreenshotTest, TheProgramAsStartedUnderXvfbWithAWindowManager) {
    if (!zp::test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    for (const char* tool : {"openbox", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed (package " << tool << ")";
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots/shell";
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    TempDir home;

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(kShotDirVariable, out);
    // The window manager keeps its files in the home folder.
    env.insert("HOME", QString::fromStdString(home.path().string()));
    for (const char* name : {"ZENPLOT_DATA_DIR", "WENPAD_DATA_DIR", "QUIMBAROW_DATA_DIR", "ZENPLOT_TEXT_SCALE"}) env.remove(name);
    // Larger than the window, so all of it stays on the screen.
    zp::test::XvfbServer x("1600x1000x24");
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    env.insert("DISPLAY", x.display());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ShellScreenshotChild.*"});
    ASSERT_TRUE(child.waitForFinished(180000)) << child.readAll().toStdString();
    const QString log = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString();
    ASSERT_FALSE(log.contains("[  SKIPPED ]")) << log.toStdString();

    for (const Variant& v : kVariants) {
        SCOPED_TRACE(shotName("start", v).toStdString());
        const QImage start(out + "/" + shotName("start", v));
        const QImage resized(out + "/" + shotName("resized", v));
        ASSERT_FALSE(start.isNull());
        ASSERT_FALSE(resized.isNull());
        EXPECT_EQ(start.size(), QSize(1440, 900));
        EXPECT_EQ(resized.size(), QSize(1100, 900));
    }
    const QImage zhLight(out + "/start-zh-light.png");
    EXPECT_NE(QImage(out + "/start-zh-dark.png"), zhLight);
    EXPECT_NE(QImage(out + "/start-en-light.png"), zhLight);
}

// Runs only inside the Xvfb child started above.
TEST(ShellScreenshotChild, StartsResizesAndPhotographsTheProgram) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by ShellScreenshotTest only";

    // A window manager that takes over a resize from the point where it was pressed.
    QProcess wm;
    wm.setStandardOutputFile(QProcess::nullDevice());
    wm.setStandardErrorFile(QProcess::nullDevice());
    wm.start(QStringLiteral("openbox"), {"--sm-disable"});
    // Desktops exist once the window manager runs.
    ASSERT_TRUE(QTest::qWaitFor([] { return runAndServe(QStringLiteral("xdotool"), {"get_num_desktops"}); }, 15000));

    for (const Variant& v : kVariants) {
        SCOPED_TRACE(shotName("start", v).toStdString());
        TempDir data;
        const QString dir = QString::fromStdString(data.path().string());
        {
            auto db = openZenPlotDatabase(data.file("zenplot.db"));
            ZenPlotRepositories repos(*db);
            repos.settings.set("locale", v.locale);
            repos.settings.set("theme_mode", v.themeMode);
            db->close();
        }
        embedding::BinaryMessenger messenger;
        auto window = std::make_unique<QMainWindow>();
        ASSERT_EQ(zenplotAppMain(messenger, *window, {"--data-dir", dir}), std::nullopt);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Shown once the stored settings have reached the screens (the first frames show the
        // defaults) and the theme has blended in.
        const ThemeTokens target = v.brightness == Brightness::dark ? ThemeTokens::darkFor(AppAccent::ink)
                                                                    : ThemeTokens::lightFor(AppAccent::ink);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* app = qobject_cast<ZenPlotApp*>(window->centralWidget());
                const AppTheme* theme = app ? AppTheme::of(app) : nullptr;
                return app && app->shellLanguage() == v.language && theme && theme->tokens == target;
            },
            5000));
        settle();
        ASSERT_EQ(window->size(), QSize(1440, 900));
        EXPECT_TRUE(isWideLayout(*window));
        ASSERT_TRUE(photograph(*window).save(out + "/" + shotName("start", v)));

        // Drag the right edge 340 pixels to the left, as a user does.
        const QPoint edge = window->mapToGlobal(QPoint(window->width() - 2, window->height() / 2));
        const QString xdotool = QStringLiteral("xdotool");
        ASSERT_TRUE(runAndServe(xdotool, {"mousemove", QString::number(edge.x()), QString::number(edge.y())}));
        ASSERT_TRUE(runAndServe(xdotool, {"mousedown", "1"}));
        for (int step = 1; step <= 10; ++step)
            ASSERT_TRUE(runAndServe(xdotool, {"mousemove", QString::number(edge.x() - 34 * step), QString::number(edge.y())}));
        ASSERT_TRUE(runAndServe(xdotool, {"mouseup", "1"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() == 1100; }, 5000)) << window->width();
        EXPECT_EQ(window->height(), 900);
        // Below 1280 the navigation rail becomes a bar across the top.
        EXPECT_TRUE(QTest::qWaitFor([&] { return isNarrowLayout(*window); }, 5000));
        settle();
        ASSERT_TRUE(photograph(*window).save(out + "/" + shotName("resized", v)));

        // Away from the window, so the next start does not open under a resize cursor.
        ASSERT_TRUE(runAndServe(xdotool, {"mousemove", "1590", "10"}));
        window.reset();
        settle();
    }
    wm.terminate();
    wm.waitForFinished(5000);
}
