// The readers of the stored settings values: each parser on its own, then the whole
// preferences read through the settings repository over a scratch database.
// Input: one stored value per line, for the keys below in their order; a missing line is a
// missing row.
#include "tests/fuzz/FuzzSupport.h"

#include "core_data/preferences/AppPreferences.h"
#include "core_data/repositories/SettingsRepository.h"
#include "core_db/ZenPlotDatabase.h"

#include <array>
#include <memory>

using namespace zp;

namespace {

constexpr std::array<const char*, 9> kKeys = {"theme_mode", "locale", "launch_on_boot", "daily_start_hour",
                                              "daily_end_hour", "density", "goals_tab", "accent",
                                              "priority_display_mode"};

ZenPlotDatabase& scratchDatabase() {
    static std::unique_ptr<ZenPlotDatabase> db = [] {
        auto file = fuzz::scratchFolder() / "preferences.db";
        fuzz::removeDatabaseFiles(file);
        auto d = std::make_unique<ZenPlotDatabase>(file);
        d->select("SELECT 1");
        return d;
    }();
    return *db;
}

void checkHour(std::optional<std::string_view> text, int fallback, int upper, int lower) {
    int h = AppPreferences::parseHour(text, fallback, upper, lower);
    if (h < lower || h > upper) fuzz::finding("parseHour outside its bounds");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto values = fuzz::lines(std::string_view(reinterpret_cast<const char*>(data), size));

    for (std::string_view v : values) {
        checkHour(v, 6, 23, 0);
        checkHour(v, 24, 24, 1);
        AppPreferences::parseBool(v);
        AppPreferences::parseThemeMode(v);
        AppPreferences::parseDensity(v);
        AppPreferences::parseAccent(v);
        const std::string tab = AppPreferences::parseGoalsTab(v);
        if (tab != "week" && tab != "month" && tab != "year") fuzz::finding("parseGoalsTab gave " + tab);
        appLanguageFromCode(v);
    }

    ZenPlotDatabase& db = scratchDatabase();
    db.execute("DELETE FROM settings");
    for (std::size_t i = 0; i < kKeys.size() && i < values.size(); ++i)
        db.execute("INSERT INTO settings (id, key, value, created_at, updated_at, origin_device_id) "
                   "VALUES (?, ?, ?, 1, 1, 'fuzz')",
                   {std::string("s") + std::to_string(i), std::string(kKeys[i]), std::string(values[i])});
    OplogWriter writer(db, std::string("fuzz"));
    SettingsRepository settings(db, writer);
    try {
        const AppPreferences p = loadAppPreferences(settings);
        if (p.dailyStartHour < 0 || p.dailyStartHour > 23) fuzz::finding("start hour outside 0..23");
        if (p.dailyEndHour <= p.dailyStartHour || p.dailyEndHour > 24) fuzz::finding("end hour not after the start");
        settings.priorityDisplayMode();
    } catch (const ZenPlotException& e) {
        // Text values never fail to read; a failure here is a fault of the readers.
        fuzz::finding(std::string("reading the preferences failed: ") + e.what());
    }
    return 0;
}
