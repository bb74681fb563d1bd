// Screenshots of the habit manager (with its chart) and the habits page in both languages,
// drawn by a real X server (Xvfb) into the build folder; nothing is compared.
#include "apps/desktop/src/features/habits/HabitManagerPage.h"
#include "apps/desktop/src/features/habits/HabitsPage.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/habits/HabitQuickDialog.h"

#include <QCheckBox>
#include "apps/desktop/tests/HabitsTestSupport.h"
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

const char* const kShotDirVariable = "ZENPLOT_HABITS_SHOT_DIR";

// Three habits and a month of check-ins before 2025-03-04.
void seed(HabitFixture& f, bool english) {
    HabitOptions weekly;
    weekly.frequencyUnit = HabitFrequencyUnit::week;
    weekly.frequencyTimes = 3;
    HabitOptions daily;
    daily.frequencyUnit = HabitFrequencyUnit::day;
    daily.frequencyTimes = 2;
    daily.targetCount = 2;
    daily.targetUnit = "次";
    const std::string a = f.habit(english ? "Run" : "跑步", "2025-01-01", weekly);
    f.clock.advanceMillis(10);
    const std::string b = f.habit(english ? "Drink water" : "喝水", "2025-01-01", daily);
    f.clock.advanceMillis(10);
    f.habit(english ? "Read" : "阅读");
    for (int d = 0; d < 30; ++d) {
        const std::string date = QDate(2025, 3, 4).addDays(-d).toString("yyyy-MM-dd").toStdString();
        if (d % 2 == 0) f.habits().upsertCheckin({a, date, 1, CheckinStatus::done, ""});
        f.habits().upsertCheckin({b, date, double(1 + d % 3), CheckinStatus::done, ""});
    }
}

} // namespace

TEST(HabitsScreenshotTest, UnderXvfbInBothLanguages) {
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* kind : {"habit-manager", "habit-manager-dark", "habits-page", "habit-quick-dialog"})
            names << QString("%1-%2.png").arg(kind, lang);
    expectScreenshots("habits", kShotDirVariable, "1280x1000x24", "HabitsScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(HabitsScreenshotChild, SavesThePages) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by HabitsScreenshotTest only";
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
        const QString lang = english ? "en" : "zh";
        HabitFixture f;
        seed(f, english);
        {
            ControlWindow w(l10n, false, {1000, 900});
            paintPaper(w.window);
            w.column->setContentsMargins(24, 16, 24, 16);
            w.add(new HabitManagerPage(f.container, w.body));
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            settle();
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/habit-manager-" + lang + ".png"));
            // The same page after a live switch to dark, with one row checked in.
            f.habits().incrementCheckinAndBackfill("2025-03-04", f.habits().listActive().front().id);
            invalidateHabitCheckinProviders(f.container);
            AppTheme::install(&w.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            paintPaper(w.window);
            settle();
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/habit-manager-dark-" + lang + ".png"));

            HabitQuickDialog quick(w.body, f.container);
            quick.selectKind(HabitQuickDialog::ScheduleKind::everyNWeeks);
            quick.setFrequencyUnit(HabitFrequencyUnit::week);
            quick.findChild<QCheckBox*>("habit-dialog-target-count-toggle")->setChecked(true);
            quick.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&quick));
            settle();
            ASSERT_TRUE(quick.grab().toImage().save(out + "/habit-quick-dialog-" + lang + ".png"));
        }
        {
            f.container.set(selectedDateProvider, std::string("2025-03-04"));
            ControlWindow w(l10n, false, {1000, 700});
            paintPaper(w.window);
            w.column->setContentsMargins(24, 16, 24, 16);
            w.add(new HabitsPage(f.container, w.body));
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            settle();
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/habits-page-" + lang + ".png"));
        }
    }
}
