/*
 * Tells which built-in festivals fall on a given day and finds the next day on which a given
 * festival falls. Both queries test days against one static table, where an entry's kind decides
 * whether the Gregorian month and day, the lunar date or a computed solar-term day is compared.
 * The day under test travels in a DayFacts, so entries tested against it share one lunar
 * conversion. Date texts are parsed strictly and checked against the supported range before
 * matching, because the converter and the term solver throw outside their ranges.
 */
#include "core_data/calendar/Festivals.h"

#include "core_data/calendar/LunarCalendar.h"
#include "core_data/calendar/LunarData.h"
#include "core_data/calendar/SolarTerms.h"
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <QDate>

#include <unordered_map>

namespace zp {

namespace {

// Longer than the widest gap between two occurrences: even a lunar year of 13 months with 30 days
// each would have only 390 days.
constexpr int searchDays = 500;

FestivalDefinition solar(const char* key, int month, int day) {
    return {key, FestivalKind::solar, month, day, false, 0};
}
FestivalDefinition lunar(const char* key, int month, int day) {
    return {key, FestivalKind::lunar, month, day, false, 0};
}
FestivalDefinition lunarMonthEnd(const char* key, int month) {
    return {key, FestivalKind::lunar, month, 0, true, 0};
}
FestivalDefinition solarTerm(const char* key, int termIndex) {
    return {key, FestivalKind::solarTerm, 0, 0, false, termIndex};
}

// The string_view keys and the pointers refer into the vector held by builtInFestivals(). They
// stay valid because that vector is static and const; building the map from a temporary copy would
// leave them dangling.
const std::unordered_map<std::string_view, const FestivalDefinition*>& festivalByKey() {
    static const auto byKey = [] {
        std::unordered_map<std::string_view, const FestivalDefinition*> map;
        for (const auto& festival : builtInFestivals()) map.emplace(festival.key, &festival);
        return map;
    }();
    return byKey;
}

bool allDigits(std::string_view part) {
    for (char c : part)
        if (c < '0' || c > '9') return false;
    return true;
}

// Only the padded form: "2023-2-01" is refused even though it names a real day.
std::optional<QDate> tryParseDate(std::string_view text) {
    // The length test comes first because it keeps the indexing and the substr calls below within
    // bounds.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    if (!allDigits(text.substr(0, 4)) || !allDigits(text.substr(5, 2)) || !allDigits(text.substr(8, 2)))
        return std::nullopt;
    return parseIsoDate(text);
}

QDate qdateOf(const lunar_data::CivilDay& day) { return QDate(day.year, day.month, day.day); }

bool inSupportedRange(const QDate& date) {
    return date >= qdateOf(lunar_data::firstSupportedDay) && date <= qdateOf(lunar_data::lastSupportedDay);
}

// The date's lunar form, converted at most once however many lunar festivals ask.
class DayFacts {
public:
    explicit DayFacts(const QDate& date) : date_(date) {}
    const QDate& date() const { return date_; }
    const LunarDate& lunar() {
        // solarToLunar throws outside the supported range, so callers check inSupportedRange
        // before a day gets here.
        if (!lunar_) lunar_ = solarToLunar(date_.year(), date_.month(), date_.day());
        return *lunar_;
    }

private:
    QDate date_;
    std::optional<LunarDate> lunar_;
};

bool matches(const FestivalDefinition& festival, DayFacts& day) {
    switch (festival.kind) {
    case FestivalKind::solar:
        return day.date().month() == festival.month && day.date().day() == festival.day;
    case FestivalKind::lunar: {
        const LunarDate& lunarDay = day.lunar();
        // A leap month carries the number of the month it follows, so without this test a festival
        // could match twice in one lunar year. Day 2 of a leap second month, for instance, is not
        // dragon_head_day.
        if (lunarDay.isLeapMonth || lunarDay.month != festival.month) return false;
        // For a month-end festival the target is the month's own length: day 29 matches in a
        // 29-day month, but not in a 30-day one.
        return lunarDay.day == (festival.lastDayOfMonth ? lunarDay.monthLength : festival.day);
    }
    case FestivalKind::solarTerm:
        return day.date() == solarTermDateOf(day.date().year(), festival.termIndex);
    }
    return false;
}

} // namespace

std::string FestivalDefinition::toString() const {
    return "FestivalDefinition(" + key + ", " + std::string(name(kind)) + ")";
}

const std::vector<FestivalDefinition>& builtInFestivals() {
    static const std::vector<FestivalDefinition> festivals{
        solar("new_year", 1, 1),
        solar("valentines_day", 2, 14),
        solar("womens_day", 3, 8),
        solar("tree_planting_day", 3, 12),
        solar("april_fools_day", 4, 1),
        solar("labour_day", 5, 1),
        solar("youth_day", 5, 4),
        solar("childrens_day", 6, 1),
        solar("teachers_day", 9, 10),
        solar("national_day", 10, 1),
        solar("christmas_eve", 12, 24),
        solar("christmas_day", 12, 25),
        lunar("spring_festival", 1, 1),
        lunar("lantern_festival", 1, 15),
        lunar("dragon_head_day", 2, 2),
        lunar("dragon_boat_festival", 5, 5),
        lunar("qixi_festival", 7, 7),
        lunar("ghost_festival", 7, 15),
        lunar("mid_autumn_festival", 8, 15),
        lunar("double_ninth_festival", 9, 9),
        lunar("laba_festival", 12, 8),
        lunar("xiaonian", 12, 23),
        lunarMonthEnd("chuxi", 12),
        solarTerm("qingming_festival", 0),
        solarTerm("winter_solstice", 1),
    };
    return festivals;
}

std::vector<std::string> festivalsOn(std::string_view date, const std::set<std::string>& disabledKeys,
                                     bool includeLunar) {
    std::vector<std::string> keys;
    const auto parsed = tryParseDate(date);
    if (!parsed || !inSupportedRange(*parsed)) return keys;
    DayFacts day(*parsed);
    for (const auto& festival : builtInFestivals()) {
        // The flag gates solar terms as well as lunar dates. Skipping here also spares the lunar
        // conversion.
        if (festival.kind != FestivalKind::solar && !includeLunar) continue;
        if (disabledKeys.contains(festival.key)) continue;
        if (matches(festival, day)) keys.push_back(festival.key);
    }
    return keys;
}

std::optional<std::string> nextOccurrence(std::string_view key, std::string_view fromDate) {
    const auto& byKey = festivalByKey();
    const auto found = byKey.find(key);
    // The key is checked before the date, so an unknown key throws even when the date text is
    // unusable.
    if (found == byKey.end()) throw InvalidArgumentError("key", "未知的节日 key", std::string(key));
    const auto start = tryParseDate(fromDate);
    if (!start) return std::nullopt;
    for (int offset = 0; offset <= searchDays; ++offset) {
        const QDate candidate = start->addDays(offset);
        // Leaving the range ends the search instead of skipping the day. Asking for christmas_day
        // from 2100-12-26 tests six days and then gives none.
        if (!inSupportedRange(candidate)) return std::nullopt;
        // The cached lunar date belongs to a single day, so each candidate needs a new DayFacts.
        DayFacts day(candidate);
        if (matches(*found->second, day)) return isoDate(candidate);
    }
    return std::nullopt;
}

} // namespace zp
