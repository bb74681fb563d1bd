// Screenshots of the learning page's two tabs, its add-to-plan dialog and the learning and
// Today rail panels, in both languages and themes, drawn by a real X server.
#include "apps/desktop/src/features/learning/AddLearningPlanDialog.h"
#include "apps/desktop/src/features/learning/LearningPage.h"
#include "apps/desktop/src/features/learning/LearningRailPanels.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Names the environment variable that carries the output folder to the child test.
const char* const kShotDir = "ZENPLOT_LEARNING_PAGE_SHOT_DIR";
// These prefixes must equal the ones the child saves under. An entry added here without a matching
// save makes the parent expect a picture that is never written.
const char* const kShots[] = {"manage", "study", "add-dialog", "rails"};

// Both tests build their file names through this function, for example "en-dark", so that the
// expected and the saved names agree.
QString variantOf(bool english, bool dark) {
    return QString("%1-%2").arg(english ? "en" : "zh", dark ? "dark" : "light");
}

void paperWindow(ControlWindow& w) {
    paintPaper(w.window);
    w.column->setContentsMargins(24, 16, 24, 16);
}

// Exposure is awaited and pending events are settled before the grab, so the picture shows a
// finished layout. An ASSERT here leaves only this helper; the child goes on to its next picture.
void save(ControlWindow& w, const QString& file) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    settle();
    ASSERT_TRUE(w.window.grab().toImage().save(file));
}

} // namespace

TEST(LearningPageScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    // 4 screens in 2 languages and 2 themes give 16 names, from "manage-zh-light.png" to
    // "rails-en-dark.png".
    QStringList names;
    for (const char* shot : kShots)
        for (bool english : {false, true})
            for (bool dark : {false, true})
                names << QString(shot) + "-" + variantOf(english, dark) + ".png";
    expectScreenshots("learning_page", kShotDir, "1200x1400x24", "LearningPageScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(LearningPageScreenshotChild, SavesTheScreens) {
    const QString out = qEnvironmentVariable(kShotDir);
    // Without the folder there is nowhere to save, so a direct run of this test skips.
    if (out.isEmpty()) GTEST_SKIP() << "started by LearningPageScreenshotTest only";
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            const QString variant = variantOf(english, dark);
            // A fresh fixture for each variant, so that marks, favorites and the chosen tab do not
            // carry over from the one before.
            StateFixture f;
            ProviderContainer& c = *f.container;
            auto& learning = c.read(repositoriesProvider)->learning;
            // One learned section and one favorite give the progress texts and the favorites panel
            // something to show.
            learning.markSectionDone("lplan-seed-zenplot", "lsec-seed-zenplot-1", "2025-06-01");
            learning.setFavorite("lmat-seed-100words", true);
            {
                ControlWindow w(l10n, dark, {1000, 900});
                paperWindow(w);
                w.add(new LearningPage(c, w.body));
                save(w, out + "/manage-" + variant + ".png");
            }
            {
                // The tab is chosen before the page is built, so the page opens on it, and it is
                // set back afterwards to leave the shared controller as it was.
                c.read(learningPageControllerProvider)->selectTab(LearningPageTab::study);
                ControlWindow w(l10n, dark, {1000, 1300});
                paperWindow(w);
                w.add(new LearningPage(c, w.body));
                save(w, out + "/study-" + variant + ".png");
                c.read(learningPageControllerProvider)->selectTab(LearningPageTab::manage);
            }
            {
                ControlWindow w(l10n, dark, {1000, 700});
                w.show();
                AddLearningPlanDialog dialog(c, *learning.findMaterial("lmat-seed-wenpad-guide"), w.body);
                // Two ticked weekdays show the dialog in a state that can be confirmed.
                dialog.toggleWeekday(1);
                dialog.toggleWeekday(3);
                shootDialog(dialog, out + "/add-dialog-" + variant + ".png");
            }
            {
                ControlWindow w(l10n, dark, {300, 900});
                paperWindow(w);
                w.column->setSpacing(20);
                w.add(new LearningPlanSection(c, {}, w.body));
                w.add(new LearningDownloadedPanel(c, w.body));
                w.add(new LearningFavoritesPanel(c, w.body));
                w.add(new LearningPlanRailPanel(c, {}, w.body));
                save(w, out + "/rails-" + variant + ".png");
            }
        }
}
