// Screenshots of the shell in both languages and both themes, drawn by a real X server
// (Xvfb) at the window's start-up size. They are written into the build folder for people
// to look at; nothing is compared against stored pictures.
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/preferences/PreferencesStore.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

const char* const kShotDirVariable = "ZENPLOT_SCREENSHOT_DIR";
const char* const kShots[] = {"shell-zh-light.png", "shell-zh-dark.png", "shell-en-light.png", "shell-en-dark.png"};

} // namespace

TEST(ShellScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb)";
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir(out).removeRecursively();
    QDir().mkpath(out);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(kShotDirVariable, out);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1440x900x24", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=ShellScreenshotChild.*"});
    ASSERT_TRUE(child.waitForFinished(60000)) << child.readAll().toStdString();
    const QString log = QString::fromUtf8(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << log.toStdString();
    ASSERT_FALSE(log.contains("[  SKIPPED ]")) << log.toStdString();

    QImage first;
    for (const char* name : kShots) {
        QImage shot(out + "/" + name);
        ASSERT_FALSE(shot.isNull()) << name;
        EXPECT_EQ(shot.size(), QSize(1440, 900)) << name;
        if (first.isNull()) first = shot;
    }
    EXPECT_NE(QImage(out + "/shell-zh-dark.png"), first);
    EXPECT_NE(QImage(out + "/shell-en-light.png"), first);
}

// Runs only inside the Xvfb child started above.
TEST(ShellScreenshotChild, SavesTheShell) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by ShellScreenshotTest only";

    StateFixture state;
    FakeWindowControls controls;
    QMainWindow window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    auto* app = new ZenPlotApp(*state.container, AppLanguage::zh, 1.0, controls, nullptr, &window);
    window.setCentralWidget(app);
    window.resize(1440, 900);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto store = state.container->read(preferencesStoreProvider);
    int i = 0;
    for (AppLanguage language : {AppLanguage::zh, AppLanguage::en})
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            store->setLanguage(language);
            store->setThemeMode(mode);
            const ThemeTokens target = state.container->read(appThemeProvider).tokens;
            // The colours blend for 200 ms after a theme change.
            ASSERT_TRUE(QTest::qWaitFor([&] { return AppTheme::of(app) && AppTheme::of(app)->tokens == target; }, 2000));
            settle();
            const QImage shot = window.grab().toImage();
            ASSERT_TRUE(shot.save(out + "/" + kShots[i++]));
        }
}
