// Screenshots of the projects page (chart and cards) in both languages and both themes, drawn
// by a real X server (Xvfb) into the build folder; nothing is compared.
#include "apps/desktop/src/features/projects/ProjectsPage.h"
#include "apps/desktop/src/features/projects/ProjectsPageState.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"
#include "core_data/repositories/ZenPlotRepositories.h"

#include <QImage>
#include <QTest>

namespace zp::test {
namespace {

// The child test reads its output folder from this variable and skips itself when it is unset or
// empty, so the name handed to expectScreenshots and the name read back must stay the same.
const char* const kShotDirVariable = "ZENPLOT_PROJECTS_SHOT_DIR";

// Two projects around 2025-06-01: one with dated, achieved, overdue and undated tasks.
void seed(StateFixture& f, bool english) {
    ZenPlotRepositories repos(*f.db, std::string("dev-a"));
    ProjectStore store(repos);
    auto t = [english](const char* zh, const char* en) { return std::string(english ? en : zh); };
    const std::string home = store.createProject(t("搬家", "Moving house"));
    store.createMilestone(home, t("打包书房", "Pack the study"), "2025-05-28", "2025-05-30");
    const std::string done = store.createMilestone(home, t("找搬家公司", "Book movers"), "2025-05-26", "2025-05-27");
    store.setMilestoneAchieved(done, true);
    store.createMilestone(home, t("交接钥匙", "Hand over keys"), "2025-06-05", "2025-06-08");
    const std::string undated = store.createMilestone(home, t("换地址", "Change address"), "2025-06-01", "2025-06-01");
    // The undated task is created with dates first, then both columns are cleared by updating its
    // row directly. It is the task that shows how the page draws one without a place on the chart.
    ProjectMilestoneCompanion clear;
    clear.targetDate = std::nullopt;
    clear.startDate = std::nullopt;
    f.db->projectMilestone().updateById(clear, undated);
    // The clock moves on between projects, so that times taken from it differ from one project to
    // the next.
    f.clock.advanceMillis(10);
    const std::string book = store.createProject(t("写一本小书", "Write a short book"));
    store.createMilestone(book, t("提纲", "Outline"), "2025-06-01", "2025-06-03");
    store.createMilestone(book, t("初稿", "First draft"), "2025-06-04", "2025-06-14");
    f.clock.advanceMillis(10);
    store.createProject(t("学吉他", "Learn guitar"));
    // sourceType and sourceId together tie this plan item to the second project, so the id has to
    // be the one createProject returned.
    auto item = PlanItemCompanion::insert(
        {.id = "plan-1", .date = "2025-06-02", .title = "x", .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
    item.sourceType = std::string("project");
    item.sourceId = book;
    f.db->planItem().insert(item);
}

} // namespace

TEST(ProjectsScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    // These four names must match the ones the child builds when it saves, language first and then
    // theme, or the expected images are not found.
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"})
            names << QString("projects-page-%1-%2.png").arg(lang, theme);
    expectScreenshots("projects", kShotDirVariable, "1280x1000x24", "ProjectsScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(ProjectsScreenshotChild, SavesThePage) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by ProjectsScreenshotTest only";
    // Held until the test ends, so reduced motion covers all four grabs.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            // Each combination gets a fixture of its own. With a shared one the second pass would
            // seed three more projects and the size check below would fail.
            StateFixture f;
            seed(f, english);
            ControlWindow w(l10n, dark, {1000, 960});
            paintPaper(w.window);
            w.column->setContentsMargins(24, 16, 24, 16);
            auto* page = w.add(new ProjectsPage(*f.container, w.body));
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            settle();
            const auto& projects = page->state().projects();
            ASSERT_EQ(projects.size(), 3u);
            // Only the number of projects is checked before this indexing. The guitar project has
            // no tasks, so the seed must keep a project with at least one task at index 1.
            page->state().selectMilestone(projects[1].milestones[0].id);
            settle();
            const QString name = QString("projects-page-%1-%2.png").arg(english ? "en" : "zh", dark ? "dark" : "light");
            // The grab comes after the second settle, so the image shows the page with the task
            // selected. A failed save ends the test and leaves the remaining combinations undrawn.
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/" + name));
        }
}

} // namespace zp::test
