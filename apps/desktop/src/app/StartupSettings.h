#pragma once

#include "core_data/preferences/AppPreferences.h"

namespace zp {

class ZenPlotDatabase;

// The stored "locale" as a language; Chinese on any failure (a database that cannot be opened
// included).
AppLanguage resolveStartupLanguage(ZenPlotDatabase* database);
// Whether the stored "theme_mode" asks for dark: "dark", or "system" while the platform is
// dark. False on any failure. It only chooses the tray icon.
bool resolveStartupDarkTheme(ZenPlotDatabase* database);

} // namespace zp
