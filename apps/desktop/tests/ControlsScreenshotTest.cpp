// Screenshots of the shared controls in both languages and both themes, drawn by a real X
// server (Xvfb). They are written into the build folder for people to look at; nothing is
// compared against stored pictures.
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/ConfirmDialog.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/src/state/controls/DatePickerSheet.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/QuoteBanner.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/tests/ControlsTestSupport.h"
#include "apps/desktop/tests/ScreenshotRun.h"

#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Carries the output folder from the parent test to the child, which skips itself when the
// variable is empty.
const char* const kShotDirVariable = "ZENPLOT_CONTROLS_SHOT_DIR";

// Shared by the expected names and the saved files, so both agree on endings such as "zh-light".
QString variant(bool english, bool dark) {
    return QString("%1-%2").arg(english ? "en" : "zh", dark ? "dark" : "light");
}

} // namespace

// Expects twelve files: three kinds in each of the four language and theme pairs.
TEST(ControlsScreenshotTest, UnderXvfbInBothLanguagesAndThemes) {
    QStringList names;
    for (bool english : {false, true})
        for (bool dark : {false, true})
            for (const char* kind : {"controls", "date-picker", "confirm"})
                names << QString("%1-%2.png").arg(kind, variant(english, dark));
    QString out;
    expectScreenshots("controls", kShotDirVariable, "1280x900x24", "ControlsScreenshotChild.*", names, &out);
    // A skip or fatal failure inside the helper returns only from the helper, so this test has to
    // check for it. Going on without the files would load two null images, which compare equal and
    // would add a misleading second failure.
    if (IsSkipped() || HasFatalFailure()) return;
    // Guards against a theme that never reaches the pixels: the same controls in light and dark
    // must not give identical pictures.
    EXPECT_NE(QImage(out + "/controls-zh-light.png"), QImage(out + "/controls-zh-dark.png"));
}

// Runs only inside the Xvfb child started above.
TEST(ControlsScreenshotChild, SavesTheControls) {
    const QString out = qEnvironmentVariable(kShotDirVariable);
    if (out.isEmpty()) GTEST_SKIP() << "started by ControlsScreenshotTest only";
    // Colours land at once, so no picture catches a fade half-way.
    ScopedReducedMotion still(true);
    for (bool english : {false, true})
        for (bool dark : {false, true}) {
            const AppLocalizations& l10n = english ? AppLocalizations::en() : AppLocalizations::zh();
            // Today is 5 March 2024 while the selected date is the 4th, so the date bar is drawn
            // for a day other than today. The fixture is declared before the window and therefore
            // outlives the widgets that use its container.
            TodayFixture today(localMillis(2024, 3, 5, 9, 0));
            today.container.set(selectedDateProvider, std::string("2024-03-04"));
            ControlWindow w(l10n, dark, {1100, 820});
            paintPaper(w.window);
            w.column->setSpacing(14);
            w.column->setContentsMargins(24, 16, 24, 16);
            w.add(new DateBar(today.container));
            auto* quote = w.add(new QuoteBanner);
            // A fixed index keeps the choice of quote the same in every picture.
            quote->setIndex(3);

            auto* chips = new QWidget;
            auto* chipColumn = new QVBoxLayout(chips);
            // The chips are identified by untranslated keys, so "tomorrow" selects the same chip
            // in both languages. The callback is empty because nothing here reacts to a change.
            chipColumn->addWidget(new ChipRow({{"today", l10n.datePickToday()}, {"yesterday", l10n.datePickYesterday()},
                                               {"before", l10n.datePickBefore()}, {"tomorrow", l10n.datePickTomorrow()},
                                               {"week", l10n.datePickWeek()}},
                                              {"tomorrow"}, false, [](const QSet<QString>&) {}));
            auto* boxes = new QHBoxLayout;
            boxes->setSpacing(12);
            // Covers both shapes, each unchecked and checked. The fifth box is given an empty
            // function instead of a callback that does nothing, which is a separate case for the
            // control.
            boxes->addWidget(new LedgerCheckbox(false, [](bool) {}, "a", LedgerCheckboxShape::circle));
            boxes->addWidget(new LedgerCheckbox(true, [](bool) {}, "b", LedgerCheckboxShape::circle));
            boxes->addWidget(new LedgerCheckbox(false, [](bool) {}, "c", LedgerCheckboxShape::square));
            boxes->addWidget(new LedgerCheckbox(true, [](bool) {}, "d", LedgerCheckboxShape::square));
            boxes->addWidget(new LedgerCheckbox(false, {}, "e", LedgerCheckboxShape::square));
            boxes->addSpacing(24);
            for (Quadrant q : {Quadrant::q1, Quadrant::q2, Quadrant::q3, Quadrant::q4}) boxes->addWidget(new PriorityMarks(q));
            boxes->addStretch();
            chipColumn->addLayout(boxes);
            // Three picker cases: a quadrant already chosen, none chosen, and one chosen with the
            // last argument false.
            chipColumn->addWidget(new PriorityMarkPicker(Quadrant::q2, [](std::optional<Quadrant>) {}, true));
            chipColumn->addWidget(new PriorityMarkPicker(std::nullopt, [](std::optional<Quadrant>) {}, true));
            chipColumn->addWidget(new PriorityMarkPicker(Quadrant::q3, [](std::optional<Quadrant>) {}, false));
            auto* badgeRow = new QHBoxLayout;
            // Kept in a variable because the hover event is sent to it once the window is on
            // screen.
            auto* badge = new PriorityHoverBubble(Quadrant::q2, english ? "Write the weekly report" : "写周报",
                                                  [](Quadrant) {});
            badgeRow->addWidget(badge);
            badgeRow->addWidget(new QLabel(english ? "Write the weekly report" : "写周报"));
            badgeRow->addStretch();
            chipColumn->addLayout(badgeRow);
            // Keeps 170 pixels under the badge row clear of other controls.
            chipColumn->addSpacing(170);
            w.add(new SectionCard(english ? "Review" : "复盘", english ? "Three fields, saved as you type" : "三栏，边写边存",
                                  chips));
            w.add(new SectionCard(english ? "Mood" : "心态", "", new QLabel(english ? "No log yet" : "当日日志尚未建立")));
            // Called after the last add(), since show() puts a stretch at the end of the column
            // and a later widget would land below it.
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            // No real pointer moves over the badge, so the hover is made by hand. sendEvent
            // delivers it before returning, which is why the event may live on the stack. The
            // settle() that follows lets the result be drawn before the grab.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(badge, &enter);
            settle();
            ASSERT_TRUE(w.window.grab().toImage().save(out + "/controls-" + variant(english, dark) + ".png"));
            // The badge is finished with once its picture is saved, so it is closed before the
            // dialogs open over the same window.
            badge->close();

            // The dialog lives on the stack although it has a parent. It is declared after the
            // window, so it is destroyed first and detaches itself, and the parent never deletes
            // it.
            DatePickerDialog picker(today.container, w.body, "2024-03-04", true);
            // open() returns at once, unlike exec(), so the test can go on to click and grab while
            // the dialog is showing.
            picker.open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
            // The picker opens on 2024-03-04; clicking a chip first makes the picture show the
            // sheet after a choice instead of in its opening state.
            QTest::mouseClick(picker.sheet()->findChild<QWidget*>("chip-tomorrow"), Qt::LeftButton);
            settle();
            ASSERT_TRUE(picker.grab().toImage().save(out + "/date-picker-" + variant(english, dark) + ".png"));
            // Dismissed before the confirm dialog opens on the same parent, so the two are never
            // up together.
            picker.reject();

            ConfirmDialog confirm(w.body, {english ? "Delete this plan item? This cannot be undone." : "删除这条计划？删除后无法恢复。",
                                           english ? "Delete plan item" : "删除计划", std::nullopt, std::nullopt});
            confirm.open();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&confirm));
            settle();
            ASSERT_TRUE(confirm.grab().toImage().save(out + "/confirm-" + variant(english, dark) + ".png"));
            confirm.reject();
        }
}
