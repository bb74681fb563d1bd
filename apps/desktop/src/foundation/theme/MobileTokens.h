#pragma once

#include <QColor>

namespace zp {

struct ThemeTokens;

// The phone layout's own colours, beside the theme's tokens: the now line is one red in every
// theme, a done tile sits on the accent's tint so it stands apart from a pending one, and a text
// field has a frame that stands out from the card it sits on.
struct MobileTokens {
    QColor nowLine;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    // A text field: a sunken fill inside a frame strong enough to see on the card (3:1), and the
    // frame of the field being typed in.
    QColor fieldFill;
    QColor fieldFrame;
    QColor fieldFocusFrame;

    // The set for the theme the tokens belong to (dark when its paper is dark).
    static MobileTokens of(const ThemeTokens& theme);
};

} // namespace zp
