// Screenshots of the range, slot menu and detail dialogs in both languages, drawn by a real X
// server (Xvfb) into the build folder for people to look at; nothing is compared.
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/today/PlanItemDetailDialog.h"
#include "apps/desktop/src/features/today/SlotContextMenu.h"
#include "apps/desktop/src/features/today/SlotRangeDialog.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

const char* const kShotDirVariable = "ZENPLOT_SLOT_DIALOG_SHOT_DIR";

} // namespace

TEST(SlotDialogsScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* language : {"zh", "en"})
        for (const char* kind : {"slot-range", "slot-menu", "plan-detail"})
            names << QString("%1-%2.png").arg(kind, language);
    expectScreenshots("slot-dialogs", kShotDirVariable, "1280x900x24", "SlotDialogsScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(SlotDialogsScreenshotChild, SavesTheDialogs) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by SlotDialogsScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
        const QString suffix = english ? "-en.png" : "-zh.png";
        TodayFixture today(localMillis(2025, 3, 5, 9, 0));
        ControlWindow w(l10n, false, {1000, 860});
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));

        SlotRangeDialog range(w.body, "2025-03-05", 607);
        shootDialog(range, out + "/slot-range" + suffix);

        Todo todo{.id = "t1", .title = english ? "Write the weekly report" : "写周报"};
        HabitData habit{};
        habit.id = "h1";
        habit.name = english ? "Morning run" : "晨跑";
        SlotContextMenu menu(w.body, {habit}, {}, 600, {todo});
        shootDialog(menu, out + "/slot-menu" + suffix);

        PlanItemData item{};
        item.id = "p1";
        item.date = "2025-03-05";
        item.title = english ? "Read chapter 3" : "读第三章";
        item.resultNote = "按时完成 被打断";
        item.plannedStart = 547;
        item.plannedEnd = 592;
        PlanItemDetailDialog detail(today.container, w.body, item, "2025-03-05", 540, 570, ReminderSelection{.pc = true});
        shootDialog(detail, out + "/plan-detail" + suffix);
    }
}
