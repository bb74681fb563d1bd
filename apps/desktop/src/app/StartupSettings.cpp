// The table layer names members emit and slots; it comes before any Qt header defines those.
#include "core_data/repositories/ZenPlotRepositories.h"

#include "apps/desktop/src/app/StartupSettings.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"

namespace zp {

namespace {

// A null database counts as a setting that was never stored. Errors from the database are not
// caught here; both callers catch them and return their default.
std::optional<std::string> readSetting(ZenPlotDatabase* database, const std::string& key) {
    if (!database) return std::nullopt;
    ZenPlotRepositories repositories(*database);
    return repositories.settings.get(key);
}

} // namespace

AppLanguage resolveStartupLanguage(ZenPlotDatabase* database) {
    try {
        // Must stay alive until the return, because the view passed on points into this string.
        const std::optional<std::string> code = readSetting(database, "locale");
        return appLanguageFromCode(code ? std::optional<std::string_view>(*code) : std::nullopt);
    } catch (...) {
        return AppLanguage::zh;
    }
}

bool resolveStartupDarkTheme(ZenPlotDatabase* database) {
    try {
        const std::optional<std::string> mode = readSetting(database, "theme_mode");
        if (!mode) return false;
        if (*mode == "dark") return true;
        // The platform is asked only when the stored mode is "system"; any other text means light.
        return *mode == "system" && systemPrefersDark();
    } catch (...) {
        return false;
    }
}

} // namespace zp
