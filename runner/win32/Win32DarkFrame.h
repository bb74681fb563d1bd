#pragma once

#ifdef _WIN32

#include "runner/win32/Win32Target.h"

namespace zp::runner::win32 {

// Gives the window a dark frame when the user's apps use the dark theme; leaves the frame
// alone when the setting cannot be read.
void ApplySystemTheme(HWND window);

} // namespace zp::runner::win32

#endif
