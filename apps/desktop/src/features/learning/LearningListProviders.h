#pragma once

#include "apps/desktop/src/state/LearningProviders.h"

#include <vector>

namespace zp {

// The favourite and the downloaded materials, for the learning rail. Writers invalidate them;
// they also re-read when the material table changes, so a handout the loader fetched is
// listed at once.
extern const AsyncProvider<std::vector<LearningMaterialData>> learningFavoritesProvider;
extern const AsyncProvider<std::vector<LearningMaterialData>> learningDownloadedProvider;

} // namespace zp
