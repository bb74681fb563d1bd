#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/state/TodaySource.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "core_data/preferences/AppPreferences.h"
#include "core_domain/Enums.h"

#include <functional>
#include <memory>
#include <string>

namespace zp {

class AppLocalizations;
class PreferencesStore;
class SettingsRepository;
class ZenPlotDatabase;

// The open database. Start-up overrides it; reading it without the override fails.
extern const Provider<ZenPlotDatabase*> databaseProvider;
// The settings repository of the container's repository aggregate.
extern const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider;

// The source of "today"; tests override it with one on a fake timer.
extern const Provider<std::shared_ptr<TodaySource>> todaySourceProvider;
// Today's local date, "YYYY-MM-DD"; moves on at local midnight.
extern const Provider<std::string> todayProvider;
// The date the Today page shows; starts at today and moves on with it at midnight while it
// is on today.
extern const StateProvider<std::string> selectedDateProvider;

// The stored preferences; read again after each preference write and each change of the
// settings table (a sync included).
extern const AsyncProvider<AppPreferences> appPreferencesProvider;
// The loaded preferences; the defaults while nothing is loaded or the load failed. Built
// synchronously on first read, so start-up can have them before the first window shows.
extern const Provider<AppPreferences> currentPreferencesProvider;
// The string table of the current language.
extern const Provider<const AppLocalizations*> appLocalizationsProvider;
// The theme the current preferences ask for.
extern const Provider<AppTheme> appThemeProvider;
extern const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider;
// Quadrant when the key is missing or unknown.
extern const AsyncProvider<PriorityDisplayMode> priorityDisplayModeProvider;
// Stores the goals page's tab.
extern const Provider<std::function<void(const std::string&)>> goalsTabSaverProvider;

} // namespace zp
