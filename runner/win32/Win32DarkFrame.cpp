/*
 * Reads the user's app theme from the registry and hands the window manager the matching dark mode
 * flag for one window; a light theme writes FALSE, so an earlier dark frame is cleared.
 */
#ifdef _WIN32

#include "runner/win32/Win32DarkFrame.h"

#include <dwmapi.h>

namespace zp::runner::win32 {

void ApplySystemTheme(HWND window) {
    DWORD light = 0;
    DWORD size = sizeof light;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    const DWORD kImmersiveDarkMode = 20;
    ::DwmSetWindowAttribute(window, kImmersiveDarkMode, &dark, sizeof dark);
}

} // namespace zp::runner::win32

#endif
