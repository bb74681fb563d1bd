// Screenshots of the to-do pool page, the quick to-do dialog and the recurring task dialog in
// both languages, light and dark, drawn by a real X server (Xvfb) into the build folder;
// nothing is compared.
#include "apps/desktop/src/features/todos/TodoPoolPage.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/features/recurring/RecurringTaskDialog.h"
#include "apps/desktop/src/features/todos/QuickTodoDialog.h"
#include "apps/desktop/tests/HabitsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Ties the two tests together: the first hands this name to the screenshot run, and the second
// reads its output folder from it.
const char* const kShotDirVariable = "ZENPLOT_TODO_POOL_SHOT_DIR";

// Gives both languages the same data, so that the pictures differ in text alone. The clock moves
// between the to-dos to keep their times apart.
void seed(HabitFixture& f, bool english) {
    auto& todos = f.repos().todo;
    auto t = [&](const char* zh, const char* en) { return std::string(english ? en : zh); };
    const std::string a = todos.create(t("写周报", "Write the weekly report"), std::string("2025-03-07"), 60, std::string("Q1"));
    f.clock.advanceMillis(10);
    const std::string b = todos.create(t("给妈妈打电话", "Call mum"), std::nullopt, std::nullopt, std::string("Q2"));
    f.clock.advanceMillis(10);
    todos.create(t("整理书架", "Tidy the bookshelf"));
    f.clock.advanceMillis(10);
    const std::string d = todos.create(t("交水电费", "Pay the bills"), std::string("2025-03-05"), 15, std::string("Q3"));
    // A done row stands among the open ones, so the page's picture shows both states.
    todos.markDone(d);
    // 570 minutes after midnight is 09:30.
    todos.pullToPlan(a, "2025-03-04", 570);
    RecurringTaskFields morning;
    morning.title = t("晨跑", "Morning run");
    // 31 = 1 + 2 + 4 + 8 + 16 sets the five lowest bits: five days a week, from minute 420, which
    // is 07:00.
    morning.weekdayMask = 31;
    morning.startMinute = 420;
    morning.durationMinutes = 30;
    f.repos().recurring.create(morning);
    RecurringTaskFields review;
    review.title = t("周复盘", "Weekly review");
    // 64 is the seventh bit alone, so one day a week, at minute 1200 or 20:00.
    review.weekdayMask = 64;
    review.startMinute = 1200;
    review.durationMinutes = 45;
    f.repos().recurring.create(review);
    Q_UNUSED(b);
}

} // namespace

TEST(TodoPoolScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    // Two languages, two themes and three kinds make 12 names. They must match, letter for letter,
    // the names that the child test puts together when it saves.
    QStringList names;
    for (const char* lang : {"zh", "en"})
        for (const char* theme : {"light", "dark"})
            for (const char* kind : {"todo-pool", "quick-todo-dialog", "recurring-task-dialog"})
                names << QString("%1-%2-%3.png").arg(kind, lang, theme);
    // The filter picks the child by its suite name, so the two have to be renamed together.
    expectScreenshots("todo_pool", kShotDirVariable, "1280x1000x24", "TodoPoolScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(TodoPoolScreenshotChild, SavesThePageAndDialogs) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    // In an ordinary run of the test program the variable is unset, and the test skips instead of
    // drawing.
    if (out.isEmpty()) GTEST_SKIP() << "started by TodoPoolScreenshotTest only";
    // Keeps animations from being caught halfway in a picture.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            const QString suffix = QString("-%1-%2.png").arg(english ? "en" : "zh", dark ? "dark" : "light");
            // A new fixture for each of the four variants; with a shared one the seeded rows would
            // pile up.
            HabitFixture f;
            seed(f, english);
            ControlWindow w(l10n, dark, {1100, 860});
            paintPaper(w.window);
            w.column->setContentsMargins(24, 16, 24, 16);
            w.add(new TodoPoolPage(f.container, w.body));
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            settle();
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/todo-pool" + suffix));

            // Both dialogs live on the stack with the window's body as parent. They are declared
            // after the window, so they are destroyed first and the parent never deletes them.
            QuickTodoDialog quick(w.body, f.container);
            quick.findChild<QLineEdit*>("quick-todo-title")->setText(english ? "Book the dentist" : "预约牙医");
            // An estimate of 0 is there to be refused, which keeps the form filled in and brings
            // up the message for the picture.
            quick.findChild<QLineEdit*>("quick-todo-est")->setText("0");
            quick.setQuadrant(Quadrant::q2);
            quick.submit(); // shows the estimate message
            quick.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&quick));
            settle();
            ASSERT_TRUE(quick.grab().toImage().save(out + "/quick-todo-dialog" + suffix));
            // Hidden before the next dialog is shown, since the object itself lives on to the end
            // of the pass.
            quick.hide();

            RecurringTaskDialog recurring(w.body, f.container);
            recurring.findChild<QLineEdit*>("recurring-dialog-title")->setText(english ? "Stretch" : "拉伸");
            recurring.toggleWeekday(2);
            // Minute 330 is 05:30, early enough to bring up the notice.
            recurring.setStartMinute(330);
            recurring.submit(); // the merge and early-start notice
            recurring.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&recurring));
            settle();
            ASSERT_TRUE(recurring.grab().toImage().save(out + "/recurring-task-dialog" + suffix));
        }
}
