// Pictures of the phone's More tab, the review sheet and the update sheet in a 390 × 844 frame,
// both languages, light and dark, drawn by a real X server into the build folder.
#include "apps/desktop/src/phone/MobileMoreTab.h"
#include "apps/desktop/src/phone/MobileReviewSheet.h"
#include "apps/desktop/src/phone/MobileUpdateSheet.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The parent test passes this variable name to expectScreenshots and the child test reads the
// output folder from it; unset or empty, it makes the child skip.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_MORE_SHOT_DIR";

// Fills the days around the fixture's date, 2025-03-04. The plan finished on 2025-03-03 gives the
// review sheet something to report about yesterday, and the open ones stay pending.
void seed(MobileFixture& f, bool english) {
    auto& plan = f.repos().planItem;
    auto pick = [english](const char* en, const char* zh) { return std::string(english ? en : zh); };
    plan.setStatus(plan.create("2025-03-03", pick("Draft the quarterly plan", "起草季度计划")), PlanStatus::done);
    plan.create("2025-03-03", pick("Renew the car insurance", "续保车险"), Quadrant::q1);
    plan.create("2025-03-04", pick("Review the pull request", "评审合并请求"), Quadrant::q2);
    plan.create("2025-03-04", pick("Book the dentist", "预约牙医"));
    RecurringTaskFields rule;
    rule.title = pick("Evening walk", "晚间散步");
    rule.weekdayMask = 31;
    rule.startMinute = 19 * 60;
    rule.durationMinutes = 30;
    f.repos().recurring.create(rule);
    // The day log must exist before a review can be saved, because saveReview is keyed by its id
    // and not by the date.
    const std::string today = f.repos().dayLog.ensureByDate("2025-03-04").id;
    f.repos().dayLog.saveReview(today, {.learning = pick("Small commits review faster", "小提交评审更快")});
}

// An ASSERT in a void helper leaves just the helper, so callers have to test HasFatalFailure()
// afterwards or they would go on after a failed picture.
void shoot(QWidget& window, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    ASSERT_TRUE(window.grab().toImage().save(file));
}

} // namespace

// Expects 2 languages × 3 kinds × 2 modes = 12 files. The pattern must yield the same names as the
// child builds by hand, for example mobile-review-dark-en.png.
TEST(MobileMoreScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* kind : {"more", "review", "update"})
            for (const char* mode : {"light", "dark"}) names << QString("mobile-%1-%2-%3.png").arg(kind, mode, lang);
    expectScreenshots("mobile-more", kShotDirVariable, "1280x1000x24", "MobileMoreScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(MobileMoreScreenshotChild, SavesTheTabAndItsSheets) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileMoreScreenshotTest only";
    ScopedReducedMotion still(true);
    LocalHttpServer server;
    // The package request hangs, so the update sheet stays in its downloading state while its
    // picture is taken.
    server.route("/z.apk", {.hang = true});
    TempDir cache;
    AppUpdateOptions options;
    options.cacheDirectory = QString::fromStdString(cache.path().string());
    // The manifest URL is empty because the offer is built by hand below; this service is there
    // for the download and is shared by the four rounds.
    const auto updates = std::make_shared<AppUpdateService>(QStringLiteral("1.2.23"), QUrl(), options);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        for (bool dark : {false, true}) {
            const QString mode = dark ? "dark" : "light";
            // A new fixture for each language and mode keeps seeded rows and the installed theme
            // from reaching the next round.
            MobileFixture f(localMillis(2025, 3, 4, 20, 30), english ? AppLocalizations::en() : AppLocalizations::zh());
            if (dark)
                AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            // Seeding comes before the tab is built, so the tab finds the data at construction.
            seed(f, english);
            paintPaper(f.window.window);
            f.window.column->setContentsMargins(0, 0, 0, 0);
            auto* tab = f.window.add(new MobileMoreTab(f.container, {}, f.window.body));
            f.window.column->setStretchFactor(tab, 1);
            f.window.show();
            shoot(f.window.window, out + "/mobile-more-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;

            auto* review = new MobileReviewSheet(f.container, tab);
            review->resize(390, 844);
            openMobileSheet(f.container, tab, review);
            shoot(*review, out + "/mobile-review-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            // The review sheet is closed and the events are settled before the update sheet opens
            // over the same tab.
            review->close();
            settle();

            // The 64 letters have the length of a SHA-256 in hex. They match no package, which
            // does not matter here since the download does not finish.
            const AppUpdateInfo info{"1.2.30", QString::fromStdString(server.url("/z.apk")), 1000,
                                     QString(64, u'a'),
                                     english ? QString("Faster sync over the LAN and a calmer review sheet.")
                                             : QString("局域网同步更快，复盘页更清爽。")};
            auto* update = new MobileUpdateSheet(info, updates, tab);
            update->resize(390, 420);
            openMobileSheet(f.container, tab, update);
            // The run has to start first so that the sheet is downloading; the reported 400 of
            // 1000 bytes then puts it at 40%.
            update->downloadAndInstall();
            update->reportProgress(400, 1000);
            shoot(*update, out + "/mobile-update-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
        }
    }
}
