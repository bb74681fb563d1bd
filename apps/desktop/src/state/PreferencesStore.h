#pragma once

#include "core_data/preferences/AppPreferences.h"

#include <memory>
#include <string>

namespace zp {

class ProviderContainer;
class SettingsRepository;

// The settings page's way to change preferences. Each setter writes its settings row (through
// the operation log, so the change travels to paired devices) and then reloads the preferences.
// A failed write reaches the caller and reloads nothing.
class PreferencesStore {
public:
    explicit PreferencesStore(ProviderContainer& ref) : ref_(ref) {}

    void write(const std::string& key, const std::string& value);

    void setThemeMode(ThemeMode mode);
    void setLanguage(AppLanguage language);
    // Stores the preference only; the start-at-login entry itself belongs to the system integration.
    void setLaunchOnBoot(bool flag);
    // Start clamped to 0..23; the end must lie after it (else start + 1, at most 24).
    void setDailyWindow(int startHour, int endHour);
    void setDensity(DensityProfile profile);
    void setAccent(AppAccent accent);
    // Anything but "week", "month" or "year" is stored as "week".
    void setGoalsTab(const std::string& tab);
    // Writes all nine keys with their defaults; an existing start-at-login entry stays.
    void resetToDefaults();

private:
    std::shared_ptr<SettingsRepository> settings();

    ProviderContainer& ref_;
};

} // namespace zp
