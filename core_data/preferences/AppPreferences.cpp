/*
 * Turns stored setting texts into one typed preferences value, and enum values back into their
 * stored texts. The loader fetches each text by key, hands it to the matching parser and fills a
 * fresh value; text that no parser recognises is replaced by a default instead of being reported.
 * The start hour has to be settled before the end hour, because the end is corrected against it.
 * Density and accent are parsed by comparing with what the code functions return, so reading and
 * writing share one spelling.
 */
#include "core_data/preferences/AppPreferences.h"

#include "core_data/repositories/SettingsRepository.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zp {

const char* code(ThemeMode m) {
    switch (m) {
    case ThemeMode::system: return "system";
    case ThemeMode::light: return "light";
    case ThemeMode::dark: return "dark";
    }
    // Reached only by a value outside the named enumerators, such as a cast integer; it agrees
    // with what parseThemeMode falls back to.
    return "light";
}
const char* code(AppLanguage l) { return l == AppLanguage::en ? "en" : "zh"; }
const char* code(DensityProfile d) {
    switch (d) {
    case DensityProfile::compact: return "compact";
    case DensityProfile::comfortable: return "comfortable";
    case DensityProfile::roomy: return "roomy";
    }
    return "comfortable";
}
const char* code(AppAccent a) {
    switch (a) {
    case AppAccent::ink: return "ink";
    case AppAccent::green: return "green";
    case AppAccent::blue: return "blue";
    }
    return "ink";
}

AppLanguage appLanguageFromCode(std::optional<std::string_view> c) {
    return c && *c == "en" ? AppLanguage::en : AppLanguage::zh;
}

const AppPreferences& AppPreferences::defaults() {
    static const AppPreferences d;
    return d;
}

// The whole trimmed text must be a number: " 7 " gives 7, while "7h", "" and a missing text give
// the fallback. A number out of range is clamped, not replaced: with limits 0 to 23, "30" gives
// 23. Note that the upper limit comes before the lower one.
int AppPreferences::parseHour(std::optional<std::string_view> text, int fallback, int upper, int lower) {
    std::string_view s = text.value_or("");
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // One sign at most: "+-3" is no number.
    const bool plus = !s.empty() && s.front() == '+';
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off by hand.
    if (plus) s.remove_prefix(1);
    long long value = fallback;
    long long parsed = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // from_chars stops quietly at the first odd character, so the end check is what rejects "8x";
    // a number too large for long long sets ec and leaves the fallback.
    if (!s.empty() && !(plus && s.front() == '-') && ec == std::errc() && end == s.data() + s.size())
        value = parsed;
    // Clamping happens in 64 bits before the cast, so "5000000000" becomes the upper limit and
    // does not wrap. The fallback is clamped too.
    return static_cast<int>(std::clamp<long long>(value, lower, upper));
}

bool AppPreferences::parseBool(std::optional<std::string_view> text) {
    // The match is exact, so "TRUE" or " 1" reads as false.
    return text && (*text == "1" || *text == "true");
}

ThemeMode AppPreferences::parseThemeMode(std::optional<std::string_view> text) {
    if (text && *text == "system") return ThemeMode::system;
    if (text && *text == "dark") return ThemeMode::dark;
    return ThemeMode::light;
}

DensityProfile AppPreferences::parseDensity(std::optional<std::string_view> text) {
    for (auto d : {DensityProfile::compact, DensityProfile::comfortable, DensityProfile::roomy})
        if (text && *text == code(d)) return d;
    return DensityProfile::comfortable;
}

AppAccent AppPreferences::parseAccent(std::optional<std::string_view> text) {
    for (auto a : {AppAccent::ink, AppAccent::green, AppAccent::blue})
        if (text && *text == code(a)) return a;
    return AppAccent::ink;
}

std::string AppPreferences::parseGoalsTab(std::optional<std::string_view> text) {
    if (text && (*text == "week" || *text == "month" || *text == "year")) return std::string(*text);
    return "week";
}

// Start 9 with end 9 gives 10, and start 23 with end 5 gives 24.
int AppPreferences::correctedEndHour(int start, int end) { return start < end ? end : std::min(start + 1, 24); }

AppPreferences loadAppPreferences(SettingsRepository& settings) {
    auto get = [&](const char* key) { return settings.get(key); };
    // The view borrows the characters of the stored string, so the fetched texts are kept in named
    // locals until parsing is done.
    auto view = [](const std::optional<std::string>& s) -> std::optional<std::string_view> {
        if (!s) return std::nullopt;
        return std::string_view(*s);
    };
    auto theme = get("theme_mode");
    auto locale = get("locale");
    auto boot = get("launch_on_boot");
    auto start = get("daily_start_hour");
    auto end = get("daily_end_hour");
    auto density = get("density");
    auto tab = get("goals_tab");
    auto accent = get("accent");

    AppPreferences p;
    p.themeMode = AppPreferences::parseThemeMode(view(theme));
    p.language = appLanguageFromCode(view(locale));
    p.launchOnBoot = AppPreferences::parseBool(view(boot));
    p.dailyStartHour = AppPreferences::parseHour(view(start), 6, 23, 0);
    // The end hour runs from 1 to 24, so 24 can stand for the end of the day; a missing text gives
    // 24.
    p.dailyEndHour = AppPreferences::correctedEndHour(p.dailyStartHour, AppPreferences::parseHour(view(end), 24, 24, 1));
    p.density = AppPreferences::parseDensity(view(density));
    p.goalsTab = AppPreferences::parseGoalsTab(view(tab));
    p.accent = AppPreferences::parseAccent(view(accent));
    return p;
}

} // namespace zp
