/*
 * Exercises the ISO date helpers: parsing, padding, shifting by days, turning a day and minute
 * into a reminder instant, and reading today's date. Expected instants are built with QDateTime in
 * the machine's local zone instead of being written as fixed numbers. The last test installs a
 * FakeClock, so the current day is under its control.
 */
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"
#include "tests/support/FakeClock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

using namespace zp;

// The parser accepts one-digit months and days but no surrounding blanks. Validate::calendarDate
// does the reverse: it trims, then insists on two digits.
TEST(ParseIsoDate, AcceptsRealCalendarDaysOnly) {
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        {"2025-01-05", true},  {"2025-1-5", true},    {"2024-02-29", true},  {"0999-12-31", true},
        {"2025-01-05-", false}, {"2025/01/05", false}, {"", false},          {"2025-13-01", false},
        {"2025-00-10", false},  {"2025-01-32", false}, {"2025-02-29", false}, {"2025-04-31", false},
        {"2023-02-29", false},  {"2025-01-x5", false}, {"2025--05", false},   {" 2025-01-05", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIsoDate(c.text).has_value(), c.valid) << c.text;
    EXPECT_EQ(*parseIsoDate("2025-1-5"), QDate(2025, 1, 5));
}

TEST(IsoDate, PadsYearMonthAndDay) {
    EXPECT_EQ(isoDate(QDate(2025, 3, 9)), "2025-03-09");
    // A year below 1000 keeps its leading zero, without which the text would no longer sort in day
    // order.
    EXPECT_EQ(isoDate(QDate(987, 1, 2)), "0987-01-02");
}

// Text that is not a real day comes back unchanged, while a readable day is rewritten in padded
// form even for a shift of 0. From 2025-01-31, 28 days reach 28 February and two more reach 2
// March; going back 366 days from 2025-01-01 spans the leap year 2024 exactly.
TEST(ShiftIsoDate, UsesCalendarArithmetic) {
    struct Case { const char* from; int days; const char* to; };
    const Case cases[] = {
        {"2025-03-01", -1, "2025-02-28"}, {"2024-03-01", -1, "2024-02-29"}, {"2024-12-31", 1, "2025-01-01"},
        {"2025-01-01", -366, "2024-01-01"}, {"2025-01-31", 30, "2025-03-02"}, {"2025-1-5", 0, "2025-01-05"},
        {"not a date", 5, "not a date"},  {"2025-02-30", 1, "2025-02-30"},
    };
    for (const auto& c : cases) EXPECT_EQ(shiftIsoDate(c.from, c.days), c.to) << c.from << " " << c.days;
    EXPECT_EQ(previousIsoDate("2025-01-01"), "2024-12-31");
}

// Minute 1440 is accepted and means midnight at the start of the next day. A day that does not
// exist gives an empty result, not an exception.
TEST(RemindAtMillis, RollsMinutesIntoLaterDays) {
    auto midnight = QDateTime(QDate(2025, 1, 5), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(remindAtMillis("2025-01-05", 0), midnight);
    EXPECT_EQ(remindAtMillis("2025-01-05", 600), midnight + 600 * 60000LL);
    EXPECT_EQ(remindAtMillis("2025-01-05", 1440), remindAtMillis("2025-01-06", 0));
    EXPECT_FALSE(remindAtMillis("2025-02-30", 0));
}

// The lenient reading takes only the day from a date-time: "2025-03-01T08:30:00" with minute 600
// gives 10:00, so the 08:30 is dropped and not added. The call without a reading argument is the
// strict one.
TEST(RemindAtMillis, StrictReadsOnlyDaysLenientAnyIsoDateOrDateTime) {
    auto local = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch();
    };
    struct Case {
        const char* date;
        std::int64_t minute;
        std::optional<std::int64_t> strict;
        std::optional<std::int64_t> lenient;
    };
    for (const auto& c : std::vector<Case>{
             {"2025-03-01", 600, local(2025, 3, 1, 10, 0), local(2025, 3, 1, 10, 0)},
             {"2025-3-1", 600, local(2025, 3, 1, 10, 0), local(2025, 3, 1, 10, 0)},
             {"2025-03-01T08:30:00", 600, std::nullopt, local(2025, 3, 1, 10, 0)},
             {"20250301", 0, std::nullopt, local(2025, 3, 1, 0, 0)},
             {"yesterday", 600, std::nullopt, std::nullopt},
             {"", 600, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(remindAtMillis(c.date, c.minute), c.strict);
        EXPECT_EQ(remindAtMillis(c.date, c.minute, DateReading::lenient), c.lenient);
    }
}

// The extreme values would overflow if they were multiplied into milliseconds before the range
// check. 1441 is the first refused minute above the range, as 1440 is still allowed.
TEST(RemindAtMillis, RefusesMinutesOutsideTheDayBeforeAnyArithmetic) {
    for (std::int64_t minute : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}, std::int64_t{1441},
                                std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(minute);
        try {
            remindAtMillis("2025-01-05", minute);
            // ADD_FAILURE does not leave the test, so the remaining minutes are still tried.
            ADD_FAILURE() << "expected a refusal";
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "minuteOfDay");
            EXPECT_EQ(e.value(), std::to_string(minute));
        }
    }
    // The minute is checked first, whatever the date.
    EXPECT_THROW(remindAtMillis("no date", -1), InvalidArgumentError);
}

// The exact text is compared, including the quotes around the refused value.
TEST(RequireCalendarDate, NamesTheArgumentAndTheValue) {
    try {
        requireCalendarDate("2025-13-01", "startDate");
        FAIL() << "expected a refusal";
    } catch (const InvalidArgumentError& e) {
        EXPECT_EQ(e.name(), "startDate");
        EXPECT_STREQ(e.what(), "Invalid argument (startDate): 必须是合法的 YYYY-MM-DD 日历日: \"2025-13-01\"");
    }
    EXPECT_NO_THROW(requireCalendarDate("2024-02-29"));
    // Accepted by the parser, but never stored: it would sort after every other day of June.
    EXPECT_THROW(requireCalendarDate("2025-6-1"), InvalidArgumentError);
}

// 23:59:59 is minute 23 * 60 + 59 = 1439, as the seconds are dropped. One more second crosses
// local midnight, and today() must follow without the clock being installed again.
TEST(Today, FollowsTheProgramClock) {
    auto at = QDateTime(QDate(2026, 12, 21), QTime(23, 59, 59)).toMSecsSinceEpoch();
    test::FakeClock clock(at);
    EXPECT_EQ(today(), "2026-12-21");
    EXPECT_EQ(minuteOfDayNow(at), 1439);
    clock.advanceMillis(1000);
    EXPECT_EQ(today(), "2026-12-22");
}
