#pragma once

#include "apps/desktop/src/foundation/theme/DensityMetrics.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QFont>
#include <QPalette>
#include <QStringList>

class QWidget;

namespace zp {

enum class Brightness { light, dark };

struct TextStyle {
    QFont font;
    QColor color;
    double size = 0;       // logical pixels
    double lineHeight = 0; // factor of the size
};

struct AppTextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// One finished theme: the tokens of a brightness and accent, the text styles of a density,
// the palette native widgets draw with, and the overlay colours of interactive states.
struct AppTheme {
    Brightness brightness = Brightness::light;
    DensityProfile density = DensityProfile::comfortable;
    AppAccent accent = AppAccent::ink;
    ThemeTokens tokens;
    QPalette palette;
    AppTextTheme text;
    QColor focusColor, hoverColor, highlightColor, splashColor;

    static AppTheme buildLight(DensityProfile profile, AppAccent accent);
    static AppTheme buildDark(DensityProfile profile, AppAccent accent);
    // The theme the preferences ask for; "system" follows the platform's colour scheme.
    static AppTheme forPreferences(const AppPreferences& preferences);
    static AppTheme forPreferences(const AppPreferences& preferences, const QPalette& platformPalette);

    // Gives the root its palette and font and makes the theme findable from its descendants.
    static void install(QWidget* root, const AppTheme& theme);
    // The theme installed on the widget or its nearest ancestor; none without one.
    static const AppTheme* of(const QWidget* context);

    // Built from the same inputs means the same theme.
    bool operator==(const AppTheme& other) const {
        return brightness == other.brightness && density == other.density && accent == other.accent &&
               tokens == other.tokens;
    }
};

// Font families with their fallbacks, in order.
QStringList sansFamilies();
QStringList serifFamilies();
QStringList monoFamilies();
// A font of the family list at a size in logical pixels.
QFont fontOf(const QStringList& families, double pixelSize, QFont::Weight weight = QFont::Normal);
// The monospaced face for times, counts, key names and codes, with tabular figures.
QFont monoFont(double pixelSize);

// The profile whose body size is the theme's large body size; comfortable when none is.
DensityProfile densityOf(const AppTheme& theme);
// The theme's small label size, or the comfortable one without a theme.
double labelSizeOf(const AppTheme* theme);

// Whether the platform's colour scheme is dark: on Windows the user's app theme setting, else
// (or when that cannot be read) a dark window colour in the platform's palette.
bool systemPrefersDark();
bool systemPrefersDark(const QPalette& platformPalette);

} // namespace zp
