// Screenshots of the Today page with its rail over a full day (the benchmark's day), in the
// shell as started, in both languages and themes, at 1440 x 900 and narrow; drawn by a real X
// server (Xvfb) into the build folder. Nothing is compared.
#include "apps/desktop/src/shell/ShellHost.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/today/TodoRailPanel.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/ShellTestSupport.h"
#include "apps/desktop/tests/StateFixture.h"
#include "apps/desktop/tests/TodayBusyDay.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/ProjectStore.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Both tests go through this name: the parent hands it to the child run, and the child reads its
// output folder from it.
const char* const kShotDirVariable = "ZENPLOT_TODAY_SHOT_DIR";

struct Size {
    const char* name;
    QSize size;
};
// The parent looks for pictures by these names and sizes and the child draws them, so a changed
// entry moves both sides together. The child takes its extra pictures only at 1280 pixels or
// wider: 1440 passes, 900 does not.
const Size kSizes[] = {{"wide", {1440, 900}}, {"narrow", {900, 900}}};

} // namespace

TEST(TodayScreenshotTest, UnderXvfbInBothLanguagesThemesAndSizes) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString out;
    // The virtual screen is 1600 x 1000 at 24 bits, so the 1440 x 900 window fits on it whole. The
    // filter names the second test below; renaming that suite means changing it here too.
    runScreenshotChild("today", kShotDirVariable, "1600x1000x24", "TodayScreenshotChild.*", &out, 240000);
    // A fatal assertion inside a called function ends only that function, so the test has to stop
    // itself here before it looks for pictures.
    if (HasFatalFailure()) return;
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"})
            for (const Size& s : kSizes) {
                const QString name = QString("today-%1-%2-%3.png").arg(s.name, lang, theme);
                // A missing or unreadable file gives a null image. Two languages, two themes and
                // two sizes make eight files.
                const QImage shot(out + "/" + name);
                EXPECT_FALSE(shot.isNull()) << name.toStdString();
                // The size also shows that the window really took the requested size: a minimum
                // width above 900 would make the narrow picture too wide and fail here.
                EXPECT_EQ(shot.size(), s.size) << name.toStdString();
            }
    // The rail is drawn in the wide layout only, so its file names carry no size. The goal and
    // text scale pictures are not looked up here; the child's own save assertions cover those.
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"})
            EXPECT_FALSE(QImage(out + QString("/today-rail-%1-%2.png").arg(lang, theme)).isNull()) << lang << theme;
}

// Runs only inside the Xvfb child started above.
TEST(TodayScreenshotChild, SavesThePageWithItsRail) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    // In an ordinary run of the whole test program the variable is unset, and the test skips
    // instead of opening windows.
    if (out.isEmpty()) GTEST_SKIP() << "started by TodayScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            // Each round gets its own state, so the English day is not seeded on top of the
            // Chinese one. The app is declared after the state and the controls it refers to, and
            // so is destroyed before them.
            StateFixture state;
            auto& repos = *state.container->read(repositoriesProvider);
            // Settings are written before the app is built. The language is also passed to the
            // constructor, while the theme reaches the app through the settings alone.
            repos.settings.set("locale", english ? "en" : "zh");
            repos.settings.set("theme_mode", dark ? "dark" : "light");
            busy_day::seed(*state.container->read(databaseProvider), repos, state.container->read(todayProvider), english);
            // Two projects gone quiet, for the stall hints.
            const std::int64_t now = state.clock.millis();
            // The clock goes back only while the two projects are created. It is restored before
            // the app is built, so the page shows the seeded day and not 20 May.
            state.clock.setMillis(localMillis(2025, 5, 20, 9, 0));
            ProjectStore projects(repos);
            projects.createProject(english ? "Garden shed" : "花园小屋");
            projects.createProject(english ? "Tax return" : "报税");
            state.clock.setMillis(now);
            FakeWindowControls controls;
            ZenPlotApp app(*state.container, english ? AppLanguage::en : AppLanguage::zh, 1.0, controls,
                           [](AppLanguage) {});
            // One app serves both sizes, so the wide pass has to leave it on Today with the rail
            // at the top for the narrow picture.
            for (const Size& s : kSizes) {
                app.resize(s.size);
                app.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
                settle();
                const QString name =
                    QString("today-%1-%2-%3.png").arg(s.name, english ? "en" : "zh", dark ? "dark" : "light");
                ASSERT_TRUE(app.grab().toImage().save(out + "/" + name)) << name.toStdString();
                if (s.size.width() < 1280) continue;
                // The goal screens beside both rails, then back to Today.
                for (const char* nav : {"blueprint", "goals"}) {
                    app.host()->go(nav);
                    settle();
                    const QString shot = QString("%1-%2-%3.png").arg(nav, english ? "en" : "zh", dark ? "dark" : "light");
                    ASSERT_TRUE(app.grab().toImage().save(out + "/" + shot)) << shot.toStdString();
                }
                app.host()->go("today");
                settle();
                // The rail scrolled down to the habit overview and the loop hints, below the to-dos.
                auto* habits = app.findChild<QWidget*>("habit-overview-panel");
                auto* loop = app.findChild<QWidget*>("loop-hint-panel");
                // Ends the test before the parent walk below would follow a null pointer.
                ASSERT_TRUE(habits && loop);
                QScrollArea* rail = nullptr;
                // Climbs from the habit panel to the nearest scroll area around it, which needs no
                // object name for the rail itself.
                for (QWidget* w = habits->parentWidget(); w && !rail; w = w->parentWidget())
                    rail = qobject_cast<QScrollArea*>(w);
                ASSERT_NE(rail, nullptr);
                rail->ensureWidgetVisible(loop, 0, 0);
                settle();
                const QString railName = QString("today-rail-%1-%2.png").arg(english ? "en" : "zh", dark ? "dark" : "light");
                ASSERT_TRUE(app.grab().toImage().save(out + "/" + railName)) << railName.toStdString();
                rail->verticalScrollBar()->setValue(0);
            }
        }
    // The largest text scale the settings offer, in the wide layout.
    for (bool english : {false, true}) {
        // These rounds set no theme and add no quiet projects; apart from the language, what
        // differs from the pictures above is the scale argument, 1.5 instead of 1.0.
        StateFixture state;
        auto& repos = *state.container->read(repositoriesProvider);
        repos.settings.set("locale", english ? "en" : "zh");
        busy_day::seed(*state.container->read(databaseProvider), repos, state.container->read(todayProvider), english);
        FakeWindowControls controls;
        ZenPlotApp app(*state.container, english ? AppLanguage::en : AppLanguage::zh, 1.5, controls, [](AppLanguage) {});
        app.resize(1440, 900);
        app.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
        settle();
        const QString name = QString("today-scale15-%1.png").arg(english ? "en" : "zh");
        ASSERT_TRUE(app.grab().toImage().save(out + "/" + name)) << name.toStdString();
    }
}
