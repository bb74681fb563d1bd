#include "core_data/preferences/AppPreferences.h"
#include "core_data/repositories/SettingsRepository.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

class Settings : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock{1'750'000'000'000LL};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("data") / "zenplot.db");
    OplogWriter writer{*db};
    SettingsRepository settings{*db, writer};

    std::vector<OplogData> log() { return db->oplog().select({.orderBy = "id"}); }
};

} // namespace

TEST_F(Settings, FirstWriteOnANewFileLogsOneRow) {
    settings.set("theme_mode", "dark");
    auto rows = log();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].payload, R"({"key":"theme_mode","value":"dark"})");
    EXPECT_EQ(rows[0].lamport, 1);
    auto device = db->syncState().selectSingle({"key = ?", {std::string("device_id")}});
    ASSERT_TRUE(device);
    EXPECT_EQ(rows[0].deviceId, device->value);

    auto row = db->settings().selectSingle({"key = ?", {std::string("theme_mode")}});
    EXPECT_EQ(row->id, rows[0].entityId);
    EXPECT_EQ(row->rev, 1);
    EXPECT_EQ(row->createdAt, clock.millis());
    EXPECT_EQ(row->originDeviceId, device->value);
}

TEST_F(Settings, LaterWritesUpdateTheOneRow) {
    settings.set("theme_mode", "dark");
    auto created = clock.millis();
    clock.advanceMillis(5000);
    settings.set("theme_mode", "light");
    settings.set("theme_mode", "light");

    auto rows = db->settings().select();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rev, 3);
    EXPECT_EQ(rows[0].createdAt, created);
    EXPECT_EQ(rows[0].updatedAt, clock.millis());
    auto entries = log();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].lamport, 2);
    EXPECT_EQ(entries[2].lamport, 3);
    EXPECT_EQ(entries[2].entityId, rows[0].id);
    EXPECT_EQ(entries[2].payload, R"({"key":"theme_mode","value":"light"})");
    EXPECT_EQ(settings.get("theme_mode"), "light");
}

TEST_F(Settings, DeletedRowReadsAsMissingAndIsRevivedByTheNextWrite) {
    settings.set("accent", "green");
    db->execute("UPDATE settings SET deleted_at = 1 WHERE key = 'accent'");
    EXPECT_FALSE(settings.get("accent"));
    settings.set("accent", "blue");
    auto row = db->settings().selectSingle({"key = ?", {std::string("accent")}});
    EXPECT_FALSE(row->deletedAt);
    EXPECT_EQ(row->value, "blue");
    EXPECT_EQ(row->rev, 2);
    EXPECT_EQ(db->settings().count(), 1);
    // Another device holding the deleted row must learn that it lives again.
    EXPECT_EQ(log().back().payload, R"({"key":"accent","value":"blue","deleted_at":null})");
}

TEST_F(Settings, RefusedValueWritesNothing) {
    // A value that is not valid text for the log cannot be written, and nothing stays behind.
    EXPECT_ANY_THROW(settings.set("theme_mode", "\xff"));
    EXPECT_EQ(db->settings().count() + db->oplog().count(), 0);
    EXPECT_FALSE(db->syncState().selectSingle({"key = ?", {std::string("lamport")}}));
}

TEST_F(Settings, PreferencesReadTheirDefaultsOnANewFile) {
    EXPECT_EQ(loadAppPreferences(settings), AppPreferences::defaults());
    const auto& d = AppPreferences::defaults();
    EXPECT_EQ(d.themeMode, ThemeMode::light);
    EXPECT_EQ(d.language, AppLanguage::zh);
    EXPECT_FALSE(d.launchOnBoot);
    EXPECT_EQ(d.dailyStartHour, 6);
    EXPECT_EQ(d.dailyEndHour, 24);
    EXPECT_EQ(d.density, DensityProfile::comfortable);
    EXPECT_EQ(d.goalsTab, "week");
    EXPECT_EQ(d.accent, AppAccent::ink);
}

TEST_F(Settings, StoredTextsAreReadWithFallbacks) {
    struct Case { const char* key; const char* stored; std::function<bool(const AppPreferences&)> check; };
    const Case cases[] = {
        {"theme_mode", "dark", [](auto& p) { return p.themeMode == ThemeMode::dark; }},
        {"theme_mode", "Dark", [](auto& p) { return p.themeMode == ThemeMode::light; }},
        {"theme_mode", "system", [](auto& p) { return p.themeMode == ThemeMode::system; }},
        {"locale", "en", [](auto& p) { return p.language == AppLanguage::en; }},
        {"locale", "fr", [](auto& p) { return p.language == AppLanguage::zh; }},
        {"launch_on_boot", "true", [](auto& p) { return p.launchOnBoot; }},
        {"launch_on_boot", "TRUE", [](auto& p) { return !p.launchOnBoot; }},
        {"launch_on_boot", " 1", [](auto& p) { return !p.launchOnBoot; }},
        {"daily_start_hour", " 7 ", [](auto& p) { return p.dailyStartHour == 7; }},
        {"daily_start_hour", "seven", [](auto& p) { return p.dailyStartHour == 6; }},
        {"daily_start_hour", "-3", [](auto& p) { return p.dailyStartHour == 0; }},
        {"daily_end_hour", "30", [](auto& p) { return p.dailyEndHour == 24; }},
        {"density", "roomy", [](auto& p) { return p.density == DensityProfile::roomy; }},
        {"density", "huge", [](auto& p) { return p.density == DensityProfile::comfortable; }},
        {"goals_tab", "day", [](auto& p) { return p.goalsTab == "week"; }},
        {"goals_tab", "year", [](auto& p) { return p.goalsTab == "year"; }},
        {"accent", "blue", [](auto& p) { return p.accent == AppAccent::blue; }},
        {"accent", "red", [](auto& p) { return p.accent == AppAccent::ink; }},
    };
    for (const auto& c : cases) {
        settings.set(c.key, c.stored);
        EXPECT_TRUE(c.check(loadAppPreferences(settings))) << c.key << "=" << c.stored;
        settings.set(c.key, "");
    }
}

TEST_F(Settings, EndHourNotAfterStartBecomesStartPlusOne) {
    settings.set("daily_start_hour", "23");
    settings.set("daily_end_hour", "8");
    auto p = loadAppPreferences(settings);
    EXPECT_EQ(p.dailyStartHour, 23);
    EXPECT_EQ(p.dailyEndHour, 24);
    settings.set("daily_start_hour", "10");
    settings.set("daily_end_hour", "10");
    EXPECT_EQ(loadAppPreferences(settings).dailyEndHour, 11);
}

TEST_F(Settings, PriorityDisplayModeRoundTripsAndFallsBack) {
    EXPECT_EQ(settings.priorityDisplayMode(), PriorityDisplayMode::quadrant);
    settings.setPriorityDisplayMode(PriorityDisplayMode::abc);
    EXPECT_EQ(settings.get("priority_display_mode"), "abc");
    EXPECT_EQ(settings.priorityDisplayMode(), PriorityDisplayMode::abc);
    settings.set("priority_display_mode", "ABC");
    EXPECT_EQ(settings.priorityDisplayMode(), PriorityDisplayMode::quadrant);
}
