/*
 * Pins the look of the app to fixed numbers: colour tokens per accent and brightness, density
 * metrics, and the text styles and palette built from them. Token sets are turned into maps by
 * name through the token list macro and compared with one table, so list and table have to agree
 * in both directions. The remaining tests follow a theme on its way to the widgets: blending two
 * sets, finding the installed one from a child widget, and choosing one from the preferences or
 * the platform palette.
 */
#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace zp;

namespace {

// Columns: light ink, light green, light blue, dark ink, dark green, dark blue.
const std::vector<std::pair<std::string, std::array<QRgb, 6>>> expectedTokens{
    {"paper", {0xF6F4EF, 0xF5F8F1, 0xF2F6FA, 0x1A1714, 0x171B13, 0x14171B}},
    {"card", {0xFBFAF6, 0xFAFCF7, 0xF8FAFD, 0x221E1A, 0x1F2419, 0x1B1F25}},
    {"sunken", {0xF0EDE5, 0xEAEFE4, 0xE8EEF5, 0x141210, 0x12150F, 0x0F1215}},
    {"keycap", {0xF1EFE8, 0xEDF1E7, 0xEDF2F7, 0x1C1915, 0x181C14, 0x161A1E}},
    {"selectedFill", {0xEFE9DE, 0xE6EDDF, 0xE3EAF3, 0x2B2620, 0x262E1F, 0x232A33}},
    {"alertFill", {0xF3E8DC, 0xF3E8DC, 0xF3E8DC, 0x33241A, 0x33241A, 0x33241A}},
    {"ink", {0x322B23, 0x232B1C, 0x1E2A38, 0xECE5DA, 0xECE5DA, 0xECE5DA}},
    {"ink2", {0x4A4036, 0x3B4532, 0x374759, 0xDCD4C7, 0xDCD4C7, 0xDCD4C7}},
    {"meta", {0x5F584B, 0x4F5A46, 0x4A5768, 0xBFB6A7, 0xBFB6A7, 0xBFB6A7}},
    {"faint", {0x6E6759, 0x6B7563, 0x67737F, 0xA79E8F, 0xA79E8F, 0xA79E8F}},
    {"line", {0xDCD5C6, 0xD8DFCE, 0xD5DEE8, 0x3A342C, 0x333A2B, 0x2F353C}},
    {"lineSoft", {0xEAE4D9, 0xE7ECDF, 0xE5EBF2, 0x2A251F, 0x262C20, 0x232830}},
    {"lineStrong", {0x8A8170, 0x8A927F, 0x8792A0, 0x827869, 0x7C8870, 0x75808C}},
    {"accentLine", {0x8C5A2B, 0x8C5A2B, 0x8C5A2B, 0xC08A4E, 0xC08A4E, 0xC08A4E}},
    {"accentInk", {0x7A4E24, 0x7A4E24, 0x7A4E24, 0xD6A366, 0xD6A366, 0xD6A366}},
    {"slotPlanTint", {0xF2EEE6, 0xF0F3EA, 0xEEF2F7, 0x241F19, 0x1F2418, 0x1B2026}},
    {"slotDoneTint", {0xEBEBE5, 0xE8EAE2, 0xE6E9EE, 0x383734, 0x363A32, 0x33373C}},
    {"slotBackfillTint", {0xF3EEE4, 0xF1F4E9, 0xEFF3F8, 0x2A2318, 0x232A1B, 0x1E242B}},
    {"slotHabitTint", {0xEDE8DE, 0xE9EEE3, 0xE7EDF4, 0x322A20, 0x2A3121, 0x262C34}},
    {"slotHabitCheckinTint", {0xE6EDE4, 0xE2EEDF, 0xE0EDE3, 0x263026, 0x213022, 0x1E2A26}},
    {"slotRecurringTint", {0xE5EBF1, 0xE1E9F1, 0xE2EAF3, 0x222A33, 0x1E2830, 0x1B2733}},
    {"slotLearningTint", {0xEBE6EF, 0xE8E3EE, 0xE9E4EF, 0x2B2533, 0x292233, 0x262233}},
    {"slotPlanInk", {0x322B23, 0x232B1C, 0x1E2A38, 0xECE5DA, 0xECE5DA, 0xECE5DA}},
    {"slotDoneInk", {0x5F584B, 0x4F5A46, 0x4A5768, 0xBFB6A7, 0xBFB6A7, 0xBFB6A7}},
    {"slotBackfillInk", {0x322B23, 0x232B1C, 0x1E2A38, 0xECE5DA, 0xECE5DA, 0xECE5DA}},
    {"slotHabitInk", {0x322B23, 0x232B1C, 0x1E2A38, 0xECE5DA, 0xECE5DA, 0xECE5DA}},
    {"segmentTint1", {0xFBFAF6, 0xFAFCF7, 0xF8FAFD, 0x221E1A, 0x1F2419, 0x1B1F25}},
    {"segmentTint2", {0xF6F4EF, 0xF5F8F1, 0xF2F6FA, 0x1A1714, 0x171B13, 0x14171B}},
    {"segmentTint3", {0xFBFAF6, 0xFAFCF7, 0xF8FAFD, 0x221E1A, 0x1F2419, 0x1B1F25}},
    {"shadow", {0x322B23, 0x232B1C, 0x1E2A38, 0x0D0A07, 0x0A0C07, 0x07090B}},
    {"wash1", {0xF1EEE8, 0xEFF2E9, 0xECF1F6, 0x221E1A, 0x1E2318, 0x1A1E24}},
    {"wash2", {0xEAE6DD, 0xE7EBE0, 0xE4EAF1, 0x292420, 0x252B1E, 0x21262D}},
    {"wash3", {0xE1DCD1, 0xDDE3D6, 0xDAE1EA, 0x312B25, 0x2C3325, 0x282E36}},
    {"wash4", {0xD6D0C3, 0xD2D9C9, 0xCFD7E2, 0x3A332B, 0x343B2C, 0x30373F}},
};

// The names come from the macro list itself, so a token added there appears here without an edit
// and then needs its own row in expectedTokens.
std::map<std::string, QColor> byName(const ThemeTokens& t) {
    std::map<std::string, QColor> out;
// #name makes the map key from the same word that picks the member.
#define ZP_TOKEN_ENTRY(name) out[#name] = t.name;
    ZP_THEME_TOKENS(ZP_TOKEN_ENTRY)
#undef ZP_TOKEN_ENTRY
    return out;
}

// The alpha is part of the text, so a translucent colour can't pass for an opaque one: 0xF6F4EF
// from the table reads "#fff6f4ef".
std::string hex(const QColor& c) { return c.name(QColor::HexArgb).toStdString(); }

} // namespace

TEST(ThemeTokens, EveryAccentAndBrightnessHasTheTabledOpaqueColours) {
    // The order of the sets has to match the table's columns and the labels below, because one
    // index serves all three.
    const std::array<ThemeTokens, 6> sets{
        ThemeTokens::lightFor(AppAccent::ink), ThemeTokens::lightFor(AppAccent::green),
        ThemeTokens::lightFor(AppAccent::blue), ThemeTokens::darkFor(AppAccent::ink),
        ThemeTokens::darkFor(AppAccent::green), ThemeTokens::darkFor(AppAccent::blue)};
    const char* columns[] = {"light ink", "light green", "light blue", "dark ink", "dark green", "dark blue"};
    for (int col = 0; col < 6; ++col) {
        auto actual = byName(sets[col]);
        // Equal sizes plus a lookup of each tabled name mean that neither side has a token the
        // other lacks. A renamed token keeps the size but makes at() throw.
        ASSERT_EQ(actual.size(), expectedTokens.size());
        for (const auto& [name, values] : expectedTokens)
            EXPECT_EQ(hex(actual.at(name)), hex(QColor::fromRgb(values[col]))) << columns[col] << " " << name;
    }
}

TEST(ThemeTokens, DarkAccentsKeepTheTextColours) {
    for (auto accent : {AppAccent::green, AppAccent::blue}) {
        auto base = ThemeTokens::darkFor(AppAccent::ink);
        auto other = ThemeTokens::darkFor(accent);
        // The accent changes the surfaces in the dark themes, while the four text colours stay
        // those of dark ink.
        EXPECT_NE(other.paper, base.paper);
        EXPECT_NE(other.card, base.card);
        EXPECT_EQ(other.ink, QColor::fromRgb(0xECE5DA));
        EXPECT_EQ(other.ink2, QColor::fromRgb(0xDCD4C7));
        EXPECT_EQ(other.meta, QColor::fromRgb(0xBFB6A7));
        EXPECT_EQ(other.faint, QColor::fromRgb(0xA79E8F));
    }
}

TEST(ThemeTokens, LerpEndsAtBothSetsAndPassesAlphaThrough) {
    auto a = ThemeTokens::lightFor(AppAccent::ink);
    auto b = ThemeTokens::darkFor(AppAccent::blue);
    // The ends must be exact, with no rounding left over, because whole sets are compared.
    EXPECT_EQ(a.lerp(&b, 0), a);
    EXPECT_EQ(a.lerp(&b, 1), b);
    // Without a target set the blend returns its starting set, whatever the position.
    EXPECT_EQ(a.lerp(nullptr, 0.5), a);

    // copyWith replaces only the tokens named in the braces, so the two sets differ in the shadow
    // alone.
    auto clear = a.copyWith({.shadow = QColor(0, 0, 0, 0)});
    EXPECT_EQ(clear.paper, a.paper);
    auto half = a.lerp(&clear, 0.5);
    // Halfway between 255 and 0 is 127.5, which has to round up to 128.
    EXPECT_EQ(half.shadow.alpha(), 128);
    // A colour that is the same on both sides must come through the blend unchanged.
    EXPECT_EQ(half.paper, a.paper);
}

TEST(ThemeTokens, OfFindsTheInstalledThemeAndFallsBackToLightInk) {
    QWidget root;
    auto* child = new QWidget(&root);
    // This dialog has no parent, so a theme installed on root must not reach it.
    QDialog bare;
    // Nothing is installed yet, so the lookup finds no theme on the way up and falls back.
    EXPECT_EQ(ThemeTokens::of(child), ThemeTokens::lightFor(AppAccent::ink));

    // Installed on the parent but looked up from the child, so the search has to climb the widget
    // tree.
    AppTheme::install(&root, AppTheme::buildDark(DensityProfile::roomy, AppAccent::green));
    EXPECT_EQ(ThemeTokens::of(child), ThemeTokens::darkFor(AppAccent::green));
    EXPECT_EQ(ThemeTokens::of(&bare), ThemeTokens::lightFor(AppAccent::ink));

    // A second install on the same widget replaces the first.
    AppTheme::install(&root, AppTheme::buildLight(DensityProfile::compact, AppAccent::blue));
    EXPECT_EQ(ThemeTokens::of(child), ThemeTokens::lightFor(AppAccent::blue));
    // 0xF2F6FA is the light blue paper colour. The child shows it although the theme was installed
    // on its parent.
    EXPECT_EQ(child->palette().color(QPalette::Window), QColor::fromRgb(0xF2F6FA));
}

TEST(Density, ProfilesCarryTheirMetrics) {
    struct Case {
        DensityProfile profile;
        DensityMetrics m;
    };
    // The braces fill DensityMetrics by position, so reordering its fields would silently shift
    // these numbers.
    const Case cases[] = {
        {DensityProfile::compact, {14, 1.5, 12, 17, 11, 9, 68, 2, 3, 14, 13, 9, 28}},
        {DensityProfile::comfortable, {15, 1.66, 12.5, 19, 14, 12, 76, 3, 3, 15, 15, 10, 32}},
        {DensityProfile::roomy, {16.5, 1.84, 13.5, 21, 18, 16, 84, 4, 4, 16, 17, 11, 36}},
    };
    for (const auto& c : cases) {
        const auto& m = metricsOf(c.profile);
        SCOPED_TRACE(code(c.profile));
        // Both arrays list the fields in the same order, and the index in a failure message counts
        // along it: metric 2 is labelSize.
        const double actual[] = {m.bodySize, m.bodyLineHeight, m.labelSize, m.titleSize, m.padX,
                                 m.padY, m.calendarRowHeight, m.cellPadX, m.cellPadY, m.dayNumberSize,
                                 m.cellLineHeight, m.cellLineSize, m.headerButtonSize};
        const double expected[] = {c.m.bodySize, c.m.bodyLineHeight, c.m.labelSize, c.m.titleSize, c.m.padX,
                                   c.m.padY, c.m.calendarRowHeight, c.m.cellPadX, c.m.cellPadY, c.m.dayNumberSize,
                                   c.m.cellLineHeight, c.m.cellLineSize, c.m.headerButtonSize};
        // The bound is the length of both arrays and has to grow with them when a metric is added.
        for (int i = 0; i < 13; ++i) EXPECT_DOUBLE_EQ(actual[i], expected[i]) << "metric " << i;

        auto theme = AppTheme::buildLight(c.profile, AppAccent::ink);
        EXPECT_DOUBLE_EQ(theme.text.bodyLarge.size, m.bodySize);
        EXPECT_DOUBLE_EQ(theme.text.bodyMedium.lineHeight, m.bodyLineHeight);
        EXPECT_DOUBLE_EQ(theme.text.labelSmall.size, m.labelSize);
        EXPECT_DOUBLE_EQ(theme.text.titleLarge.size, m.titleSize);
        // Small titles share the label size and not the size of the large titles.
        EXPECT_DOUBLE_EQ(theme.text.titleSmall.size, m.labelSize);
        // The font gets three quarters of the metric as its point size: 15 becomes 11.25 points.
        EXPECT_DOUBLE_EQ(theme.text.bodyLarge.font.pointSizeF(), m.bodySize * 0.75);
        // The profile must be recoverable from a finished theme, so the three profiles need body
        // sizes that differ.
        EXPECT_EQ(densityOf(theme), c.profile);
    }
}

TEST(Density, ThemeWithAnotherBodySizeReadsAsComfortable) {
    auto theme = AppTheme::buildDark(DensityProfile::roomy, AppAccent::ink);
    // 18 is none of the known body sizes 14, 15 and 16.5, so no profile matches.
    theme.text.bodyLarge.size = 18;
    EXPECT_EQ(densityOf(theme), DensityProfile::comfortable);
    // Without a theme the label size is the comfortable one.
    EXPECT_DOUBLE_EQ(labelSizeOf(nullptr), 12.5);
    // The label size still is the roomy 13.5 although the density now reads as comfortable, so it
    // is taken from the theme's own text and not by way of the profile.
    EXPECT_DOUBLE_EQ(labelSizeOf(&theme), 13.5);
}

TEST(AppThemeBuild, TextStylesAndPaletteComeFromTheTokens) {
    auto theme = AppTheme::buildDark(DensityProfile::comfortable, AppAccent::blue);
    const auto& t = theme.tokens;
    EXPECT_EQ(theme.text.bodySmall.color, t.ink);
    EXPECT_EQ(theme.text.labelMedium.color, t.meta);
    EXPECT_EQ(theme.text.labelSmall.color, t.faint);
    EXPECT_EQ(theme.text.titleLarge.font.families(), serifFamilies());
    EXPECT_EQ(theme.text.displayLarge.font.families(), serifFamilies());
    EXPECT_EQ(theme.text.titleMedium.font.families(), sansFamilies());
    EXPECT_EQ(theme.text.bodyMedium.font.families(), sansFamilies());

    const auto& p = theme.palette;
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), t.paper);
    // The groups vary from line to line on purpose: a palette filled only for active windows would
    // fail here.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Base), t.card);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), t.ink);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Mid), t.line);
    // Disabled text takes the faint colour, unlike the active text above.
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), t.faint);
    EXPECT_EQ(p.color(QPalette::Active, QPalette::PlaceholderText), t.faint);

    // rgb() leaves the alpha out, so this compares the ink colour alone and the next line checks
    // its strength.
    EXPECT_EQ(theme.hoverColor.rgb(), t.ink.rgb());
    // The tolerance covers alpha rounded to 8 bits: 0.08 * 255 is 20.4, and 20 / 255 is about
    // 0.078.
    EXPECT_NEAR(theme.hoverColor.alphaF(), 0.08, 0.005);
    EXPECT_NEAR(theme.focusColor.alphaF(), 0.12, 0.005);
}

TEST(AppThemeBuild, PreferencesPickBrightnessDensityAndAccent) {
    AppPreferences p;
    p.themeMode = ThemeMode::dark;
    p.density = DensityProfile::compact;
    p.accent = AppAccent::green;
    auto theme = AppTheme::forPreferences(p);
    // Compares the whole theme, so a preference that is ignored shows up whichever part it
    // affects.
    EXPECT_EQ(theme, AppTheme::buildDark(DensityProfile::compact, AppAccent::green));
    p.themeMode = ThemeMode::light;
    EXPECT_EQ(AppTheme::forPreferences(p).brightness, Brightness::light);
}

TEST(AppThemeBuild, SystemModeFollowsThePlatformPalette) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2B));
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    AppPreferences p;
    p.themeMode = ThemeMode::system;
    // The palette passed in decides only in system mode. Further down, an explicit light mode wins
    // over the same dark palette.
    EXPECT_EQ(AppTheme::forPreferences(p, dark).brightness, Brightness::dark);
    EXPECT_EQ(AppTheme::forPreferences(p, light).brightness, Brightness::light);
    p.themeMode = ThemeMode::light;
    EXPECT_EQ(AppTheme::forPreferences(p, dark).brightness, Brightness::light);

    // The platform theme hands its palette to the application.
    const QPalette before = QGuiApplication::palette();
    // With no palette argument the application's own palette is consulted, so it has to be swapped
    // for this part.
    QGuiApplication::setPalette(dark);
    p.themeMode = ThemeMode::system;
    EXPECT_TRUE(systemPrefersDark());
    EXPECT_EQ(AppTheme::forPreferences(p).brightness, Brightness::dark);
    // The palette is shared by the whole process. Left dark, it would change the outcome of later
    // tests.
    QGuiApplication::setPalette(before);
    // Holds only where the palette the test application started with is light.
    EXPECT_FALSE(systemPrefersDark());
}

// Needs the fonts that the dependency script installs.
TEST(Fonts, NamedFamiliesResolveToTheInstalledFaces) {
    EXPECT_EQ(sansFamilies().front(), "Inter");
    // QFontInfo reports the face that was really matched, so a silent substitute for a missing
    // font is caught.
    EXPECT_EQ(QFontInfo(fontOf(sansFamilies(), 15)).family(), "Inter");
    EXPECT_EQ(QFontInfo(monoFont(12)).family(), "JetBrains Mono");
    // Only the start is compared because the installed family names carry a region suffix, as in
    // "Noto Serif CJK SC".
    EXPECT_TRUE(QFontInfo(fontOf(serifFamilies(), 19)).family().startsWith("Noto Serif CJK"));
}

TEST(ThemeEnums, TextFormsNameTheType) {
    // toString puts the type in front, while code gives the bare name: "DensityProfile.compact"
    // against "compact".
    EXPECT_EQ(toString(AppAccent::blue), "AppAccent.blue");
    EXPECT_EQ(toString(DensityProfile::roomy), "DensityProfile.roomy");
    EXPECT_EQ(std::string(code(DensityProfile::compact)), "compact");
}
