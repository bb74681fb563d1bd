// Pictures of the phone's Today and Habits tabs and the create sheet in a 390 × 844 frame, both
// languages, light and dark, drawn by a real X server into the build folder; nothing is compared.
#include "apps/desktop/src/phone/MobileHabitsTab.h"
#include "apps/desktop/src/phone/MobileTimelineSheets.h"
#include "apps/desktop/src/phone/MobileTodayTab.h"
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Carries the output folder to the child process. Its presence is also how the child test knows
// that it was started on purpose.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_SHOT_DIR";

// Fills one day with something for each tab: timed and untimed plan items, a plain and a counted
// habit, and open and finished to-dos. Titles follow the language of the picture.
void seed(MobileFixture& f, bool english) {
    auto& plan = f.repos().planItem;
    // Times are minutes from midnight, so 7 * 60 + 30 is 07:30. The named fields have to follow
    // the order in which the struct declares them, which is why the end stands before the start.
    auto timed = [&](const char* en, const char* zh, int start, int end) {
        return plan.createScheduled(
            {.date = "2025-03-04", .plannedEnd = end, .plannedStart = start, .title = english ? en : zh});
    };
    plan.setStatus(timed("Morning pages", "晨间随笔", 7 * 60, 7 * 60 + 30), PlanStatus::done);
    timed("Standup", "站会", 9 * 60 + 30, 9 * 60 + 45);
    timed("Design review", "设计评审", 10 * 60 + 50, 11 * 60 + 40);
    plan.create("2025-03-04", english ? "Buy milk" : "买牛奶");
    HabitOptions counted;
    counted.targetCount = 3;
    counted.targetUnit = "次";
    const auto read = f.habit(english ? "Read" : "阅读");
    f.habit(english ? "Push-ups" : "俯卧撑", "2025-01-01", counted);
    // Also adds a plan item for the day, so Today shows the habit as well.
    f.habits().incrementCheckinAndBackfill("2025-03-04", read);
    auto& todo = f.repos().todo;
    todo.create(english ? "Renew the passport" : "续办护照", std::string("2025-03-20"), 45, std::string("Q2"));
    todo.create(english ? "Reply to the landlord about the heating" : "回复房东暖气的事", std::nullopt, 10,
                std::string("Q1"));
    // Finished at once, so two of the three to-dos remain open.
    todo.markDone(todo.create(english ? "Return library books" : "还图书馆的书"));
}

// A failed assertion leaves only this function, not the test that called it, so each caller checks
// HasFatalFailure() afterwards.
void shoot(QWidget& window, const QString& file) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Being exposed is not enough: waiting events have to be handled first, or the picture could
    // miss a late layout.
    settle();
    ASSERT_TRUE(window.grab().toImage().save(file));
}

} // namespace

TEST(MobileScreenshotTest, UnderXvfbInBothLanguages) {
    // Without the X server there is nothing to draw on, so the test is skipped and does not fail.
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    QString out;
    // Starts the child test below under the server and gets back the folder in which it saved the
    // pictures.
    runScreenshotChild("mobile", kShotDirVariable, "1280x1000x24", "MobileScreenshotChild.*", &out);
    if (HasFatalFailure()) return;
    for (const char* lang : {"zh", "en"})
        for (const char* kind : {"today-light", "today-dark", "habits-light", "create-sheet-light", "todo-light", "todo-dark"}) {
            // These names must match the ones the child puts together, for example
            // mobile-today-dark-zh.png. Six kinds in two languages make twelve files; habits and
            // the create sheet have a light picture only.
            const QString name = QString("mobile-%1-%2.png").arg(kind, lang);
            // An image loaded from an absent or unreadable file is null, so this checks that each
            // picture was written and can be read back.
            EXPECT_FALSE(QImage(out + "/" + name).isNull()) << name.toStdString();
        }
}

// Runs only inside the Xvfb child started above.
TEST(MobileScreenshotChild, SavesTheTabs) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    // In an ordinary run of all tests the variable is not set and the child does nothing.
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileScreenshotTest only";
    // Held until the test ends, so it covers every window below.
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        for (bool dark : {false, true}) {
            // A new fixture for each language and mode, so the seeded rows are not doubled and no
            // theme is carried over.
            MobileFixture f(localMillis(2025, 3, 4, 10, 20), english ? AppLocalizations::en() : AppLocalizations::zh());
            // Installed before the palette is read and the tab is built, so both start from the
            // dark theme. Light uses the theme the fixture comes with.
            if (dark)
                AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            seed(f, english);
            QPalette p = f.window.window.palette();
            // The paper colour comes from the theme now in force. The same palette is used again
            // for the to-do and habits windows.
            p.setColor(QPalette::Window, ThemeTokens::of(&f.window.window).paper);
            f.window.window.setPalette(p);
            f.window.window.setAutoFillBackground(true);
            f.window.column->setContentsMargins(0, 0, 0, 0);
            f.window.column->addWidget(new MobileTodayTab(f.container, f.window.body), 1);
            f.window.show();
            const QString mode = dark ? "dark" : "light";
            shoot(f.window.window, out + "/mobile-today-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            {
                // A second window on the same container, so it shows the seeded to-dos. The block
                // ends its life before the sheet is opened.
                ControlWindow todos(english ? AppLocalizations::en() : AppLocalizations::zh(), false, {390, 844});
                if (dark) AppTheme::install(&todos.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
                todos.window.setPalette(p);
                todos.window.setAutoFillBackground(true);
                todos.column->setContentsMargins(0, 0, 0, 0);
                todos.column->addWidget(new MobileTodoTab(f.container, todos.body), 1);
                todos.show();
                shoot(todos.window, out + "/mobile-todo-" + mode + "-" + lang + ".png");
                if (HasFatalFailure()) return;
            }
            // The create sheet and the habits tab are taken in light only, in step with the list
            // of kinds the parent test checks.
            if (dark) continue;
            // Pressed in the Today tab, which therefore has to be still in the fixture's window.
            f.press("mobile-timeline-slot-855");
            auto* sheet = f.sheet("mobile-timeline-create-sheet");
            ASSERT_TRUE(sheet);
            // Given a fixed size, so the picture does not depend on how tall the sheet made
            // itself.
            sheet->resize(390, 600);
            shoot(*sheet, out + "/mobile-create-sheet-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
            // Closed and settled before the next window is built, so that the sheet is out of the
            // way.
            sheet->close();
            settle();
            ControlWindow habits(english ? AppLocalizations::en() : AppLocalizations::zh(), false, {390, 844});
            habits.window.setPalette(p);
            habits.window.setAutoFillBackground(true);
            habits.column->setContentsMargins(0, 0, 0, 0);
            habits.column->addWidget(new MobileHabitsTab(f.container, habits.body), 1);
            habits.show();
            shoot(habits.window, out + "/mobile-habits-" + mode + "-" + lang + ".png");
            if (HasFatalFailure()) return;
        }
    }
}
