// Screenshots of the blueprint page (band, facet rail, positioning panel with an open tag bubble
// and the matrix) in both languages and brightnesses, drawn under Xvfb; nothing is compared.
#include "apps/desktop/src/features/blueprint/GoalPositionPanel.h"
#include "apps/desktop/src/features/blueprint/GoalsBlueprintPage.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/GoalsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

const char* const kShotDirVariable = "ZENPLOT_BLUEPRINT_SHOT_DIR";
constexpr std::int64_t kYearStart = 1735689600000;
constexpr std::int64_t kYearEnd = 1767225599999;

void seed(GoalsFixture& f, bool en) {
    auto t = [en](const char* zh, const char* english) { return en ? std::string(english) : std::string(zh); };
    GoalStore& s = f.store();
    s.createGoal(GoalKind::blueprint, t("成为独立的设计师", "Become an independent designer"),
                 {.domain = "career", .horizon = GoalHorizon::ultimate, .periodStart = kYearStart, .periodEnd = kYearEnd});
    s.createGoal(GoalKind::blueprint, t("财务自由", "Financial freedom"), {.domain = "wealth", .horizon = GoalHorizon::ultimate});
    s.createGoal(GoalKind::blueprint, t("和家人住在海边", "Live by the sea with my family"),
                 {.domain = "family", .horizon = GoalHorizon::ultimate, .status = GoalStatus::done});
    s.createGoal(GoalKind::brand, t("成就、安全", "Achievement、Security"), {.facet = GoalFacet::identity});
}

} // namespace

TEST(BlueprintScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* mode : {"zh-light", "en-light", "zh-dark", "en-dark"})
        for (const char* width : {"", "-narrow"})
            names << QString("blueprint-%1%2.png").arg(mode, width);
    expectScreenshots("blueprint", kShotDirVariable, "1440x1700x24", "BlueprintScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(BlueprintScreenshotChild, SavesThePage) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by BlueprintScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool dark : {false, true})
        for (bool en : {false, true}) {
            const AppLocalizations& l10n = en ? AppLocalizations::en() : AppLocalizations::zh();
            // Wide with the facet rail and the panel in columns; narrow without the rail, the
            // panel stacked and the tab strip scaled down.
            for (const QSize size : {QSize(1320, 980), QSize(360, 1650)}) {
                const bool narrow = size.width() < 980;
                GoalsFixture f;
                seed(f, en);
                ControlWindow w(l10n, dark, size);
                w.window.setFixedSize(size); // a window grows to its first layout's width otherwise
                auto* page = w.add(new GoalsBlueprintPage(f.container, w.body));
                w.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
                settle();
                if (narrow) page->matrix()->selectHorizon(GoalHorizon::short_);
                page->findChild<GoalPositionPanel*>()->openTags("values", true);
                settle();
                ASSERT_TRUE(w.window.grab().save(out + QString("/blueprint-%1-%2%3.png")
                                                           .arg(en ? "en" : "zh", dark ? "dark" : "light",
                                                                narrow ? "-narrow" : "")));
            }
        }
}
