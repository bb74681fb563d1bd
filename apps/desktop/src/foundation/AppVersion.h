#pragma once

#include "ZenPlotVersion.h"

namespace zp {

// The running program's version, compared with offered releases; set by the build from the
// project's version.
inline constexpr const char* kAppVersion = ZENPLOT_VERSION;

} // namespace zp
