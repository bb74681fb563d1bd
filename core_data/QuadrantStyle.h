#pragma once

#include "core_domain/Enums.h"

#include <string_view>

namespace zp {

// The fixed presentation of a priority quadrant. The texts are Chinese in every interface
// language.
struct QuadrantStyle {
    Quadrant quadrant;
    std::string_view title;
    std::string_view action;
    std::string_view hint;
    std::string_view colorHex; // "#RRGGBB"

    // The one constant of the quadrant; the same object on every call.
    static const QuadrantStyle& of(Quadrant quadrant);
};

} // namespace zp
