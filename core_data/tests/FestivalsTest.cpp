/*
 * Checks the built-in festival table and the two lookups on it: festivalsOn, which lists the
 * festivals of a date, and nextOccurrence, which searches forward from a date for one key. Results
 * come back in table order, so the order pinned in the first test matters to the later ones. Dates
 * that are malformed, impossible or outside the supported range give an empty answer, whereas an
 * unknown key is an error in nextOccurrence and is ignored among the switched-off keys.
 */
#include "core_data/calendar/Festivals.h"
#include "core_domain/Errors.h"

#include <gtest/gtest.h>

using namespace zp;

using Keys = std::vector<std::string>;

TEST(Festivals, TableHoldsTheTwentyFiveFestivalsInOrder) {
    const Keys expected{"new_year", "valentines_day", "womens_day", "tree_planting_day", "april_fools_day",
                        "labour_day", "youth_day", "childrens_day", "teachers_day", "national_day",
                        "christmas_eve", "christmas_day", "spring_festival", "lantern_festival",
                        "dragon_head_day", "dragon_boat_festival", "qixi_festival", "ghost_festival",
                        "mid_autumn_festival", "double_ninth_festival", "laba_festival", "xiaonian", "chuxi",
                        "qingming_festival", "winter_solstice"};
    Keys keys;
    for (const auto& festival : builtInFestivals()) keys.push_back(festival.key);
    EXPECT_EQ(keys, expected);

    const auto& table = builtInFestivals();
    EXPECT_EQ(table[22].toString(), "FestivalDefinition(chuxi, lunar)");
    // The last day of the 12th lunar month may be the 29th or the 30th, so the entry carries a
    // flag and leaves day at 0.
    EXPECT_TRUE(table[22].lastDayOfMonth);
    EXPECT_EQ(table[22].month, 12);
    EXPECT_EQ(table[22].day, 0);
    EXPECT_EQ(table[24].toString(), "FestivalDefinition(winter_solstice, solarTerm)");
    EXPECT_EQ(table[24].termIndex, 1);
    EXPECT_EQ(toString(FestivalKind::solarTerm), "FestivalKind.solarTerm");
}

TEST(Festivals, FestivalsOnADay) {
    struct Case {
        const char* date;
        Keys all;    // with lunar festivals and solar terms
        Keys solar;  // Gregorian-date festivals only
    };
    // The first list is expected with the last argument true, the second with it false. On
    // 2020-10-01 a fixed date and a lunar one meet: both are listed in the first case, in table
    // order, and national_day alone in the second. The earliest lunar date found is 1900-01-31,
    // and 2101 is already out of range. Dates must be exactly in the form YYYY-MM-DD, so a missing
    // zero, a slash, a trailing blank or a sign finds nothing.
    const Case cases[] = {
        {"2024-02-10", {"spring_festival"}, {}},
        {"2024-02-24", {"lantern_festival"}, {}},
        {"2024-02-14", {"valentines_day"}, {"valentines_day"}},
        {"2020-10-01", {"national_day", "mid_autumn_festival"}, {"national_day"}},
        {"2025-10-06", {"mid_autumn_festival"}, {}},
        {"2024-04-04", {"qingming_festival"}, {}},
        {"2024-12-21", {"winter_solstice"}, {}},
        {"2023-02-21", {"dragon_head_day"}, {}},
        {"2023-03-23", {}, {}},  // day 2 of the leap 2nd month
        {"2033-12-21", {"winter_solstice"}, {}},
        {"2025-01-07", {"laba_festival"}, {}},
        {"2025-01-22", {"xiaonian"}, {}},
        // The 12th month of lunar 2023 has 30 days, that of 2024 has 29.
        {"2024-02-08", {}, {}},
        {"2024-02-09", {"chuxi"}, {}},
        {"2025-01-28", {"chuxi"}, {}},
        {"1900-01-31", {"spring_festival"}, {}},
        {"1900-01-30", {}, {}},
        {"2100-12-25", {"christmas_day"}, {"christmas_day"}},
        {"2101-01-01", {}, {}},
        {"1900-01-01", {}, {}},
        {"2023-02-30", {}, {}},
        {"2023-2-01", {}, {}},
        {"2023/02/01", {}, {}},
        {"2024-10-1 ", {}, {}},
        {"+024-10-01", {}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(festivalsOn(c.date, {}, true), c.all) << c.date;
        EXPECT_EQ(festivalsOn(c.date, {}, false), c.solar) << c.date;
    }
}

TEST(Festivals, SwitchedOffKeysAreLeftOut) {
    EXPECT_EQ(festivalsOn("2020-10-01", {"national_day"}, true), Keys{"mid_autumn_festival"});
    EXPECT_EQ(festivalsOn("2020-10-01", {"mid_autumn_festival", "unknown"}, true), Keys{"national_day"});
    EXPECT_EQ(festivalsOn("2024-04-04", {"qingming_festival"}, true), Keys{});
}

TEST(Festivals, NextOccurrence) {
    struct Case {
        const char* key;
        const char* from;
        std::optional<std::string> expected;
    };
    // The search includes the starting day: from 2024-02-10 spring_festival is that same day, from
    // the day after it is 2025-01-29. A starting date that can't be used gives null, as does a
    // search that runs out of range.
    const Case cases[] = {
        {"spring_festival", "2024-02-10", "2024-02-10"},
        {"spring_festival", "2024-02-11", "2025-01-29"},
        {"mid_autumn_festival", "2024-09-18", "2025-10-06"},
        {"chuxi", "2024-02-10", "2025-01-28"},
        {"qingming_festival", "2024-04-05", "2025-04-04"},
        {"winter_solstice", "2100-12-01", "2100-12-22"},
        {"christmas_day", "2024-12-26", "2025-12-25"},
        {"new_year", "1900-01-31", "1901-01-01"},
        // The search stops at the end of the supported range.
        {"new_year", "2100-01-02", std::nullopt},
        {"laba_festival", "2100-12-20", std::nullopt},
        {"spring_festival", "1900-01-30", std::nullopt},
        {"new_year", "2101-01-01", std::nullopt},
        {"new_year", "2023-02-30", std::nullopt},
        {"new_year", "2023-2-01", std::nullopt},
        {"new_year", "2023/02/01", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(nextOccurrence(c.key, c.from), c.expected) << c.key << " " << c.from;
}

TEST(Festivals, NextOccurrenceRefusesUnknownKeys) {
    // The key is checked before the date, so even an unreadable date must end in the exception and
    // not in a null result.
    for (const char* from : {"2024-01-01", "not a date"}) {
        try {
            nextOccurrence("mothers_day", from);
            // Reached only when nothing was thrown; without it the test would pass silently.
            ADD_FAILURE() << from;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "key");
            EXPECT_EQ(e.message(), "未知的节日 key");
            EXPECT_EQ(e.value(), "mothers_day");
        }
    }
}
