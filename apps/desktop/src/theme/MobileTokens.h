#pragma once

#include <QColor>

namespace zp {

struct ThemeTokens;

// The phone layout's own colours, beside the theme's tokens: the now line is one red in every
// theme, and a done tile sits on the accent's tint so it stands apart from a pending one.
struct MobileTokens {
    QColor nowLine;
    QColor primaryContainer;
    QColor onPrimaryContainer;

    // The set for the theme the tokens belong to (dark when its paper is dark).
    static const MobileTokens& of(const ThemeTokens& theme);
};

} // namespace zp
