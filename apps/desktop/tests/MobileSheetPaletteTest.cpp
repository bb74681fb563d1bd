// Phone sheets are windows of their own: their stock controls must draw with the theme's
// palette, not the application's light one, and follow a theme change while open.
#include "apps/desktop/src/phone/MobileSheet.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QPointer>
#include <QApplication>
#include <QWheelEvent>
#include <QScrollBar>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

// Built anew at each call: the tests compare widgets with a fresh copy of the theme, not with the
// object they installed.
AppTheme dark() { return AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink); }
AppTheme light() { return AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink); }

// Every role a stock control reads, against the theme's palette; Window is the background given.
void expectThemePalette(const QWidget* w, const AppTheme& theme, const QColor& background, const char* what) {
    // Adds the widget's name to each failure, since the same checks run for several widgets.
    SCOPED_TRACE(what);
    const QPalette& p = w->palette();
    // Checked apart from the other roles because it depends on the surface: a sheet lies on the
    // card colour, a full page on the paper colour.
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), background);
    for (auto role : {QPalette::WindowText, QPalette::Base, QPalette::AlternateBase, QPalette::Text,
                      QPalette::Button, QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText,
                      QPalette::PlaceholderText})
        EXPECT_EQ(p.color(QPalette::Active, role), theme.palette.color(QPalette::Active, role)) << role;
    // Disabled text is compared with the faint token, not with the theme palette's own disabled
    // colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        EXPECT_EQ(p.color(QPalette::Disabled, role), theme.tokens.faint) << "disabled " << role;
}

} // namespace

TEST(MobileSheetPaletteTest, StockControlsTakeTheThemeAndFollowItsChange) {
    MobileFixture f;
    // Installed on the phone's window, not on the application, so a sheet that fell back to the
    // application's palette would fail.
    AppTheme::install(&f.window.window, dark());
    f.window.show();
    auto* sheet = new MobileSheet(QStringLiteral("palette-sheet"), QStringLiteral("Sheet"), f.window.body);
    auto* edit = new QLineEdit(sheet);
    auto* button = new QPushButton(QStringLiteral("Save"), sheet);
    auto* box = new QCheckBox(QStringLiteral("Pull"), sheet);
    auto* combo = new QComboBox(sheet);
    for (QWidget* w : std::initializer_list<QWidget*>{edit, button, box, combo}) sheet->body()->addWidget(w);
    openMobileSheet(f.container, f.window.body, sheet);
    settle();
    const AppTheme night = dark();
    // Were the two card colours equal, the background checks could not tell one theme from the
    // other.
    ASSERT_NE(night.tokens.card, light().tokens.card);
    for (const auto& [w, what] : {std::pair<QWidget*, const char*>{sheet, "sheet"}, {edit, "line edit"},
                                  {button, "button"}, {box, "check box"}, {combo, "combo box"}})
        expectThemePalette(w, night, night.tokens.card, what);

    // Switched while the sheet is open.
    const AppTheme day = light();
    // Only the phone's window gets the new theme; the open sheet has to follow by itself.
    AppTheme::install(&f.window.window, day);
    settle();
    expectThemePalette(sheet, day, day.tokens.card, "sheet after the switch");
    expectThemePalette(edit, day, day.tokens.card, "line edit after the switch");
    sheet->close();
}

TEST(MobileSheetPaletteTest, AFullPageWindowTakesThePaper) {
    MobileFixture f;
    AppTheme::install(&f.window.window, dark());
    // A dialog is a window of its own even with a parent, and Qt does not pass a parent's palette
    // on to such a window. followThemePalette has to bring the theme in.
    auto* page = new QDialog(f.window.body);
    followThemePalette(page, QPalette::Window);
    // Checked in place of the page itself: a child takes its palette from its parent, so this
    // shows that the page's palette reaches its controls.
    auto* edit = new QLineEdit(page);
    const AppTheme night = dark();
    expectThemePalette(edit, night, night.tokens.paper, "page");
    const AppTheme day = light();
    AppTheme::install(&f.window.window, day);
    // No settle() in between, so the page must have the new palette by the time install returns.
    expectThemePalette(edit, day, day.tokens.paper, "page after the switch");
}

// A bottom sheet: drawn inside the phone window (no window of its own), the phone's width,
// standing on its bottom edge; a body taller than the phone scrolls above a foot kept in view.
TEST(MobileSheetPlacementTest, StandsOnTheWindowsBottomEdgeAtItsWidth) {
    MobileFixture f;
    f.window.show();
    settle();
    QWidget* phone = f.window.body->window();
    // One row gives a short sheet, 12 a taller one that still fits, and 80 more than the phone can
    // show, so only the last has to scroll.
    for (int rows : {1, 12, 80}) {
        SCOPED_TRACE(rows);
        auto* sheet = new MobileSheet(QStringLiteral("placed-sheet"), QStringLiteral("Sheet"), f.window.body);
        for (int i = 0; i < rows; ++i) sheet->body()->addWidget(new QLineEdit(sheet));
        auto* close = new QPushButton(QStringLiteral("Close"), sheet);
        // The foot is separate from the scrolled body, so the button must stay in view even with
        // 80 rows.
        sheet->foot()->addWidget(close);
        openMobileSheet(f.container, f.window.body, sheet);
        settle();
        EXPECT_FALSE(sheet->isWindow());
        EXPECT_EQ(QApplication::topLevelWidgets().count(phone) , 1);
        // Mapped to the phone window's coordinates, because the sheet's own position is relative
        // to its parent.
        const QRect placed(sheet->mapTo(phone, QPoint(0, 0)), sheet->size());
        EXPECT_EQ(placed.left(), 0);
        EXPECT_EQ(placed.width(), phone->width());
        // QRect counts its last row as part of the rectangle: in a window 100 high, the bottom
        // edge is 99.
        EXPECT_EQ(placed.bottom(), phone->height() - 1);
        EXPECT_LE(placed.height(), phone->height());
        if (rows == 1) {
            EXPECT_LT(placed.height(), phone->height() / 2);
        }
        const QRect foot(close->mapTo(phone, QPoint(0, 0)), close->size());
        EXPECT_TRUE(phone->rect().contains(foot)) << "the foot is out of view";
        QScrollBar* bar = sheet->bodyScroll()->verticalScrollBar();
        // A scroll bar's maximum is 0 while the content fits, so this says that the body scrolls
        // for 80 rows and not for fewer.
        EXPECT_EQ(bar->maximum() > 0, rows == 80);
        if (rows == 80) {
            // The wheel scrolls the body inside the phone.
            QWheelEvent wheel(QPointF(10, 10), sheet->bodyScroll()->viewport()->mapToGlobal(QPointF(10, 10)), {},
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent straight to the viewport; a turn of -120 is one notch downwards, so the value
            // must grow from 0.
            QApplication::sendEvent(sheet->bodyScroll()->viewport(), &wheel);
            EXPECT_GT(bar->value(), 0);
        }
        // Escape closes it, as a press on the dim layer does.
        QPointer<MobileSheet> guard(sheet);
        // Goes to the widget that has the focus, so opening the sheet must have left the focus
        // where Escape reaches it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        // Closed may mean deleted or just hidden; the guard turns null in the first case, and both
        // are accepted.
        EXPECT_TRUE(!guard || !guard->isVisible());
        // The press on the dim layer is tried in the rounds of 12 and 80 rows only.
        if (rows == 1) continue;
        auto* again = new MobileSheet(QStringLiteral("dim-sheet"), QStringLiteral("Sheet"), f.window.body);
        openMobileSheet(f.container, f.window.body, again);
        settle();
        QPointer<MobileSheet> other(again);
        // Takes the visible one, as a hidden layer of the same name may be left from an earlier
        // round.
        QWidget* scrim = nullptr;
        for (auto* w : phone->findChildren<QWidget*>(QStringLiteral("dim-sheet-scrim")))
            if (w->isVisible()) scrim = w;
        ASSERT_TRUE(scrim);
        // The layer has to cover the whole phone, or presses beside it would reach the page
        // underneath.
        EXPECT_EQ(QRect(scrim->mapTo(phone, QPoint(0, 0)), scrim->size()), phone->rect());
        // Near the top left corner, well above an empty sheet standing on the bottom edge, so the
        // press lands on the dim layer.
        QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        EXPECT_TRUE(!other || !other->isVisible());
    }
}
