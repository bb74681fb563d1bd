// Screenshots of the snapshots tab and the about page in both languages and both themes,
// drawn by a real X server (Xvfb) into the build folder; nothing is compared.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/features/settings/SnapshotService.h"
#include "apps/desktop/src/features/about/AboutPage.h"
#include "apps/desktop/src/features/about/AboutPageState.h"
#include "apps/desktop/src/features/settings/SnapshotsTab.h"
#include "apps/desktop/src/features/settings/SnapshotsTabState.h"
#include "apps/desktop/src/state/ServiceProviders.h"
#include "apps/desktop/src/features/settings/SnapshotProviders.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QTest>

#include <fstream>

namespace fs = std::filesystem;

namespace zp::test {
namespace {

using namespace std::chrono_literals;

// Carries the output folder from the parent test to its child process. An empty value also tells
// the child test that it was not started that way.
const char* const kShotDirVariable = "ZENPLOT_SNAPSHOTS_ABOUT_SHOT_DIR";

// Answers at once with a finished future, so the page shows an available update without any
// network access.
class NewerRelease : public ReleaseChecker {
public:
    QFuture<ReleaseCheckResult> check() override {
        return QtFuture::makeReadyFuture(ReleaseCheckResult{ReleaseCheckStatus::newer, QStringLiteral("v9.9.9")});
    }
};


// Used by the child to save and by the parent to look up the pictures, so both sides agree on
// names such as about-page-en-dark.png.
QString shotName(const char* screen, bool english, bool dark) {
    return QString("%1-%2-%3.png").arg(screen, english ? "en" : "zh", dark ? "dark" : "light");
}

} // namespace

// Works in two steps: it starts this test program again under the virtual display with a filter
// for the child test, then checks that all eight pictures, two screens in two languages and two
// themes, can be loaded.
TEST(SnapshotsAboutScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString out;
    runScreenshotChild("snapshots-about", kShotDirVariable, "1280x2000x24", "SnapshotsAboutScreenshotChild.*", &out);
    // A fatal failure inside a helper ends only that helper, so it has to be asked for here before
    // the folder is used.
    if (HasFatalFailure()) return;
    for (const char* screen : {"snapshots-tab", "about-page"})
        for (bool english : {false, true})
            for (bool dark : {false, true}) {
                const QString name = shotName(screen, english, dark);
                // The image is null when the file is missing as well as when it cannot be decoded.
                EXPECT_FALSE(QImage(out + "/" + name).isNull()) << name.toStdString();
            }
}

// Runs only inside the Xvfb child started above.
TEST(SnapshotsAboutScreenshotChild, SavesTheTabAndThePage) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by SnapshotsAboutScreenshotTest only";
    // Animations are cut down for the whole test, so a picture is not taken in the middle of one.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            {
                // A new data folder and container for each combination, so snapshots and overrides
                // do not pile up.
                StateFixture f;
                f.db->select("SELECT 1");
                DesktopSnapshotService maker(*f.db, [] {});
                const fs::path folder = f.dir.path() / "snapshots";
                const fs::path first(maker.create(folder, f.dir.file("zenplot.db")).path);
                // Sets the first snapshot back by more than a day, so the list shows two clearly
                // different times.
                fs::last_write_time(first, fs::last_write_time(first) - 26h);
                // The names carry the time to the millisecond, so without this step the second
                // snapshot would get a numbered name.
                f.clock.advanceMillis(5);
                maker.create(folder, f.dir.file("zenplot.db"));
                // Ends in .db but is no database, so the listing has an unreadable file to
                // mention.
                std::ofstream(folder / "notes.db") << "not a snapshot";
                // Has to happen before the tab is built from this container, so that the tab gets
                // this service, whose opener starts no file manager.
                f.container->override(snapshotServiceProvider,
                                      std::shared_ptr<SnapshotService>(std::make_shared<DesktopSnapshotService>(
                                          *f.db, [] {}, DesktopOpener([](const QUrl&) { return true; }))));
                ControlWindow w(l10n, dark, {860, 640});
                paintPaper(w.window);
                w.column->setContentsMargins(24, 20, 24, 20);
                auto* tab = w.add(new SnapshotsTab(*f.container, w.body));
                w.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
                // The listing arrives later through the event loop, and the first chip exists only
                // after that.
                ASSERT_TRUE(QTest::qWaitFor([&] { return tab->state().listing().has_value(); }, 10000));
                QTest::mouseClick(tab->findChild<ChipButton*>("settings-snapshot-entry-0"), Qt::LeftButton);
                tab->state().verifySelected();
                // Verifying also finishes later; grabbing earlier would picture the tab while it
                // is still busy.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->state().busy(); }, 10000));
                settle();
                ASSERT_TRUE(w.window.grab().toImage().save(out + "/" + shotName("snapshots-tab", english, dark)));
            }
            {
                StateFixture f;
                f.container->override(releaseCheckerProvider, std::shared_ptr<ReleaseChecker>(std::make_shared<NewerRelease>()));
                ControlWindow w(l10n, dark, {860, 1560});
                paintPaper(w.window);
                w.column->setContentsMargins(24, 20, 24, 20);
                auto* page = w.add(new AboutPage(*f.container, w.body));
                w.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
                // Started from the state instead of a click; the wait below still lets the
                // finished future's answer come in through the event loop.
                page->state().checkUpdate();
                ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().result().has_value(); }, 5000));
                settle();
                ASSERT_TRUE(w.window.grab().toImage().save(out + "/" + shotName("about-page", english, dark)));
            }
        }
}

} // namespace zp::test
