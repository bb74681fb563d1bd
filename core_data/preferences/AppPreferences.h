#pragma once

#include "core_domain/EnumTraits.h"

#include <optional>
#include <string>
#include <string_view>

namespace zp {

class SettingsRepository;

enum class ThemeMode { system, light, dark };
enum class AppLanguage { zh, en };
enum class DensityProfile { compact, comfortable, roomy };
enum class AppAccent { ink, green, blue };

// Member names are the stored texts; the text forms read "AppAccent.ink" and the like.
template <>
struct EnumTraits<ThemeMode> {
    static constexpr std::string_view typeName = "ThemeMode";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<ThemeMode>, 3> entries{{
        {ThemeMode::system, "system", "system"},
        {ThemeMode::light, "light", "light"},
        {ThemeMode::dark, "dark", "dark"},
    }};
};

template <>
struct EnumTraits<AppLanguage> {
    static constexpr std::string_view typeName = "AppLanguage";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<AppLanguage>, 2> entries{{
        {AppLanguage::zh, "zh", "zh"},
        {AppLanguage::en, "en", "en"},
    }};
};

template <>
struct EnumTraits<DensityProfile> {
    static constexpr std::string_view typeName = "DensityProfile";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<DensityProfile>, 3> entries{{
        {DensityProfile::compact, "compact", "compact"},
        {DensityProfile::comfortable, "comfortable", "comfortable"},
        {DensityProfile::roomy, "roomy", "roomy"},
    }};
};

template <>
struct EnumTraits<AppAccent> {
    static constexpr std::string_view typeName = "AppAccent";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<AppAccent>, 3> entries{{
        {AppAccent::ink, "ink", "ink"},
        {AppAccent::green, "green", "green"},
        {AppAccent::blue, "blue", "blue"},
    }};
};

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
