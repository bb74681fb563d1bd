// Pictures of the phone's material sheet and study/backfill sheets at 390 × 844, both languages,
// light and dark, drawn by a real X server into the build folder; nothing is compared.
#include "apps/desktop/src/phone/MobileLearningMaterialSheet.h"
#include "apps/desktop/src/phone/MobileLearningSessionSheet.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Carries the output folder to the child. An empty value means the child was started directly, and
// it then skips.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_LEARNING_SHOT_DIR";

// Builds 2 languages × 2 modes × 4 kinds = 16 names, such as
// mobile-learning-material-error-dark-en.png. The child spells the same names by hand, so a new
// kind has to be added in both places.
QStringList shotNames() {
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* mode : {"light", "dark"})
            for (const char* kind : {"material", "material-error", "study", "backfill"})
                names << QString("mobile-learning-%1-%2-%3.png").arg(kind, mode, lang);
    return names;
}

// Sets the frame size after the sheet was opened, so the picture is 390 × 844 whatever size
// opening gave it. A failed ASSERT returns from here only; the caller has to check
// HasFatalFailure.
void shoot(QWidget& sheet, const QString& file) {
    sheet.resize(390, 844);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    settle();
    ASSERT_TRUE(sheet.grab().toImage().save(file));
}

} // namespace

TEST(MobileLearningSheetsScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    expectScreenshots("mobile-learning-sheets", kShotDirVariable, "1280x1000x24",
                      "MobileLearningSheetsScreenshotChild.*", shotNames());
}

// Runs only inside the Xvfb child started above.
TEST(MobileLearningSheetsScreenshotChild, SavesTheSheets) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileLearningSheetsScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        for (bool dark : {false, true}) {
            const QString mode = dark ? "dark" : "light";
            MobileFixture f(localMillis(2025, 3, 4, 20, 15), english ? AppLocalizations::en() : AppLocalizations::zh());
            if (dark)
                AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            paintPaper(f.window.window);
            // The same wall time as the fixture's clock, 20:15, with the steady reading starting
            // at 0. The provider's lambda holds it by reference, so later changes to now are what
            // the study sheet reads next.
            LearningStudyInstant now{QDateTime(QDate(2025, 3, 4), QTime(20, 15)), 0};
            f.container.override(learningStudyClockProvider, LearningStudyClock([&now] { return now; }));
            f.window.show();
            auto& learning = f.repos().learning;
            const std::string material =
                learning.upsertMaterial(learning.upsertCategory(english ? "Music" : "音乐"), english ? "Guitar basics" : "吉他入门");
            learning.replaceSections(material, english ? std::vector<LearningSectionDraft>{{"Open chords", 25}, {"Strumming", 20}, {"Barre chords", 30}}
                                                       : std::vector<LearningSectionDraft>{{"开放和弦", 25}, {"扫弦", 20}, {"横按和弦", 30}});
            const std::string plan =
                learning.createPlan({.dailyMinutes = 30, .materialId = material, .startDay = "2025-03-03", .weekdayMask = 127});
            std::vector<LearningSectionData> sections;
            // Fetches the stored sections with their ids, since the session sheets take whole
            // section rows. The rows must have arrived when this call returns, as sections[0] is
            // used without a check.
            auto handle = learning.watchSections(material, [&](const auto& r) { sections = r; });

            auto* sheet = new MobileLearningMaterialSheet(f.container, f.window.body);
            openMobileSheet(f.container, f.window.body, sheet);
            f.type("mobile-learning-material-name", english ? "Spanish for travellers" : "旅行西班牙语");
            f.type("mobile-learning-material-url", "https://example.org/spanish.md");
            // The valid form is pictured first, because the error picture is made by spoiling this
            // same sheet.
            shoot(*sheet, out + "/mobile-learning-material-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            // Zero daily minutes are refused, so Save leaves the sheet open with its message, and
            // the same pointer can be pictured again.
            f.type("mobile-learning-material-daily", "0");
            f.press("mobile-learning-material-save");
            shoot(*sheet, out + "/mobile-learning-material-error-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            // The form is closed and settled before the session sheets open in the same window
            // body.
            sheet->close();
            settle();

            const QString title = english ? "Guitar basics" : "吉他入门";
            // Opens one session sheet, lets prepare act on it and takes its picture.
            auto session = [&](MobileLearningSessionMode kind, const char* name, const std::function<void()>& prepare) {
                // The two modes take opposite inputs: study gets one section and an empty list,
                // backfill gets no single section but the whole list.
                const bool study = kind == MobileLearningSessionMode::study;
                auto* s = new MobileLearningSessionSheet(
                    f.container, kind, material, title.toStdString(), plan,
                    study ? std::optional(sections[0]) : std::nullopt,
                    study ? std::vector<LearningSectionData>{} : sections, f.window.body);
                openMobileSheet(f.container, f.window.body, s);
                // Runs after opening, because the steps press and type into widgets that must
                // already exist, and before the picture, so their effect is in it.
                prepare();
                shoot(*s, out + "/mobile-learning-" + name + "-" + mode + "-" + lang + ".png");
                // Reached even when shoot failed, since its ASSERT returns only from shoot. The
                // sheet is closed either way and the caller then stops the test.
                s->close();
                settle();
            };
            session(MobileLearningSessionMode::study, "study", [&] {
                f.press("mobile-learning-study-start");
                // Both readings move by the same 95 seconds (95'000 ms), so wall time and steady
                // time still agree.
                now.monotonicMs += 95'000;
                now.local = now.local.addSecs(95);
                // The fixture's timers are fired by hand. Without this the clock would have moved,
                // but the elapsed line would not have been refreshed for the picture.
                for (auto* t : f.timers.armed()) t->fire();
            });
            if (HasFatalFailure()) return;
            session(MobileLearningSessionMode::backfill, "backfill", [&] {
                // 40 replaces the minutes the sheet starts with. Saving before the picture puts
                // the outcome of the backfill into it.
                f.type("mobile-learning-backfill-minutes", "40");
                f.press("mobile-learning-backfill-save");
            });
            if (HasFatalFailure()) return;
        }
    }
}
