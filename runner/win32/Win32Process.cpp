/*
 * Start-up helpers of the Windows process: console output, COM, the application identity and the
 * command line. They keep no state of their own; what they change belongs to the process or, for
 * COM, to the calling thread.
 */
#ifdef _WIN32

#include "runner/win32/Win32Process.h"

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

namespace zp::runner::win32 {

void AttachOrCreateConsole() {
    // A parent's console wins; without one, a new console opens only under a debugger, so a plain
    // start from the desktop shows no extra window.
    if (::AttachConsole(ATTACH_PARENT_PROCESS) || !::IsDebuggerPresent()) return;
    if (!::AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

void InitializeCom() { (void)::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void UninitializeCom() { ::CoUninitialize(); }

HRESULT SetProcessAppUserModelId() { return ::SetCurrentProcessExplicitAppUserModelID(L"com.zenplot.app"); }

std::vector<std::string> GetCommandLineArguments() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv) return {};
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        // The explicit length keeps the terminating zero out of the converted size. An empty
        // argument has zero units, the conversion answers 0, and it too is kept as an empty
        // string.
        const int units = static_cast<int>(std::min<size_t>(std::wcslen(argv[i]), 32767));
        std::string utf8;
        const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argv[i], units, nullptr, 0, nullptr, nullptr);
        if (size > 0) {
            utf8.resize(static_cast<size_t>(size));
            ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argv[i], units, utf8.data(), size, nullptr, nullptr);
        }
        out.push_back(std::move(utf8));
    }
    ::LocalFree(argv);
    return out;
}

} // namespace zp::runner::win32

#endif
