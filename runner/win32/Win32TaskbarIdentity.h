#pragma once

#ifdef _WIN32

#include "runner/TaskbarSteps.h"
#include "runner/win32/Win32Target.h"

#include <string>

namespace zp::runner::win32 {

// The running program's full path, or empty; long paths are found too.
std::wstring GetExecutablePath();

// DisplayName under HKCU\Software\Classes\AppUserModelId\com.zenplot.app.
HRESULT WriteAumidDisplayName(const std::wstring& name);

// Stores the relaunch command and display name in the window's property store, writes the
// registry name, commits and reads the name back. Only a missing store stops the steps.
TaskbarSteps ApplyTaskbarIdentity(HWND window, const std::wstring& name);

} // namespace zp::runner::win32

#endif
