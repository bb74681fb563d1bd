#pragma once

#include "apps/desktop/src/platform/ReleaseChecker.h"
#include "apps/desktop/src/platform/SystemIntegration.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <memory>

namespace zp {

// Start at login, the desktop shortcut and opening addresses, for this platform.
extern const Provider<std::shared_ptr<SystemIntegration>> systemIntegrationProvider;
// The about page's check for a newer release of the running version.
extern const Provider<std::shared_ptr<ReleaseChecker>> releaseCheckerProvider;

} // namespace zp
