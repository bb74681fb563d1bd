#include "core_data/calendar/LunarCalendar.h"
#include "core_data/tests/LunarReference.h"
#include "core_domain/Errors.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <unordered_set>

using namespace zp;

namespace {

LunarDate lunarOf(const QDate& date) { return solarToLunar(date.year(), date.month(), date.day()); }

QDate dayOf(int year, const char* monthDay) {
    return QDate::fromString(QString::number(year) + "-" + monthDay, Qt::ISODate);
}

} // namespace

// Every day of the range, in order: the lunar days must run on without gaps, months in
// sequence with at most one leap month after its own month, and each year must start, place
// its leap month and have the month lengths the astronomical reference gives.
TEST(LunarCalendar, EveryDayOfTheRangeAgreesWithTheReferenceYears) {
    std::map<int, QDate> newYears;
    std::map<int, int> leapMonths;
    std::map<int, std::string> monthLengths;
    const auto startMonth = [&](const LunarDate& day) { monthLengths[day.year] += day.monthLength == 30 ? '1' : '0'; };

    LunarDate previous = lunarOf(QDate(1900, 1, 31));
    newYears[1900] = QDate(1900, 1, 31);
    startMonth(previous);
    for (QDate date(1900, 2, 1); date <= QDate(2100, 12, 31); date = date.addDays(1)) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const LunarDate today = lunarOf(date);
        ASSERT_TRUE(today.monthLength == 29 || today.monthLength == 30);
        if (previous.day < previous.monthLength) {
            ASSERT_EQ(today, (LunarDate{previous.year, previous.month, previous.day + 1, previous.isLeapMonth,
                                        previous.monthLength}));
            previous = today;
            continue;
        }
        ASSERT_EQ(today.day, 1);
        if (today.isLeapMonth) {
            ASSERT_FALSE(previous.isLeapMonth);
            ASSERT_EQ(std::tuple(today.year, today.month), std::tuple(previous.year, previous.month));
            ASSERT_FALSE(leapMonths.contains(today.year));
            leapMonths[today.year] = today.month;
        } else if (previous.month == 12) {
            ASSERT_EQ(std::tuple(today.year, today.month), std::tuple(previous.year + 1, 1));
            newYears[today.year] = date;
        } else {
            ASSERT_EQ(std::tuple(today.year, today.month), std::tuple(previous.year, previous.month + 1));
        }
        startMonth(today);
        previous = today;
    }
    EXPECT_EQ(previous, (LunarDate{2100, 12, 1, false, 29}));

    ASSERT_EQ(newYears.size(), test::lunarYearReferences.size());
    for (const auto& reference : test::lunarYearReferences) {
        SCOPED_TRACE(reference.year);
        EXPECT_EQ(newYears[reference.year], dayOf(reference.year, reference.newYear));
        EXPECT_EQ(leapMonths.contains(reference.year) ? leapMonths[reference.year] : 0, reference.leapMonth);
        EXPECT_EQ(monthLengths[reference.year], reference.monthLengths);
    }
}

TEST(LunarCalendar, WellKnownDays) {
    struct Case {
        QDate date;
        const char* text;
    };
    const Case cases[] = {
        {QDate(1900, 1, 31), "LunarDate(1900-01-01, 月长 29)"},
        {QDate(1949, 1, 29), "LunarDate(1949-01-01, 月长 30)"},
        {QDate(2000, 2, 5), "LunarDate(2000-01-01, 月长 30)"},
        {QDate(2024, 2, 9), "LunarDate(2023-12-30, 月长 30)"},
        {QDate(2024, 2, 10), "LunarDate(2024-01-01, 月长 29)"},
        {QDate(2025, 1, 29), "LunarDate(2025-01-01, 月长 30)"},
        {QDate(2023, 2, 21), "LunarDate(2023-02-02, 月长 30)"},
        {QDate(2023, 3, 22), "LunarDate(2023-02-01(闰), 月长 29)"},
        {QDate(2020, 5, 23), "LunarDate(2020-04-01(闰), 月长 29)"},
        {QDate(2033, 12, 21), "LunarDate(2033-11-30, 月长 30)"},
        {QDate(2033, 12, 22), "LunarDate(2033-11-01(闰), 月长 29)"},
        {QDate(2034, 1, 20), "LunarDate(2033-12-01, 月长 30)"},
        {QDate(2100, 2, 9), "LunarDate(2100-01-01, 月长 30)"},
        {QDate(2100, 12, 31), "LunarDate(2100-12-01, 月长 29)"},
    };
    for (const auto& c : cases) EXPECT_EQ(lunarOf(c.date).toString(), c.text) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(LunarCalendar, ValuesCompareAndHashByAllFields) {
    const LunarDate leap{2023, 2, 1, true, 29};
    const LunarDate plain{2023, 2, 1, false, 29};
    EXPECT_EQ(solarToLunar(2023, 3, 22), leap);
    EXPECT_NE(leap, plain);
    EXPECT_NE(plain, (LunarDate{2023, 2, 1, false, 30}));
    std::unordered_set<LunarDate> set{leap, plain, leap};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LunarCalendar, RefusesBadAndUnsupportedDays) {
    struct Case {
        int year, month, day;
        std::optional<std::string> name;
        std::string message;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {2024, 0, 1, "month", "必须在 1..12", "0"},
        {2024, 13, 1, "month", "必须在 1..12", "13"},
        {2024, 13, 40, "month", "必须在 1..12", "13"},
        {2024, 1, 0, "day", "必须在 1..31", "0"},
        {2024, 1, 32, "day", "必须在 1..31", "32"},
        {2023, 2, 29, std::nullopt, "非法公历日期：2023-2-29", std::nullopt},
        {2100, 2, 29, std::nullopt, "非法公历日期：2100-2-29", std::nullopt},
        {2024, 4, 31, std::nullopt, "非法公历日期：2024-4-31", std::nullopt},
        {1900, 1, 30, "date", "农历引擎只支持 1900-01-31..2100-12-31", "1900-01-30"},
        {2101, 1, 1, "date", "农历引擎只支持 1900-01-31..2100-12-31", "2101-01-01"},
        {0, 2, 29, "date", "农历引擎只支持 1900-01-31..2100-12-31", "0000-02-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            solarToLunar(c.year, c.month, c.day);
            ADD_FAILURE() << "no error";
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), c.name);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.value(), c.value);
        }
    }
    try {
        solarToLunar(1900, 1, 30);
    } catch (const InvalidArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument (date): 农历引擎只支持 1900-01-31..2100-12-31: \"1900-01-30\"");
    }
}
