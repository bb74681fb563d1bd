// Pictures of the phone's home screen on each of its six tabs and of the offline screen at
// 390 × 844, both languages, light and dark, drawn by a real X server into the build folder.
#include "apps/desktop/src/app/MobileShellApp.h"
#include "apps/desktop/src/phone/MobileBottomBar.h"
#include "apps/desktop/src/phone/MobileShellHome.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The outer test passes this name on, and the child reads the output folder from it.
const char* const kShotDirVariable = "ZENPLOT_PHONE_SHELL_SHOT_DIR";

// Fills the database through the repositories before the app is built, so the first frame already
// has rows to show. The plan entries lie on 2025-03-04, the day of the fixture's clock.
void seed(MobileFixture& f, bool english) {
    auto pick = [english](const char* en, const char* zh) { return std::string(english ? en : zh); };
    auto& plan = f.repos().planItem;
    // The result of create() goes straight into setStatus(), so one entry is done while the other
    // two keep the status they were made with.
    plan.setStatus(plan.create("2025-03-04", pick("Morning pages", "晨间写作")), PlanStatus::done);
    plan.create("2025-03-04", pick("Review the pull request", "评审合并请求"), Quadrant::q2);
    plan.create("2025-03-04", pick("Book the dentist", "预约牙医"));
    f.habit(pick("Read 20 pages", "读书 20 页"));
    f.habit(pick("Stretch", "拉伸"));
    f.repos().todo.create(pick("Renew the passport", "续签护照"));
    // One to-do has a date and the one before it has none, so the pictures show both kinds of row.
    f.repos().todo.create(pick("Plan the weekend trip", "计划周末出行"), std::string("2025-03-08"));
}

// Grabs the whole window, bars included. Its assertions end only this function, which is why each
// call is followed by a HasFatalFailure() check.
void shoot(QWidget& window, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_TRUE(window.grab().toImage().save(file));
}

} // namespace

TEST(MobileShellScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* mode : {"light", "dark"}) {
            // File names come from the same tab table the child reads, so a new tab id reaches
            // both sides at once. Six tabs and one offline screen make 7 files per pair of
            // language and theme, 28 in all.
            for (const MobileTabSpec& tab : mobileTabs()) names << QString("phone-%1-%2-%3.png").arg(tab.id, mode, lang);
            names << QString("phone-offline-%1-%2.png").arg(mode, lang);
        }
    expectScreenshots("phone-shell", kShotDirVariable, "1280x1000x24", "MobileShellScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(MobileShellScreenshotChild, SavesEveryTabAndTheOfflineScreen) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    // Without a folder there is nowhere to save, so an ordinary run of all tests stops here.
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileShellScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        const AppLanguage language = english ? AppLanguage::en : AppLanguage::zh;
        for (bool dark : {false, true}) {
            const QString mode = dark ? "dark" : "light";
            // A new fixture for each pair keeps the seeded texts of one language out of the
            // other's pictures.
            MobileFixture f(localMillis(2025, 3, 4, 10, 30), english ? AppLocalizations::en() : AppLocalizations::zh());
            seed(f, english);
            auto store = f.container.read(preferencesStoreProvider);
            // Language and theme are stored before the app is made, so it starts with them and no
            // picture catches a switch half done.
            store->setLanguage(language);
            store->setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
            // Declared before the app and so destroyed after it: the folder outlasts the screen
            // that was given its path.
            TempDir data;
            MobileShellApp app(&f.container, language, 1.0, QString::fromStdString(data.path().string()));
            app.resize(390, 844);
            app.show();
            // The cast gives null if the app chose another screen, such as the offline one. The
            // assertion stops the test before the pointer is used.
            auto* home = qobject_cast<MobileShellHome*>(app.screen());
            ASSERT_TRUE(home);
            for (int i = 0; i < kMobileTabCount; ++i) {
                // Tabs are selected directly, without a tap, in the order of the tab table, so
                // index i also names the file.
                home->select(i);
                shoot(app, out + QString("/phone-%1-%2-%3.png").arg(mobileTabs()[i].id, mode, lang));
                if (HasFatalFailure()) return;
            }

            // The offline screen has no preferences; the dark one is drawn in a dark frame.
            ControlWindow frame(english ? AppLocalizations::en() : AppLocalizations::zh(), dark, {390, 844});
            paintPaper(frame.window);
            // Without margins, and with all the stretch given to the screen below, the offline
            // screen fills the 390 × 844 frame as it would on the phone.
            frame.column->setContentsMargins(0, 0, 0, 0);
            // A fixed path keeps the text in the picture the same from run to run, which the name
            // of a temporary folder would not.
            auto* offline = frame.add(new MobileShellOffline("/home/ada/.local/share/com.zenplot.app/userdata", frame.body));
            frame.column->setStretchFactor(offline, 1);
            frame.show();
            shoot(frame.window, out + QString("/phone-offline-%1-%2.png").arg(mode, lang));
            if (HasFatalFailure()) return;
        }
    }
}
