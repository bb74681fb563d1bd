#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zp {

class SettingsRepository;

enum class ThemeMode { system, light, dark };
enum class AppLanguage { zh, en };
enum class DensityProfile { compact, comfortable, roomy };
enum class AppAccent { ink, green, blue };

const char* code(ThemeMode m);
const char* code(AppLanguage l);
const char* code(DensityProfile d);
const char* code(AppAccent a);

// "en" is English; anything else, or nothing, is Chinese.
AppLanguage appLanguageFromCode(std::optional<std::string_view> code);

// The user's preferences as the screens read them; every field has a default.
struct AppPreferences {
    ThemeMode themeMode = ThemeMode::light;
    AppLanguage language = AppLanguage::zh;
    bool launchOnBoot = false;
    int dailyStartHour = 6;
    int dailyEndHour = 24;
    DensityProfile density = DensityProfile::comfortable;
    std::string goalsTab = "week";
    AppAccent accent = AppAccent::ink;

    bool operator==(const AppPreferences&) const = default;

    static const AppPreferences& defaults();

    static int parseHour(std::optional<std::string_view> text, int fallback, int upper, int lower);
    static bool parseBool(std::optional<std::string_view> text);
    static ThemeMode parseThemeMode(std::optional<std::string_view> text);
    static DensityProfile parseDensity(std::optional<std::string_view> text);
    static AppAccent parseAccent(std::optional<std::string_view> text);
    static std::string parseGoalsTab(std::optional<std::string_view> text);
    // The end hour must lie after the start; otherwise it becomes start + 1, at most 24.
    static int correctedEndHour(int start, int end);
};

// Reads the eight preference keys one after another and builds the value.
AppPreferences loadAppPreferences(SettingsRepository& settings);

} // namespace zp
