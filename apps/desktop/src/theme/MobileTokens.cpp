#include "apps/desktop/src/theme/MobileTokens.h"

#include "apps/desktop/src/theme/ThemeTokens.h"

namespace zp {

const MobileTokens& MobileTokens::of(const ThemeTokens& theme) {
    static const MobileTokens light{QColor::fromRgb(0xE5484D), QColor::fromRgb(0xEED9C2), QColor::fromRgb(0x3D2510)};
    static const MobileTokens dark{QColor::fromRgb(0xE5484D), QColor::fromRgb(0x4A3320), QColor::fromRgb(0xF3DDC5)};
    return theme.paper.lightnessF() < 0.5 ? dark : light;
}

} // namespace zp
