#pragma once

#ifdef _WIN32

#include "runner/win32/Win32Target.h"

#include <string>
#include <vector>

namespace zp::runner::win32 {

// Started from a console, output goes there; under a debugger without one, a new console.
void AttachOrCreateConsole();

// COM for the shell calls, apartment-threaded; the result does not matter.
void InitializeCom();
void UninitializeCom();

// Sets "com.zenplot.app" as the process's application user model identifier.
HRESULT SetProcessAppUserModelId();

// The arguments after the program's path as UTF-8, split the way the shell does; one that
// is not valid UTF-16 becomes an empty string in its place.
std::vector<std::string> GetCommandLineArguments();

} // namespace zp::runner::win32

#endif
