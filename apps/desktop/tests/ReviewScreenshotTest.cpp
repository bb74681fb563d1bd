// Screenshots of the Review and Mood cards and the Mood page in both languages and both
// themes, drawn by a real X server (Xvfb) into the build folder for people to look at.
#include "apps/desktop/src/features/mood/MoodPage.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/today/MoodSection.h"
#include "apps/desktop/src/features/today/ReviewSection.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Does two jobs: the parent passes the picture folder to the child through this variable, and the
// child takes an unset value as the sign that it was not started by the parent, and skips.
const char* const kReviewShotDir = "ZENPLOT_REVIEW_SHOT_DIR";

// Builds the part of the file name both sides share, such as "zh-dark". The parent's expected
// names and the child's saved files go through it, so a change here keeps them in step.
QString variantOf(bool english, bool dark) {
    return QString("%1-%2").arg(english ? "en" : "zh", dark ? "dark" : "light");
}

// A fortnight of scores up to today, with gaps, and today's review.
void fillDays(StateFixture& f) {
    ZenPlotRepositories repos(*f.db, std::string("dev-a"));
    const std::string today = f.container->read(todayProvider);
    for (int back = 0; back < 16; ++back) {
        // Leaves out days 3, 8 and 13 back, so 13 of the 16 days get scores.
        if (back % 5 == 3) continue;
        const std::string date = shiftIsoDate(today, -back);
        // The remainders vary the scores without randomness, so every run draws the same data.
        // Here keepPromise stays within 4 to 10 and diligent within 3 to 10: four days back gives
        // 4 + 12 % 7 = 9 and 3 + 20 % 8 = 7.
        MoodScores scores{{MoodDimension::keepPromise, 4 + (back * 3) % 7}, {MoodDimension::diligent, 3 + (back * 5) % 8}};
        if (back % 2 == 0) scores[MoodDimension::optimistic] = 6 + back % 5;
        if (back % 7 == 0) scores[MoodDimension::confident] = 5 + back % 4;
        if (back % 3 == 0) scores[MoodDimension::loveAndDedication] = 7;
        repos.dayLog.saveMood(repos.dayLog.ensureByDate(date).id, MoodRules::summarize("", false, scores),
                              back == 0 ? "Call the printer first" : "");
    }
    const std::string id = repos.dayLog.ensureByDate(today).id;
    repos.dayLog.saveReview(id, {"Short blocks keep focus", "Wrote before checking mail", "", "", ""});
    // A second saveMood for today, after the loop's own for day 0. Its diligent score of 0 is the
    // only zero in the data, as the loop goes no lower than 3.
    MoodScores todayScores{{MoodDimension::keepPromise, 7}, {MoodDimension::diligent, 0}, {MoodDimension::finishTask, 8},
                           {MoodDimension::confident, 6}};
    repos.dayLog.saveMood(id, MoodRules::summarize("Calm, a little tired", false, todayScores), "Call the printer first");
    auto project = ProjectCompanion::insert(
        {.id = "p1", .name = "Thesis", .createdAt = 1, .updatedAt = 1, .originDeviceId = "dev-a"});
    f.db->project().insert(project);
}

} // namespace

TEST(ReviewScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    QStringList names;
    for (bool english : {false, true})
        for (bool dark : {false, true})
            for (const char* kind : {"cards", "mood-page"})
                names << QString("%1-%2.png").arg(kind, variantOf(english, dark));
    QString out;
    expectScreenshots("review", kReviewShotDir, "1400x1300x24", "ReviewScreenshotChild.*", names, &out);
    // A skip or fatal failure inside expectScreenshots only leaves that function, so the test has
    // to stop here itself; without Xvfb, out is still empty.
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_NE(QImage(out + "/mood-page-zh-light.png"), QImage(out + "/mood-page-zh-dark.png"));
}

// Runs only inside the Xvfb child started above.
TEST(ReviewScreenshotChild, SavesTheCardsAndThePage) {
    const QString out = qEnvironmentVariable(kReviewShotDir);
    if (out.isEmpty()) GTEST_SKIP() << "started by ReviewScreenshotTest only";
    // Held until the test ends, so every grab below is taken with reduced motion on.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            // Declared outside the inner blocks because the widgets take a reference to its
            // container: each window is destroyed before the fixture.
            StateFixture f;
            fillDays(f);
            f.container->set(selectedDateProvider, f.container->read(todayProvider));
            {
                // Fits inside the 1400x1300 screen the parent asks for.
                ControlWindow w(l10n, dark, {1320, 1180});
                paintPaper(w.window);
                w.column->setContentsMargins(24, 16, 24, 16);
                auto* row = new QHBoxLayout;
                row->setSpacing(16);
                row->addWidget(new ReviewSection(*f.container, w.body), 1, Qt::AlignTop);
                row->addWidget(new MoodSection(*f.container, w.body), 1, Qt::AlignTop);
                w.column->addLayout(row);
                w.show();
                // A failed assertion ends the child with a non-zero exit code, which the parent
                // reports together with the child's log.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
                settle();
                ASSERT_TRUE(w.window.grab().toImage().save(out + "/cards-" + variantOf(english, dark) + ".png"));
            }
            {
                ControlWindow w(l10n, dark, {860, 1000});
                paintPaper(w.window);
                w.column->setContentsMargins(24, 16, 24, 16);
                w.add(new MoodPage(*f.container, w.body));
                w.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
                settle();
                ASSERT_TRUE(w.window.grab().toImage().save(out + "/mood-page-" + variantOf(english, dark) + ".png"));
            }
        }
}
