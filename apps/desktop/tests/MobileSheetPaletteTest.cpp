// Phone sheets are windows of their own: their stock controls must draw with the theme's
// palette, not the application's light one, and follow a theme change while open.
#include "apps/desktop/src/mobile/MobileSheet.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/tests/MobileTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

AppTheme dark() { return AppTheme::buildDark(DensityProfile::comfortable, AppAccent::ink); }
AppTheme light() { return AppTheme::buildLight(DensityProfile::comfortable, AppAccent::ink); }

// Every role a stock control reads, against the theme's palette; Window is the background given.
void expectThemePalette(const QWidget* w, const AppTheme& theme, const QColor& background, const char* what) {
    SCOPED_TRACE(what);
    const QPalette& p = w->palette();
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), background);
    for (auto role : {QPalette::WindowText, QPalette::Base, QPalette::AlternateBase, QPalette::Text,
                      QPalette::Button, QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText,
                      QPalette::PlaceholderText})
        EXPECT_EQ(p.color(QPalette::Active, role), theme.palette.color(QPalette::Active, role)) << role;
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        EXPECT_EQ(p.color(QPalette::Disabled, role), theme.tokens.faint) << "disabled " << role;
}

} // namespace

TEST(MobileSheetPaletteTest, StockControlsTakeTheThemeAndFollowItsChange) {
    MobileFixture f;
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
    ASSERT_NE(night.tokens.card, light().tokens.card);
    for (const auto& [w, what] : {std::pair<QWidget*, const char*>{sheet, "sheet"}, {edit, "line edit"},
                                  {button, "button"}, {box, "check box"}, {combo, "combo box"}})
        expectThemePalette(w, night, night.tokens.card, what);

    // Switched while the sheet is open.
    const AppTheme day = light();
    AppTheme::install(&f.window.window, day);
    settle();
    expectThemePalette(sheet, day, day.tokens.card, "sheet after the switch");
    expectThemePalette(edit, day, day.tokens.card, "line edit after the switch");
    sheet->close();
}

TEST(MobileSheetPaletteTest, AFullPageWindowTakesThePaper) {
    MobileFixture f;
    AppTheme::install(&f.window.window, dark());
    auto* page = new QDialog(f.window.body);
    followThemePalette(page, QPalette::Window);
    auto* edit = new QLineEdit(page);
    const AppTheme night = dark();
    expectThemePalette(edit, night, night.tokens.paper, "page");
    const AppTheme day = light();
    AppTheme::install(&f.window.window, day);
    expectThemePalette(edit, day, day.tokens.paper, "page after the switch");
}

// A bottom sheet: no window frame, the phone window's width, standing on its bottom edge.
TEST(MobileSheetPlacementTest, StandsOnTheWindowsBottomEdgeAtItsWidth) {
    MobileFixture f;
    f.window.show();
    settle();
    const QWidget* phone = f.window.body->window();
    const QRect inside(phone->mapToGlobal(QPoint(0, 0)), phone->size());
    for (int rows : {1, 12}) {
        SCOPED_TRACE(rows);
        auto* sheet = new MobileSheet(QStringLiteral("placed-sheet"), QStringLiteral("Sheet"), f.window.body);
        for (int i = 0; i < rows; ++i) sheet->body()->addWidget(new QLineEdit(sheet));
        openMobileSheet(f.container, f.window.body, sheet);
        settle();
        EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(sheet->geometry().left(), inside.left());
        EXPECT_EQ(sheet->width(), inside.width());
        EXPECT_EQ(sheet->geometry().bottom(), inside.bottom());
        EXPECT_LE(sheet->height(), inside.height());
        if (rows == 1) EXPECT_LT(sheet->height(), inside.height() / 2);
        sheet->close();
        settle();
    }
}
