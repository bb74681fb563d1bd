// Screenshots of the settings page's own tabs and its reset question, in both languages and
// themes and at a wide and a narrow width, drawn by a real X server (Xvfb) into the build
// folder; nothing is compared.
#include "apps/desktop/src/features/settings/SettingsPage.h"
#include "apps/desktop/src/features/settings/SettingsPageState.h"
#include "apps/desktop/src/state/ServiceProviders.h"
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/CalendarTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/SettingsTestSupport.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QImage>
#include <QTest>

namespace zp::test {
namespace {

// One test starts the other under Xvfb and then checks its output. The child test builds a
// settings page for each mix of language, theme and width, walks it through the tabs and saves a
// picture of each, and the parent then loads every expected picture. The two share only the folder
// named by this environment variable and the file names, so both must put the same words in the
// same order into a name.
const char* const kShotDirVariable = "ZENPLOT_SETTINGS_SHOT_DIR";
// Both tests loop over this list, so a tab added here is photographed and expected at once. Six
// tabs in two languages, two themes and two widths give 48 pictures, and the reset dialog adds
// four.
const QStringList kTabs{"appearance", "system", "plan", "other", "festival", "contacts"};


} // namespace

TEST(SettingsScreenshotTest, UnderXvfbInBothLanguagesThemesAndWidths) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString out;
    runScreenshotChild("settings", kShotDirVariable, "1280x1600x24", "SettingsScreenshotChild.*", &out, 180000);
    // A fatal assertion inside the helper only leaves the helper, so the test has to stop here
    // itself before it looks for pictures.
    if (HasFatalFailure()) return;
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"}) {
            for (const QString& tab : kTabs)
                for (const char* width : {"wide", "narrow"}) {
                    const QString name = QString("settings-%1-%2-%3-%4.png").arg(tab, lang, theme, width);
                    // A null image means the file is absent or can't be decoded. EXPECT lets the
                    // loop go on, so one run names every picture that is missing.
                    EXPECT_FALSE(QImage(out + "/" + name).isNull()) << name.toStdString();
                }
            const QString dialog = QString("settings-reset-dialog-%1-%2.png").arg(lang, theme);
            EXPECT_FALSE(QImage(out + "/" + dialog).isNull()) << dialog.toStdString();
        }
}

// Runs only inside the Xvfb child started above.
TEST(SettingsScreenshotChild, SavesEveryTab) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by SettingsScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true})
            for (bool wide : {true, false}) {
                const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
                // The moment is fixed rather than taken from the clock, so the pictures don't
                // change with the day of the run.
                CalendarFixture f(l10n, dark, localMillis(2025, 3, 20, 9, 0), {wide ? 820 : 420, 1500});
                auto system = std::make_shared<FakeSystemIntegration>();
                system->bootEntry = QStringLiteral("\"/usr/bin/zenplot\"");
                // Put in place before the page is built from the container, so the shortcut
                // request further down is answered by the fake and leaves nothing on the real
                // desktop.
                f.container.override(systemIntegrationProvider, std::shared_ptr<SystemIntegration>(system));
                auto& settings = f.repos().settings;
                settings.set("locale", english ? "en" : "zh");
                settings.set("theme_mode", dark ? "dark" : "light");
                settings.set("daily_start_hour", "7");
                paintPaper(f.window->window);
                f.window->column->setContentsMargins(24, 16, 24, 16);
                auto* page = f.show(new SettingsPage(f.container, "appearance", f.window->body));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window->window));
                settle();
                for (const QString& tab : kTabs) {
                    page->state().selectTab(tab);
                    // The fake answers true by default, so the system tab is photographed as it
                    // looks after a shortcut was made.
                    if (tab == "system") page->state().createShortcut();
                    settle();
                    const QString name = QString("settings-%1-%2-%3-%4.png")
                                             .arg(tab, english ? "en" : "zh", dark ? "dark" : "light",
                                                  wide ? "wide" : "narrow");
                    // No focus ring on the first chip, and the picture ends below the footnote.
                    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
                    settle();
                    auto* footnote = page->findChild<QWidget*>("settings-footnote");
                    // The footnote's lower edge in window coordinates. In a window 1500 high, an
                    // edge at 700 cuts the picture at 716, while one at 1490 would give 1506 and
                    // is held to 1500.
                    const int bottom = footnote->mapTo(&f.window->window, QPoint(0, footnote->height())).y();
                    const int height = std::min(f.window->window.height(), bottom + 16);
                    ASSERT_TRUE(f.window->window.grab(QRect(0, 0, f.window->window.width(), height))
                                    .toImage()
                                    .save(out + "/" + name));
                }
                // The dialog's file name carries no width, so a narrow pass would overwrite the
                // wide picture.
                if (!wide) continue;
                // The dialog lives on the stack although the page is its parent. It is destroyed
                // at the end of this pass, before the fixture, and so has left the page's children
                // by the time the page goes.
                ConfirmDialog dialog(page, resetPreferencesRequest(l10n));
                shootDialog(dialog, out + QString("/settings-reset-dialog-%1-%2.png")
                                              .arg(english ? "en" : "zh", dark ? "dark" : "light"));
            }
}

} // namespace zp::test
