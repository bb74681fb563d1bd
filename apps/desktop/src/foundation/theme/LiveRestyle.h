#pragma once

#include <functional>

class QEvent;
class QWidget;

namespace zp {

// Whether the event asks a widget to take its colours, fonts or texts again.
bool isThemeOrLanguageChange(const QEvent* event);

// Runs restyle whenever the widget's theme colours or fonts, or its language, change: on a
// PaletteChange, FontChange or LanguageChange reaching it, and on every theme install above it
// that changed the tokens (the blend of a theme switch moves the tokens under an unchanged
// palette, so no PaletteChange tells of its later steps). The steps between a blend's first and
// last are skipped: widgets that paint read the tokens at paint time and blend by themselves.
// Not run at once: the widget styles itself when it is built. A restyle that sets the widget's
// own palette or font is not re-entered.
void onThemeOrLanguageChange(QWidget* widget, std::function<void()> restyle);

// Called by AppTheme::install after the theme of root changed.
void notifyThemeInstalled(QWidget* root);

} // namespace zp
