/*
 * Maps a density profile to one of three constant metric sets, which are built once and handed out
 * by reference.
 */
#include "apps/desktop/src/foundation/theme/DensityMetrics.h"

namespace zp {

const DensityMetrics& metricsOf(DensityProfile profile) {
    // Values go by position in DensityMetrics, all doubles, so reordering its fields would
    // silently shift them.
    static const DensityMetrics compact{14, 1.5, 12, 17, 11, 9, 68, 2, 3, 14, 13, 9, 28};
    static const DensityMetrics comfortable{15, 1.66, 12.5, 19, 14, 12, 76, 3, 3, 15, 15, 10, 32};
    static const DensityMetrics roomy{16.5, 1.84, 13.5, 21, 18, 16, 84, 4, 4, 16, 17, 11, 36};
    switch (profile) {
    case DensityProfile::compact: return compact;
    case DensityProfile::roomy: return roomy;
    case DensityProfile::comfortable: break;
    }
    return comfortable;
}

} // namespace zp
