#pragma once

#include "core_domain/EnumTraits.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zp {

enum class FestivalKind { solar, lunar, solarTerm };

template <>
struct EnumTraits<FestivalKind> {
    static constexpr std::string_view typeName = "FestivalKind";
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<FestivalKind>, 3> entries{{
        {FestivalKind::solar, "solar", {}},
        {FestivalKind::lunar, "lunar", {}},
        {FestivalKind::solarTerm, "solarTerm", {}},
    }};
};

struct FestivalDefinition {
    std::string key;  // stored in the festival preferences and passed to the label lookup
    FestivalKind kind;
    int month;            // Gregorian (solar) or lunar month; 0 for solar terms
    int day;              // 0 for the last day of a lunar month and for solar terms
    bool lastDayOfMonth;  // lunar only: day 29 or 30, whichever ends the month
    int termIndex;        // solar terms only: 0 = Qingming, 1 = winter solstice

    // "FestivalDefinition(new_year, solar)"
    std::string toString() const;
};

// The 25 built-in festivals; their order is the order of keys in every result.
const std::vector<FestivalDefinition>& builtInFestivals();

// Keys of the festivals on a "YYYY-MM-DD" day, in table order, leaving out `disabledKeys`;
// without `includeLunar` only Gregorian-date festivals count. A text that is not such a day,
// or a day outside 1900-01-31..2100-12-31, gives an empty list.
std::vector<std::string> festivalsOn(std::string_view date, const std::set<std::string>& disabledKeys,
                                     bool includeLunar);

// First day on or after `fromDate` (looking 500 days ahead) on which the festival falls, as
// "YYYY-MM-DD"; none when the window holds none or `fromDate` is not a supported day.
// Throws InvalidArgumentError for a key outside the table.
std::optional<std::string> nextOccurrence(std::string_view key, std::string_view fromDate);

} // namespace zp
