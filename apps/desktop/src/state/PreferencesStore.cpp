/*
 * Stores each preference as text under its settings key and then invalidates the cached
 * preferences, so the next read sees the new row. The typed setters convert or correct their value
 * and pass it to write; only the priority display mode goes straight to the repository.
 */
#include "apps/desktop/src/state/PreferencesStore.h"

#include "apps/desktop/src/state/AppProviders.h"
#include "core_data/repositories/SettingsRepository.h"

#include <algorithm>

namespace zp {

std::shared_ptr<SettingsRepository> PreferencesStore::settings() { return ref_.read(settingsRepositoryProvider); }

void PreferencesStore::write(const std::string& key, const std::string& value) {
    // Row first, then reload: the other way round, a reader in between could cache the old value
    // again.
    settings()->set(key, value);
    ref_.invalidate(appPreferencesProvider);
}

void PreferencesStore::setThemeMode(ThemeMode mode) { write("theme_mode", code(mode)); }

void PreferencesStore::setLanguage(AppLanguage language) { write("locale", code(language)); }

void PreferencesStore::setLaunchOnBoot(bool flag) { write("launch_on_boot", flag ? "1" : "0"); }

void PreferencesStore::setDailyWindow(int startHour, int endHour) {
    const int start = std::clamp(startHour, 0, 23);
    // Uses the clamped start: (20, 10) is stored as 20 and 21, and (30, 5) as 23 and 24.
    const int end = AppPreferences::correctedEndHour(start, std::clamp(endHour, 1, 24));
    write("daily_start_hour", std::to_string(start));
    write("daily_end_hour", std::to_string(end));
}

void PreferencesStore::setDensity(DensityProfile profile) { write("density", code(profile)); }

void PreferencesStore::setAccent(AppAccent accent) { write("accent", code(accent)); }

void PreferencesStore::setGoalsTab(const std::string& tab) { write("goals_tab", AppPreferences::parseGoalsTab(tab)); }

void PreferencesStore::resetToDefaults() {
    setThemeMode(ThemeMode::light);
    setLanguage(AppLanguage::zh);
    setLaunchOnBoot(false);
    setDailyWindow(6, 24);
    setDensity(DensityProfile::comfortable);
    setGoalsTab("week");
    setAccent(AppAccent::ink);
    settings()->setPriorityDisplayMode(PriorityDisplayMode::quadrant);
    // The priority mode bypassed write, so its provider needs its own reset.
    ref_.invalidate(appPreferencesProvider);
    ref_.invalidate(priorityDisplayModeProvider);
}

} // namespace zp
