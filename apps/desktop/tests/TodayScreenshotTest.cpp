// Screenshots of the Today page with its rail over a full day (the benchmark's day), in the
// shell as started, in both languages and themes, at 1440 x 900 and narrow; drawn by a real X
// server (Xvfb) into the build folder. Nothing is compared.
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/widgets/common/ReducedMotion.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"
#include "apps/desktop/tests/TodayBusyDay.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

const char* const kShotDirVariable = "ZENPLOT_TODAY_SHOT_DIR";

struct Size {
    const char* name;
    QSize size;
};
const Size kSizes[] = {{"wide", {1440, 900}}, {"narrow", {900, 900}}};

} // namespace

TEST(TodayScreenshotTest, UnderXvfbInBothLanguagesThemesAndSizes) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString out;
    runScreenshotChild("today", kShotDirVariable, "1600x1000x24", "TodayScreenshotChild.*", &out, 240000);
    if (HasFatalFailure()) return;
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"})
            for (const Size& s : kSizes) {
                const QString name = QString("today-%1-%2-%3.png").arg(s.name, lang, theme);
                const QImage shot(out + "/" + name);
                EXPECT_FALSE(shot.isNull()) << name.toStdString();
                EXPECT_EQ(shot.size(), s.size) << name.toStdString();
            }
}

// Runs only inside the Xvfb child started above.
TEST(TodayScreenshotChild, SavesThePageWithItsRail) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by TodayScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            StateFixture state;
            auto& repos = *state.container->read(repositoriesProvider);
            repos.settings.set("locale", english ? "en" : "zh");
            repos.settings.set("theme_mode", dark ? "dark" : "light");
            busy_day::seed(repos, state.container->read(todayProvider), english);
            FakeWindowControls controls;
            ZenPlotApp app(*state.container, english ? AppLanguage::en : AppLanguage::zh, 1.0, controls,
                           [](AppLanguage) {});
            for (const Size& s : kSizes) {
                app.resize(s.size);
                app.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
                settle();
                const QString name =
                    QString("today-%1-%2-%3.png").arg(s.name, english ? "en" : "zh", dark ? "dark" : "light");
                ASSERT_TRUE(app.grab().toImage().save(out + "/" + name)) << name.toStdString();
            }
        }
}
