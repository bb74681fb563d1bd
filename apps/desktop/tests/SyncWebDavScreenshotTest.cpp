// Screenshots of the WebDAV cards (also after a theme switch and narrow), the help dialog and the
// code dialog (also relabelled while open) in both languages and both themes, drawn by a real X
// server (Xvfb) into the build folder; nothing is compared.

#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/sync/SyncWebDavCodeDialog.h"
#include "apps/desktop/src/features/sync/SyncWebDavHelpDialog.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "apps/desktop/tests/SyncWebDavTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace zp::test {
namespace {

const char* const kShotDirVariable = "ZENPLOT_SYNC_WEBDAV_SHOT_DIR";

QString shotName(const char* screen, bool english, bool dark) {
    return QString("%1-%2-%3.png").arg(screen, english ? "en" : "zh", dark ? "dark" : "light");
}

} // namespace

TEST(SyncWebDavScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    QStringList names;
    for (const char* screen : {"webdav-cards", "webdav-cards-switched", "webdav-cards-narrow", "webdav-help",
                               "webdav-code", "webdav-code-relabelled"})
        for (bool english : {false, true})
            for (bool dark : {false, true}) names << shotName(screen, english, dark);
    expectScreenshots("sync-webdav", kShotDirVariable, "1280x1400x24", "SyncWebDavScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(SyncWebDavScreenshotChild, SavesTheCardsAndTheHelp) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by SyncWebDavScreenshotTest only";
    ScopedReducedMotion still(true);
    LocalHttpServer server;
    server.route("/dav/zenplot/v1/peers/",
                 {207,
                  R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/dav/zenplot/v1/peers/QRST-UVWX-YZ23-4567/</d:href>)"
                  R"(<d:collection/></d:response><d:response><d:href>/dav/zenplot/v1/peers/ABCD-EFGH-IJKL-MN23/</d:href>)"
                  R"(<d:collection/></d:response></d:multistatus>)",
                  "application/xml"});
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            WebDavHost h("dev-a", l10n, dark);
            paintPaper(h.window->window);
            h.type("sync-webdav-endpoint", QString::fromStdString(server.url("/dav/")));
            h.type("sync-webdav-user", "alice@example.com");
            h.type("sync-webdav-peer-code", "QRST-UVWX-YZ23-4567");
            h.press("sync-webdav-save");
            h.press("sync-webdav-scan");
            ASSERT_TRUE(h.settled());
            h.type("sync-webdav-pair-password", "pairing");
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.window->window));
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            ASSERT_TRUE(h.window->window.grab().toImage().save(out + "/" + shotName("webdav-cards", english, dark)));

            SyncWebDavHelpDialog help(h.window->body, std::make_shared<FakeSystemIntegration>());
            shootDialog(help, out + "/" + shotName("webdav-help", english, dark));
            {
                SyncWebDavCodeDialog code(h.window->body, QStringLiteral("qrst"));
                code.submit();
                shootDialog(code, out + "/" + shotName("webdav-code", english, dark));
                // Switched while open: the labels follow, the error keeps its language.
                h.window->scope->setLocalizations(english ? AppLocalizations::zh() : AppLocalizations::en());
                settle();
                shootDialog(code, out + "/" + shotName("webdav-code-relabelled", english, dark));
                h.window->scope->setLocalizations(l10n);
            }

            // Opened in the other theme and switched to this one while shown.
            AppTheme::install(&h.window->window, dark ? AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink)
                                                      : AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            settle();
            AppTheme::install(&h.window->window, dark ? AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink)
                                                      : AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink));
            paintPaper(h.window->window);
            settle();
            ASSERT_TRUE(h.window->window.grab().toImage().save(out + "/" + shotName("webdav-cards-switched", english, dark)));
            h.window->window.resize(480, 1100);
            settle();
            ASSERT_TRUE(h.window->window.grab().toImage().save(out + "/" + shotName("webdav-cards-narrow", english, dark)));
        }
}

} // namespace zp::test
