/*
 * Reads the user's light or dark choice for apps from the Windows registry.
 */
#ifdef _WIN32

#include "apps/desktop/src/foundation/theme/SystemThemeWin32.h"

#include <windows.h>

namespace zp {

std::optional<bool> AppsUseLightTheme() {
    DWORD light = 1;
    DWORD size = sizeof light;
    // The type filter makes a value that is not a DWORD fail too, giving nullopt.
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return light != 0;
}

} // namespace zp

#endif
