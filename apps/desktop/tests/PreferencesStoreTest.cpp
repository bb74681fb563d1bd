/*
 * Follows preferences from the store's setters down to the settings table and the operation log,
 * and back up through the providers that reload them. The fixture supplies the database, clock,
 * log and container; a test writes, then reads the stored row, the logged payload and the
 * provider's value. Other tests cover an empty table, a failing read or write, and writes that
 * bypass the store. The last one covers sync's local settings, which live in the sync state table
 * and must leave the log empty.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/features/sync/SyncLocalSettings.h"
#include "apps/desktop/tests/StateFixture.h"
#include "core_data/repositories/SettingsRepository.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zp;

namespace {

// TEST_F derives a class from this one for each test, which is why the protected helpers and the
// protected fixture base are within a test's reach.
class Preferences : public ::testing::Test, protected test::StateFixture {
protected:
    // Both helpers ask the container anew on each call, so a test sees the state after its last
    // write and not a copy from before it.
    std::shared_ptr<PreferencesStore> store() { return container->read(preferencesStoreProvider); }
    AppPreferences current() { return container->read(currentPreferencesProvider); }
    // Call it only after a write: back() needs at least one entry. An entry without a payload
    // reads as an empty string.
    std::string lastPayload() { return oplog().back().payload.value_or(""); }
};

} // namespace

TEST_F(Preferences, AnEmptyTableGivesTheDefaults) {
    const auto p = current();
    EXPECT_EQ(p, AppPreferences::defaults());
    EXPECT_EQ(p.themeMode, ThemeMode::light);
    EXPECT_EQ(p.language, AppLanguage::zh);
    EXPECT_FALSE(p.launchOnBoot);
    EXPECT_EQ(p.dailyStartHour, 6);
    EXPECT_EQ(p.dailyEndHour, 24);
    EXPECT_EQ(p.density, DensityProfile::comfortable);
    EXPECT_EQ(p.goalsTab, "week");
    EXPECT_EQ(p.accent, AppAccent::ink);
    // The priority display mode has its own provider, so comparing AppPreferences with the
    // defaults does not cover it.
    EXPECT_EQ(container->read(priorityDisplayModeProvider).value(), PriorityDisplayMode::quadrant);
    // Compares addresses: the provider hands out the shared table itself, not a copy.
    EXPECT_EQ(container->read(appLocalizationsProvider), &AppLocalizations::zh());
}

TEST_F(Preferences, EachSetterWritesItsKeyThroughTheLogAndReloads) {
    struct Case {
        std::function<void(PreferencesStore&)> write;
        std::string key, stored;
        std::function<bool(const AppPreferences&)> reads;
    };
    // The cases share one store and run in order, each starting from what the last one left. "day"
    // comes after "month" so that its fallback to "week" shows as a change; an empty tab falls
    // back the same way.
    const Case cases[] = {
        {[](auto& s) { s.setThemeMode(ThemeMode::dark); }, "theme_mode", "dark",
         [](auto& p) { return p.themeMode == ThemeMode::dark; }},
        {[](auto& s) { s.setThemeMode(ThemeMode::system); }, "theme_mode", "system",
         [](auto& p) { return p.themeMode == ThemeMode::system; }},
        {[](auto& s) { s.setLanguage(AppLanguage::en); }, "locale", "en",
         [](auto& p) { return p.language == AppLanguage::en; }},
        {[](auto& s) { s.setLaunchOnBoot(true); }, "launch_on_boot", "1", [](auto& p) { return p.launchOnBoot; }},
        {[](auto& s) { s.setLaunchOnBoot(false); }, "launch_on_boot", "0", [](auto& p) { return !p.launchOnBoot; }},
        {[](auto& s) { s.setDensity(DensityProfile::roomy); }, "density", "roomy",
         [](auto& p) { return p.density == DensityProfile::roomy; }},
        {[](auto& s) { s.setAccent(AppAccent::blue); }, "accent", "blue",
         [](auto& p) { return p.accent == AppAccent::blue; }},
        {[](auto& s) { s.setGoalsTab("month"); }, "goals_tab", "month", [](auto& p) { return p.goalsTab == "month"; }},
        {[](auto& s) { s.setGoalsTab("day"); }, "goals_tab", "week", [](auto& p) { return p.goalsTab == "week"; }},
        {[](auto& s) { s.setGoalsTab(""); }, "goals_tab", "week", [](auto& p) { return p.goalsTab == "week"; }},
    };
    int reloads = 0;
    container->listen(currentPreferencesProvider, container.get(), [&] { ++reloads; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + "=" + c.stored);
        c.write(*store());
        EXPECT_EQ(settingsRows().at(c.key), c.stored);
        // The payload is compared as exact text, so the order of its fields and the lack of spaces
        // are part of the check.
        EXPECT_EQ(lastPayload(), R"({"key":")" + c.key + R"(","value":")" + c.stored + R"("})");
        EXPECT_TRUE(c.reads(current()));
    }
    // Nine of the ten cases change a value, as the last stores "week" over "week". The floor of 7
    // avoids tying the test to an exact number of notifications.
    EXPECT_GE(reloads, 7);
}

TEST_F(Preferences, DailyWindowIsNormalisedAndWrittenStartFirst) {
    struct Case {
        int start, end;
        const char *storedStart, *storedEnd;
    };
    // The window stays within 0 to 24 and lasts at least an hour, with the end giving way to the
    // start: 22..20 becomes 22..23, 9..9 becomes 9..10, and -3..30 becomes 0..24.
    const Case cases[] = {
        {22, 20, "22", "23"}, {23, 5, "23", "24"}, {-3, 30, "0", "24"},
        {9, 9, "9", "10"},    {0, 0, "0", "1"},    {7, 18, "7", "18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        const auto before = oplog().size();
        store()->setDailyWindow(c.start, c.end);
        auto log = oplog();
        // Both hours are logged even if one stays the same: the third case goes from 23..24 to
        // 0..24 and still logs the end. The assert also guards the two lookups below.
        ASSERT_EQ(log.size(), before + 2);
        EXPECT_EQ(log[before].payload, std::string(R"({"key":"daily_start_hour","value":")") + c.storedStart + "\"}");
        EXPECT_EQ(log[before + 1].payload, std::string(R"({"key":"daily_end_hour","value":")") + c.storedEnd + "\"}");
        EXPECT_EQ(current().dailyStartHour, std::stoi(c.storedStart));
        EXPECT_EQ(current().dailyEndHour, std::stoi(c.storedEnd));
    }
}

TEST_F(Preferences, ResetWritesAllNineDefaultsThroughTheLog) {
    auto s = store();
    s->setThemeMode(ThemeMode::dark);
    s->setLanguage(AppLanguage::en);
    s->setLaunchOnBoot(true);
    s->setDailyWindow(8, 20);
    s->setDensity(DensityProfile::compact);
    s->setGoalsTab("year");
    s->setAccent(AppAccent::green);
    // This mode is set through the repository and read from its own provider, yet the store's
    // reset must put it back as well.
    container->read(settingsRepositoryProvider)->setPriorityDisplayMode(PriorityDisplayMode::abc);
    int priorityChanges = 0;
    container->listen(priorityDisplayModeProvider, container.get(), [&] { ++priorityChanges; });
    // Pins the value the listener starts from, so that the reset to quadrant is a real change for
    // it to count.
    EXPECT_EQ(container->read(priorityDisplayModeProvider).value(), PriorityDisplayMode::abc);
    const auto before = oplog().size();

    s->resetToDefaults();

    const std::map<std::string, std::string> defaults{
        {"theme_mode", "light"}, {"locale", "zh"},          {"launch_on_boot", "0"},
        {"daily_start_hour", "6"}, {"daily_end_hour", "24"}, {"density", "comfortable"},
        {"goals_tab", "week"},    {"accent", "ink"},         {"priority_display_mode", "quadrant"}};
    // Whole maps are compared, so a leftover or additional row fails as surely as a wrong value.
    EXPECT_EQ(settingsRows(), defaults);
    auto log = oplog();
    ASSERT_EQ(log.size(), before + 9);
    std::map<std::string, std::string> logged;
    // Each entry leads to its row through entityId, so the order of the writes does not matter.
    // Nine entries that fill a map of nine keys mean each key was logged once.
    for (auto i = before; i < log.size(); ++i) {
        auto row = db->settings().findById(log[i].entityId);
        ASSERT_TRUE(row);
        EXPECT_EQ(log[i].payload, R"({"key":")" + row->key + R"(","value":")" + row->value + R"("})");
        logged[row->key] = row->value;
    }
    EXPECT_EQ(logged, defaults);
    EXPECT_EQ(current(), AppPreferences::defaults());
    EXPECT_EQ(container->read(priorityDisplayModeProvider).value(), PriorityDisplayMode::quadrant);
    EXPECT_GE(priorityChanges, 1);
}

TEST_F(Preferences, StoredLanguageIsThereAtTheFirstReadWithoutTheEventLoop) {
    container->read(settingsRepositoryProvider)->set("locale", "en");
    // A new container has nothing cached. Its first read must already give English, with no turn
    // of the event loop in between, or a window could start in the wrong language.
    auto fresh = makeContainer();
    EXPECT_EQ(fresh->read(appLocalizationsProvider), &AppLocalizations::en());
    EXPECT_EQ(fresh->read(appThemeProvider).brightness, Brightness::light);
}

TEST_F(Preferences, ChangesFromOutsideTheStoreAreReadAgain) {
    int reloads = 0;
    container->listen(currentPreferencesProvider, container.get(), [&] { ++reloads; });
    // As a sync would: straight into the settings table.
    OplogWriter writer(*db);
    // This repository and its writer are separate from the container's, so the reload has to come
    // from the change in the table and not from a call on the store.
    SettingsRepository(*db, writer).set("accent", "green");
    EXPECT_EQ(current().accent, AppAccent::green);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(container->read(appThemeProvider).tokens, ThemeTokens::lightFor(AppAccent::green));
}

TEST_F(Preferences, AFailingReadShowsTheDefaultsAndAFailingWriteReachesTheCaller) {
    // English differs from the default, so the fall back to the defaults further down cannot be
    // mistaken for the last good value.
    store()->setLanguage(AppLanguage::en);
    EXPECT_EQ(current().language, AppLanguage::en);
    db->execute("DROP TABLE settings");
    // Drops the cached preferences, so the next read has to go to the table that is now gone.
    container->invalidate(appPreferencesProvider);
    EXPECT_TRUE(container->read(appPreferencesProvider).hasError());
    EXPECT_EQ(current(), AppPreferences::defaults());
    EXPECT_ANY_THROW(store()->setAccent(AppAccent::blue));
}

TEST_F(Preferences, SyncDisplayNameAndCredential) {
    SyncLocalSettings local(*db);
    EXPECT_EQ(local.readDisplayName(), std::nullopt);
    local.writeDisplayName("dev-a", "Study laptop");
    EXPECT_EQ(local.readDisplayName(), "Study laptop");
    auto row = db->syncState().findById(std::string("sync_device_name"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, "sync_device_name");
    EXPECT_EQ(row->originDeviceId, "dev-a");
    // Times come from the fixture's clock, which is why they can be compared exactly.
    EXPECT_EQ(row->createdAt, clock.millis());
    EXPECT_EQ(row->updatedAt, clock.millis());
    // An empty name reads back as none, but its row stays: the key is still among those left at
    // the end.
    local.writeDisplayName("dev-a", "");
    EXPECT_EQ(local.readDisplayName(), std::nullopt);
    EXPECT_TRUE(oplog().empty());

    for (const char* key : {"sync_pair_salt", "sync_pair_key", "device_id"})
        db->syncState().insert(SyncStateCompanion::insert({.id = std::string(key), .key = std::string(key),
                                                           .value = std::string("x"), .createdAt = 1, .updatedAt = 1,
                                                           .originDeviceId = std::string("dev-a")}));
    // Only the pairing salt and key go. The device id and the display name's row must outlive the
    // credential.
    local.clearCredential();
    std::set<std::string> left;
    for (const auto& r : db->syncState().select()) left.insert(r.key);
    EXPECT_EQ(left, (std::set<std::string>{"device_id", "sync_device_name"}));
}
