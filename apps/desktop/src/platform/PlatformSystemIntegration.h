#pragma once

// The system integration of the platform the program was built for.
#ifdef _WIN32
#include "apps/desktop/src/platform/WindowsSystemIntegration.h"
namespace zp {
using PlatformSystemIntegration = WindowsSystemIntegration;
}
#else
#include "apps/desktop/src/platform/XdgSystemIntegration.h"
namespace zp {
using PlatformSystemIntegration = XdgSystemIntegration;
}
#endif
