// Pictures of the phone's editing and action sheets in a 390-wide frame (checked), both languages, light
// and dark, drawn by a real X server into the build folder: their stock controls (fields, chips,
// check boxes, buttons) must follow the theme.
#include "apps/desktop/src/phone/MobileEntryDetailSheet.h"
#include "apps/desktop/src/phone/MobileHabitSheets.h"
#include "apps/desktop/src/phone/MobileRecurring.h"
#include "apps/desktop/src/phone/MobileTimelineSheets.h"
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/tests/MobileTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// The variable carries the output folder from the outer test, which hands its name to
// expectScreenshots, to the child, which reads the folder from it and skips when it is empty.
const char* const kShotDirVariable = "ZENPLOT_MOBILE_SHEETS_SHOT_DIR";

// Each kind is one part of a file name and has to be spelled exactly as in the child test below. A
// kind listed here without a matching picture there leaves an expected file missing.
const char* const kKinds[] = {"timeline-create", "entry-actions", "entry-detail", "todo-create", "todo-error",
                              "todo-actions",    "todo-detail",   "recurring",    "habit-manager", "habit-create"};

// The sheet as the phone places it: it must fit the 390-wide frame it claims to be drawn in.
void shoot(QWidget& sheet, int, const QString& file) {
    // The sheet is a widget inside the phone's window, so positions are mapped into that window
    // before they are compared with its frame.
    QWidget* phone = sheet.window();
    // A fatal assertion leaves only this function, not the test that called it. Callers therefore
    // have to ask HasFatalFailure() before they go on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(phone));
    settle();
    ASSERT_EQ(phone->width(), 390);
    const QRect placed(sheet.mapTo(phone, QPoint(0, 0)), sheet.size());
    EXPECT_TRUE(phone->rect().contains(placed)) << file.toStdString();
    EXPECT_LE(sheet.minimumSizeHint().width(), 390) << file.toStdString();
    for (QWidget* w : sheet.findChildren<QWidget*>()) {
        // Hidden children are skipped, since a part that is not shown may have no settled place
        // and cannot spoil the picture.
        if (!w->isVisible()) continue;
        const QRect r(w->mapTo(phone, QPoint(0, 0)), w->size());
        // QRect::right() is left + width - 1. A child 390 wide at x = 0 ends at 389 and passes,
        // while one a pixel wider ends at 390 and fails.
        EXPECT_TRUE(r.left() >= 0 && r.right() < 390) << file.toStdString() << " " << w->objectName().toStdString();
    }
    // Only the sheet is grabbed, not the phone around it. A picture 390 wide therefore shows that
    // the sheet spans the whole frame and that one logical pixel is one image pixel.
    const QImage picture = sheet.grab().toImage();
    EXPECT_EQ(picture.width(), 390) << file.toStdString();
    ASSERT_TRUE(picture.save(file));
}

} // namespace

TEST(MobileSheetsScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    QStringList names;
    // Ten kinds, two themes and two languages give 40 names, such as mobile-recurring-dark-en.png.
    // The child has to build the same order of parts: kind, mode, language.
    for (const char* lang : {"zh", "en"})
        for (const char* kind : kKinds)
            for (const char* mode : {"light", "dark"}) names << QString("mobile-%1-%2-%3.png").arg(kind, mode, lang);
    // The pattern names the child suite below as text, so renaming that suite means changing this
    // string too.
    expectScreenshots("mobile-sheets", kShotDirVariable, "1280x1000x24", "MobileSheetsScreenshotChild.*", names);
}

// Runs only inside the Xvfb child started above.
TEST(MobileSheetsScreenshotChild, SavesTheSheets) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    // In a plain run of the whole test program the variable is not set, and the child ends here
    // without opening a window.
    if (out.isEmpty()) GTEST_SKIP() << "started by MobileSheetsScreenshotTest only";
    // The object lives until the end of the test, so the setting holds for each picture taken
    // below.
    ScopedReducedMotion still(true);
    for (bool english : {false, true}) {
        const QString lang = english ? "en" : "zh";
        auto pick = [english](const char* en, const char* zh) { return std::string(english ? en : zh); };
        for (bool dark : {false, true}) {
            const QString mode = dark ? "dark" : "light";
            auto name = [&](const char* kind) { return out + "/mobile-" + kind + "-" + mode + "-" + lang + ".png"; };
            // Each of the four language and theme pairs gets its own fixture. Rows seeded in one
            // language thus never show up in the pictures of the other.
            MobileFixture f(localMillis(2025, 3, 4, 10, 20), english ? AppLocalizations::en() : AppLocalizations::zh());
            // The dark theme goes onto the window before the paper is painted and before a sheet
            // exists, so both start out dark. The light pass keeps the theme the fixture came
            // with.
            if (dark)
                AppTheme::install(&f.window.window, AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink));
            paintPaper(f.window.window);
            f.repos().habit.create(pick("Stretch", "拉伸"), "2025-03-01");
            f.repos().habit.create(pick("Read 20 pages", "读 20 页"), "2025-03-01");
            // The entry lies on the day of the fixture's clock, and the detail sheet below takes
            // the front of that plan, which must not be empty.
            f.repos().planItem.create("2025-03-04", pick("Review the pull request", "评审合并请求"));
            f.repos().todo.create(pick("Renew the car insurance", "续保车险"), std::string("2025-03-10"), 45);
            // front() needs at least one row, which the line above has just made. The copy then
            // serves both the action sheet and the detail sheet.
            const Todo todo = f.repos().todo.listWithDone().front();
            QWidget* host = f.window.body;
            // The window has to be shown before the first sheet, because shoot() waits for it to
            // be exposed and fails if that does not happen.
            f.window.show();

            // Opens one sheet, takes its picture and closes it again, so that the next one starts
            // on an empty phone. If shoot() fails fatally the sheet is still closed, and the check
            // after each call then ends the test.
            auto open = [&](QDialog* sheet, int height, const char* kind) {
                openMobileSheet(f.container, host, sheet);
                shoot(*sheet, height, name(kind));
                sheet->close();
                settle();
            };
            open(new MobileTimelineCreateSheet(f.container, "2025-03-04", "2025-03-04", 620, 14 * 60 + 15,
                                               MobileSlotIntent::planned, host),
                 600, "timeline-create");
            if (HasFatalFailure()) return;
            open(new MobileEntryActionSheet(QString::fromStdString(pick("Review the pull request", "评审合并请求")), host),
                 420, "entry-actions");
            if (HasFatalFailure()) return;
            open(new MobileEntryDetailSheet(f.container, f.planOf().front(), host), 640,
                 "entry-detail");
            if (HasFatalFailure()) return;
            open(new MobileTodoCreateSheet(f.container, host), 560, "todo-create");
            if (HasFatalFailure()) return;
            {
                // The error state needs a click between opening and shooting, which open() has no
                // place for. Save is pressed on an untouched form, and the sheet has to survive
                // that click, since it is drawn and closed afterwards.
                auto* sheet = new MobileTodoCreateSheet(f.container, host);
                openMobileSheet(f.container, host, sheet);
                click(sheet, "mobile-todo-save");
                shoot(*sheet, 560, name("todo-error"));
                sheet->close();
                settle();
            }
            if (HasFatalFailure()) return;
            open(new MobileTodoActionSheet(f.container, todo, host), 460, "todo-actions");
            if (HasFatalFailure()) return;
            open(new MobileTodoDetailSheet(f.container, todo, host), 560, "todo-detail");
            if (HasFatalFailure()) return;
            open(new MobileRecurringCreateSheet(f.container, host), 760, "recurring");
            if (HasFatalFailure()) return;
            open(new MobileHabitManagerSheet(f.container, host), 560, "habit-manager");
            if (HasFatalFailure()) return;
            // This function makes the sheet itself and the call keeps no pointer, so the sheet is
            // looked up by its object name and checked before use.
            showMobileHabitCreateSheet(f.container, host);
            auto* create = f.sheet("mobile-habit-create-sheet");
            ASSERT_TRUE(create);
            shoot(*create, 600, name("habit-create"));
            if (HasFatalFailure()) return;
            create->close();
            settle();
        }
    }
}
