/*
 * Connects the application-wide providers for the database, the dates, the preferences and the
 * values derived from them. Preferences are loaded asynchronously from the settings repository,
 * then exposed as a plain value that falls back to defaults; language and theme are computed from
 * that value. Both date providers start from one shared TodaySource and react to its dateChanged
 * signal.
 */
#include "apps/desktop/src/state/AppProviders.h"

#include "apps/desktop/src/state/DataProviders.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "core_data/repositories/SettingsRepository.h"
#include "core_domain/Errors.h"

namespace zp {

namespace {

// Dereferences without a check, so the override has to supply a non-null database.
ZenPlotDatabase& databaseOf(Ref& ref) { return *ref.watch(databaseProvider); }

} // namespace

const Provider<ZenPlotDatabase*> databaseProvider{"databaseProvider", [](Ref&) -> ZenPlotDatabase* {
    throw StateError("databaseProvider 必须在 main() 中被覆盖");
}};

const Provider<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider{
    "settingsRepositoryProvider", [](Ref& ref) {
        auto repos = ref.watch(repositoriesProvider);
        // The aliasing constructor points at the settings member but shares ownership of the whole
        // aggregate, so the repository stays valid for as long as anyone holds this pointer.
        return std::shared_ptr<SettingsRepository>(repos, &repos->settings);
    }};

const Provider<std::shared_ptr<TodaySource>> todaySourceProvider{
    "todaySourceProvider", [](Ref&) { return std::make_shared<TodaySource>(); }};

const Provider<std::string> todayProvider{"todayProvider", [](Ref& ref) {
    auto source = ref.watch(todaySourceProvider);
    ref.invalidateOn(source.get(), &TodaySource::dateChanged);
    return source->date().toStdString();
}};

const StateProvider<std::string> selectedDateProvider{"selectedDateProvider", [](Ref& ref) {
    auto source = ref.watch(todaySourceProvider);
    ProviderContainer* container = &ref.container();
    auto connection = QObject::connect(source.get(), &TodaySource::dateChanged,
                                       [container](const QString& previous, const QString& current) {
                                           // Only a selection that still equals the old day moves
                                           // on; a user looking at another date stays there.
                                           if (container->read(selectedDateProvider) == previous.toStdString())
                                               container->set(selectedDateProvider, current.toStdString());
                                       });
    // The shared source can outlive this provider's state, and the connection would then keep
    // calling the lambda with its raw container pointer.
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return source->date().toStdString();
}};

const AsyncProvider<AppPreferences> appPreferencesProvider{
    "appPreferencesProvider", AsyncProvider<AppPreferences>::Create([](Ref& ref) {
        auto settings = ref.watch(settingsRepositoryProvider);
        // Writes to the settings table that bypass the preferences store also lead to a new load.
        ref.invalidateWhenChanged(databaseOf(ref), {"settings"});
        return loadAppPreferences(*settings);
    })};

const Provider<AppPreferences> currentPreferencesProvider{"currentPreferencesProvider", [](Ref& ref) {
    auto loaded = ref.watch(appPreferencesProvider);
    // A reload keeps showing what was loaded before; a failed load shows the defaults.
    if (!loaded.hasError() && loaded.valueOrPrevious()) return *loaded.valueOrPrevious();
    return AppPreferences::defaults();
}};

const Provider<const AppLocalizations*> appLocalizationsProvider{
    "appLocalizationsProvider", [](Ref& ref) { return &l10nFor(ref.watch(currentPreferencesProvider)); }};

const Provider<AppTheme> appThemeProvider{
    "appThemeProvider", [](Ref& ref) { return AppTheme::forPreferences(ref.watch(currentPreferencesProvider)); }};

const Provider<std::shared_ptr<PreferencesStore>> preferencesStoreProvider{
    "preferencesStoreProvider", [](Ref& ref) { return std::make_shared<PreferencesStore>(ref.container()); }};

const AsyncProvider<PriorityDisplayMode> priorityDisplayModeProvider{
    "priorityDisplayModeProvider", AsyncProvider<PriorityDisplayMode>::Create([](Ref& ref) {
        auto settings = ref.watch(settingsRepositoryProvider);
        ref.invalidateWhenChanged(databaseOf(ref), {"settings"});
        return settings->priorityDisplayMode();
    })};

const Provider<std::function<void(const std::string&)>> goalsTabSaverProvider{
    "goalsTabSaverProvider", [](Ref& ref) {
        auto store = ref.read(preferencesStoreProvider);
        // The captured shared_ptr keeps the store alive for as long as any copy of the function
        // exists.
        return std::function<void(const std::string&)>([store](const std::string& tab) { store->setGoalsTab(tab); });
    }};

} // namespace zp
