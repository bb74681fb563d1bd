// The phone layout fits its 390 × 844 window and follows the theme: sheets and pages stay inside
// it, buttons show their texts as written, the timeline's colours, the review icons and the text
// scale.
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileHabitSheets.h"
#include "apps/desktop/src/phone/MobileLearningReaderPage.h"
#include "apps/desktop/src/phone/MobileLearningSectionsSheet.h"
#include "apps/desktop/src/phone/MobileRecurring.h"
#include "apps/desktop/src/phone/MobileReviewSheet.h"
#include "apps/desktop/src/phone/MobileTimeline.h"
#include "apps/desktop/src/phone/MobileTodoTab.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/MobileTokens.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/sync/SyncWebDavHelpDialog.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QAbstractButton>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Everything visible under root that reaches past the phone's sides.
QStringList outsideThePhone(QWidget* root) {
    // A phone sheet is a child widget and not a window, so window() is the phone itself and
    // positions are measured from its left edge.
    QWidget* phone = root->window();
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QRect r(w->mapTo(phone, QPoint(0, 0)), w->size());
        // QRect::right() is left + width - 1, so in a 390 wide phone the last column allowed is
        // 389. Just the sides are tested, since content may be taller than the phone and scroll.
        if (r.left() < 0 || r.right() >= phone->width())
            out << QStringLiteral("%1 %2..%3").arg(w->objectName()).arg(r.left()).arg(r.right());
    }
    // Returning names and extents instead of a bool lets a failed comparison with the empty list
    // print which widgets stick out.
    return out;
}

// Settling after opening gives the layout its final size, which the callers measure right away.
QDialog* open(MobileFixture& f, QDialog* sheet) {
    openMobileSheet(f.container, f.window.body, sheet);
    settle();
    return sheet;
}

} // namespace

TEST(MobilePhoneFit, CreateSheetsFitThePhoneInBothLanguages) {
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "en" : "zh");
        MobileFixture f(localMillis(2025, 3, 4, 9, 0), english ? AppLocalizations::en() : AppLocalizations::zh());
        f.window.show();
        settle();
        // The list is built in full before the loop body runs, so both sheets are open when the
        // first is checked, and each is closed after its own checks.
        for (QDialog* sheet : {open(f, new MobileRecurringCreateSheet(f.container, f.window.body)),
                               open(f, new MobileTodoCreateSheet(f.container, f.window.body))}) {
            SCOPED_TRACE(sheet->objectName().toStdString());
            // The minimum width matters besides the current geometry: a larger one would force the
            // sheet past the phone's 390.
            EXPECT_LE(sheet->minimumSizeHint().width(), 390);
            EXPECT_EQ(outsideThePhone(sheet), QStringList());
            EXPECT_FALSE(sheet->isWindow());
            sheet->close();
            settle();
        }
    }
}

// "Q1 Urgent & important" keeps its "&": a button takes a single one for a mnemonic.
TEST(MobilePhoneFit, ButtonsShowTheirTextsAsWritten) {
    MobileFixture f;
    f.window.show();
    auto* sheet = open(f, new MobileTodoCreateSheet(f.container, f.window.body));
    auto* q1 = sheet->findChild<QPushButton*>(QStringLiteral("mobile-todo-quadrant-Q1"));
    ASSERT_TRUE(q1);
    // A single & would be read as a mnemonic and vanish from the label. The stored text therefore
    // holds &&, which the next line folds back before comparing.
    EXPECT_TRUE(QKeySequence::mnemonic(q1->text()).isEmpty());
    EXPECT_EQ(q1->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Q1 Urgent & important"));
    // Each & is doubled by itself, so a pair becomes four and is displayed as the pair that was
    // written.
    EXPECT_EQ(mobile_ui::buttonText(QStringLiteral("A & B && C")), QStringLiteral("A && B &&&& C"));
}

// A hundred sections: the sheet stays inside the phone, its body scrolls and Close stays in view.
TEST(MobilePhoneFit, ALongSectionListScrollsInsideThePhoneAboveClose) {
    MobileFixture f;
    LearningRepository& learning = f.repos().learning;
    // The rows depend on each other: the category's id is needed for the material, and the
    // material's id for the sections and the plan.
    const std::string material = learning.upsertMaterial(learning.upsertCategory("Lang"), "Course");
    std::vector<LearningSectionDraft> sections;
    for (int i = 1; i <= 100; ++i) sections.push_back({"Lesson " + std::to_string(i), 10});
    learning.replaceSections(material, sections);
    const std::string plan =
        learning.createPlan({.dailyMinutes = 30, .materialId = material, .startDay = "2025-03-03", .weekdayMask = 127});
    f.window.show();
    // The cast gives access to bodyScroll(), which QDialog does not have; it holds because the
    // object created here is a MobileSheet.
    auto* sheet = static_cast<MobileSheet*>(
        open(f, new MobileLearningSectionsSheet(f.container, plan, material, QStringLiteral("Course"), f.window.body)));
    QWidget* phone = &f.window.window;
    // Both rectangles are mapped to the phone's coordinates, so contains() tests all four sides,
    // height included.
    const QRect placed(sheet->mapTo(phone, QPoint(0, 0)), sheet->size());
    EXPECT_TRUE(phone->rect().contains(placed));
    auto* close = sheet->findChild<QPushButton*>(QStringLiteral("mobile-learning-close"));
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(phone->rect().contains(QRect(close->mapTo(phone, QPoint(0, 0)), close->size())));
    QScrollBar* bar = sheet->bodyScroll()->verticalScrollBar();
    // A maximum of 0 would mean that everything fits, and the wheel test below would then prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0);
    // An angle of -120 is one notch downwards. The event goes to the viewport, the widget that
    // receives wheel input in a scroll area, and needs the same point in local and global
    // coordinates.
    QWheelEvent wheel(QPointF(10, 10), sheet->bodyScroll()->viewport()->mapToGlobal(QPointF(10, 10)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(sheet->bodyScroll()->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    close->click();
    settle();
    EXPECT_FALSE(f.sheet(QStringLiteral("mobile-learning-sections-sheet")));
}

// The reader is a page of the phone: over the whole window, inside it, closed by back or Escape.
TEST(MobilePhoneFit, TheReaderCoversThePhoneWithoutAWindowOfItsOwn) {
    MobileFixture f;
    LearningRepository& learning = f.repos().learning;
    const std::string material = learning.upsertMaterial(learning.upsertCategory("Lang"), "Course");
    f.window.show();
    settle();
    // Counted once the phone's window is up, so a reader that opened a window of its own would
    // raise the number.
    const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
    for (bool escape : {false, true}) {
        auto* reader = new MobileLearningReaderPage(f.container, material, QStringLiteral("Intro"), f.window.body);
        openMobileSheet(f.container, f.window.body, reader);
        settle();
        // Closing may delete the reader, and the guard then turns null instead of dangling. The
        // final check accepts a deleted reader as well as a hidden one.
        QPointer<QDialog> guard(reader);
        EXPECT_FALSE(reader->isWindow());
        EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
        EXPECT_EQ(QRect(reader->mapTo(&f.window.window, QPoint(0, 0)), reader->size()), f.window.window.rect());
        // Escape is sent to whatever has the focus, as a real key press would be, so this also
        // needs the focus to lie where the reader can hear the key.
        if (escape) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else click(reader, QStringLiteral("mobile-learning-reader-back"));
        settle();
        EXPECT_TRUE(!guard || !guard->isVisible()) << escape;
    }
}

// The help dialog opened from the phone's sync tab is no wider than the phone.
TEST(MobilePhoneFit, TheWebDavHelpFitsThePhone) {
    MobileFixture f;
    f.window.show();
    settle();
    // The dialog is measured without being shown, so its limits must already be in place after
    // construction.
    SyncWebDavHelpDialog dialog(f.window.body, nullptr);
    auto* card = dialog.findChild<QFrame*>(QStringLiteral("dialog-card"));
    ASSERT_TRUE(card);
    // The card may take at most 390 - 48 = 342, leaving room beside it, while the dialog around it
    // may use the full 390.
    EXPECT_LE(card->width(), 390 - 48);
    EXPECT_LE(dialog.minimumSizeHint().width(), 390);
}

// The now line in the Part's red, done tiles on the accent's tint, apart from pending ones.
TEST(MobilePhoneFit, TimelineNowLineAndTileColours) {
    // The clock stands at 10:20, between the done hour from 7:00 to 8:00 and the open one from
    // 14:00 to 15:00, so the now line does not run across either tile.
    MobileFixture f(localMillis(2025, 3, 4, 10, 20));
    const std::string done = f.repos().planItem.createScheduled(
        {.date = "2025-03-04", .plannedEnd = 8 * 60, .plannedStart = 7 * 60, .title = "Done"});
    f.repos().planItem.setStatus(done, PlanStatus::done);
    f.repos().planItem.createScheduled({.date = "2025-03-04", .plannedEnd = 15 * 60, .plannedStart = 14 * 60, .title = "Open"});
    f.window.add(new MobileTimelineSection(f.container, f.window.body));
    f.window.show();
    settle();
    auto* now = f.find<QWidget>(QStringLiteral("mobile-timeline-now"));
    ASSERT_TRUE(now);
    const QImage line = now->grab().toImage();
    // The middle of the top row is sampled, so the line has to reach the upper edge of its widget
    // in full colour.
    EXPECT_EQ(QColor(line.pixel(line.width() / 2, 0)), QColor(0xE5, 0x48, 0x4D));
    // Tiles are found by the start of their names, as these go on after the entry's id. The sample
    // lies 3 pixels from the right edge at half height, to read the fill and not the border.
    // Without a match the result is an invalid colour, which fails the comparison with the theme.
    auto fillOf = [&](const std::string& prefix) -> QColor {
        for (auto* tile : f.window.window.findChildren<QWidget*>())
            if (tile->objectName().startsWith(QString::fromStdString(prefix))) {
                const QImage img = tile->grab().toImage();
                return img.pixel(img.width() - 3, img.height() / 2);
            }
        return {};
    };
    const QColor doneFill = fillOf("mobile-timeline-entry-" + done + "-r");
    EXPECT_EQ(doneFill, MobileTokens::of(ThemeTokens::of(now)).primaryContainer);
    const ThemeTokens& t = ThemeTokens::of(now);
    // Guards against a theme in which the accent's tint equals the one for planned entries, as
    // done tiles could then not be told apart.
    EXPECT_NE(doneFill, t.slotPlanTint);
}

// The three blocks and the three fields carry their painted icons.
TEST(MobilePhoneFit, ReviewBlocksAndFieldsHaveIcons) {
    MobileFixture f;
    // Done yesterday: a highlight, so the brief and its three blocks are shown.
    f.repos().planItem.setStatus(f.repos().planItem.create("2025-03-03", "Yesterday's work"), PlanStatus::done);
    f.window.show();
    auto* sheet = open(f, new MobileReviewSheet(f.container, f.window.body));
    settle();
    // Without the highlights the brief is not shown, and the three block icons looked up below
    // would be missing for that reason alone.
    ASSERT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("mobile-review-highlights")));
    const QStringList keys{QStringLiteral("mobile-review-field-0-icon"),    QStringLiteral("mobile-review-field-1-icon"),
                           QStringLiteral("mobile-review-field-2-icon"),    QStringLiteral("mobile-review-highlights-icon"),
                           QStringLiteral("mobile-review-priorities-icon"), QStringLiteral("mobile-review-blockers-icon")};
    for (const QString& key : keys) {
        auto* icon = sheet->findChild<QWidget*>(key);
        ASSERT_TRUE(icon) << key.toStdString();
        QImage img(icon->size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // Rendering without the window background leaves untouched pixels transparent, so what
        // remains in the image was painted by the icon.
        icon->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        int inked = 0;
        // Counts pixels that are more than half opaque; an icon widget that exists but paints
        // nothing ends at 0 and fails.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) inked += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(inked, 8) << key.toStdString();
    }
}

// Theme colours set at build time follow a live switch; the text scale reaches phone labels.
TEST(MobilePhoneFit, ColoursFollowASwitchAndTheTextScaleReachesLabels) {
    ScopedReducedMotion still(true);
    MobileFixture f;
    f.window.show();
    // The sheet and the chip are built under the first theme on purpose, since the test is about
    // widgets that already exist when the theme changes.
    auto* review = open(f, new MobileReviewSheet(f.container, f.window.body));
    settle();
    auto* field = review->findChild<QWidget*>(QStringLiteral("mobile-review-field-0"));
    ASSERT_TRUE(field);
    auto* chipValue = mobile_ui::statChip(f.window.column, QStringLiteral("fit-chip"), &MobileStrings::mobileStatDone,
                                         f.window.body);
    // statChip returns the label with the value; the colours under test sit on the frame around
    // it.
    auto* chip = chipValue->parentWidget();
    chip->resize(120, 56);
    chip->show();
    const AppTheme dark = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink);
    AppTheme::install(&f.window.window, dark);
    settle();
    // Grabbing makes the widgets paint, so any colours they renew while being drawn are in place
    // before the checks.
    field->grab();
    chip->grab();
    EXPECT_EQ(field->palette().color(QPalette::Base), dark.tokens.sunken);
    EXPECT_EQ(field->palette().color(QPalette::Text), dark.tokens.ink);
    // The chip takes its colour from a style sheet and not from the palette, so the new colour is
    // looked for as text, in the form with alpha.
    EXPECT_TRUE(chip->styleSheet().contains(dark.tokens.sunken.name(QColor::HexArgb)));

    QWidget scaled;
    setTextScale(&scaled, 1.5);
    auto* big = mobile_ui::label(QStringLiteral("x"), 12, dark.tokens.ink, &scaled);
    // 12 pixels at a scale of 1.5 are 18. The font is stored in points, so 13.5 points × 96 / 72
    // gives the 18 pixels expected.
    EXPECT_NEAR(big->font().pointSizeF() * 96.0 / 72.0, 18.0, 0.01);
}

// The message after saving a habit from its sheet is shown whole, not cut after a few letters.
TEST(MobilePhoneFit, TheSavedMessageIsShownWhole) {
    MobileFixture f;
    f.window.show();
    settle();
    showMobileHabitCreateSheet(f.container, f.window.body);
    settle();
    // The typed name returns in the message, so it is long enough to be cut if the line were sized
    // too narrow.
    f.type(QStringLiteral("mobile-habit-name"), QStringLiteral("Stretch every morning"));
    f.press(QStringLiteral("mobile-habit-save"));
    settle();
    EXPECT_EQ(f.message(), QStringLiteral("Saved: Stretch every morning"));
    auto* host = OverlayHost::find(&f.window.window);
    ASSERT_TRUE(host && host->currentMessage());
    QWidget* line = host->currentMessage();
    // The message is drawn inside the phone's window and not as a separate one, so its width is
    // bound by the phone.
    EXPECT_FALSE(line->isWindow());
    // 32 pixels are set aside for what surrounds the text; the rest must hold the whole message as
    // measured in the line's own font.
    EXPECT_GE(line->width() - 32, line->fontMetrics().horizontalAdvance(f.message()));
}
