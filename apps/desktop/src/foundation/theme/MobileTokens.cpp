#include "apps/desktop/src/foundation/theme/MobileTokens.h"

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

namespace zp {

MobileTokens MobileTokens::of(const ThemeTokens& theme) {
    const bool dark = theme.paper.lightnessF() < 0.5;
    MobileTokens m{.nowLine = QColor::fromRgb(0xE5484D),
                   .primaryContainer = dark ? QColor::fromRgb(0x4A3320) : QColor::fromRgb(0xEED9C2),
                   .onPrimaryContainer = dark ? QColor::fromRgb(0xF3DDC5) : QColor::fromRgb(0x3D2510)};
    // The card and the sunken fill are a step apart only; the edge is what shows the field.
    m.fieldFill = theme.sunken;
    m.fieldFrame = theme.lineStrong;
    m.fieldFocusFrame = theme.accentLine;
    return m;
}

} // namespace zp
