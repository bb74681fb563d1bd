#pragma once

#include "core_data/preferences/AppPreferences.h"

namespace zp {

// What each density profile carries, in logical pixels (line heights are factors).
struct DensityMetrics {
    double bodySize;
    double bodyLineHeight;
    double labelSize;
    double titleSize;
    double padX;
    double padY;
    double calendarRowHeight;
    double cellPadX;
    double cellPadY;
    double dayNumberSize;
    double cellLineHeight;
    double cellLineSize;
    double headerButtonSize;
};

const DensityMetrics& metricsOf(DensityProfile profile);

} // namespace zp
