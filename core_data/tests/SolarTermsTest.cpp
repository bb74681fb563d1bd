#include "core_data/calendar/SolarTerms.h"
#include "core_data/tests/LunarReference.h"
#include "core_domain/Errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zp;

TEST(SolarTerms, WellKnownDays) {
    struct Case {
        int year, termIndex;
        QDate expected;
    };
    const Case cases[] = {
        {2008, 0, QDate(2008, 4, 4)},   {2024, 0, QDate(2024, 4, 4)},   {2025, 0, QDate(2025, 4, 4)},
        {2032, 0, QDate(2032, 4, 4)},   {2000, 1, QDate(2000, 12, 21)}, {2021, 1, QDate(2021, 12, 21)},
        {2024, 1, QDate(2024, 12, 21)}, {2025, 1, QDate(2025, 12, 21)},
        // 16:43 UTC on 4 April, already the 5th in Beijing.
        {2100, 0, QDate(2100, 4, 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(solarTermDateOf(c.year, c.termIndex), c.expected) << c.year;
}

TEST(SolarTerms, EveryYearAgreesWithTheAstronomicalReference) {
    for (int year = 1900; year <= 2100; ++year) {
        const int i = year - 1900;
        EXPECT_EQ(solarTermDateOf(year, 0), QDate(year, 4, test::qingmingDays[i] - '0')) << year;
        EXPECT_EQ(solarTermDateOf(year, 1), QDate(year, 12, 20 + (test::winterSolsticeDays[i] - '0'))) << year;
    }
}

TEST(SolarTerms, InstantIsCloseToTheObservedOne) {
    // December solstice 2024: 09:20 UTC; JDE runs about 69 s ahead of UT.
    const double observed = 2460665.5 + (9 * 60 + 20) / 1440.0 + 69 / 86400.0;
    EXPECT_NEAR(solarTermJde(2024, 270), observed, 15 / 1440.0);
    // March equinox 2000: 07:35 UTC.
    EXPECT_NEAR(solarTermJde(2000, 0), 2451623.5 + (7 * 60 + 35) / 1440.0 + 64 / 86400.0, 15 / 1440.0);
}

TEST(SolarTerms, SolvesEachYearAndTermOnce) {
    // Other tests in this process may have solved some pairs already.
    const std::size_t before = solarTermMemoSize();
    const QDate first = solarTermDateOf(1901, 1);
    const std::size_t after = solarTermMemoSize();
    EXPECT_LE(after, before + 1);
    EXPECT_EQ(solarTermDateOf(1901, 1), first);
    EXPECT_EQ(solarTermMemoSize(), after);
    for (int pass = 0; pass < 2; ++pass) {
        for (int year = 1900; year <= 2100; ++year) {
            solarTermDateOf(year, 0);
            solarTermDateOf(year, 1);
        }
        EXPECT_EQ(solarTermMemoSize(), 402u);
    }
}

TEST(SolarTerms, RefusesUnsupportedYearsAndTerms) {
    struct Case {
        int year, termIndex;
        std::string name, message, value;
    };
    const Case cases[] = {
        {1899, 0, "year", "节气只支持 1900..2100", "1899"},
        {2101, 1, "year", "节气只支持 1900..2100", "2101"},
        {2024, 2, "termIndex", "只支持 0=清明 / 1=冬至", "2"},
        {2024, -1, "termIndex", "只支持 0=清明 / 1=冬至", "-1"},
    };
    for (const auto& c : cases) {
        try {
            solarTermDateOf(c.year, c.termIndex);
            ADD_FAILURE() << c.year << " " << c.termIndex;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), c.name);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.value(), c.value);
        }
    }
}
