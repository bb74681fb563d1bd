/*
 * Tests the recurring-task helpers at their limits: dates on and just outside a range, start dates
 * that cannot be used, and the first and last minutes of a day.
 */
#include "core_domain/Errors.h"
#include "core_domain/RecurringRules.h"

#include <gtest/gtest.h>

using namespace zp;
using std::nullopt;

// A bound that is present but unreadable makes the result false, whereas a missing one leaves that
// side open. Blanks around a date are trimmed before comparing, but "2025-3-10" fails because the
// digits must be padded.
TEST(RecurringRange, BoundsAreInclusiveAndBadDatesNeverMatch) {
    struct Case { const char* date; std::optional<std::string_view> start, end; bool within; };
    const Case cases[] = {
        {"2025-03-10", "2025-03-10", "2025-03-10", true},
        {"2025-03-10", "2025-03-10", "2025-03-09", false},
        {"2025-03-10", "2025-03-11", nullopt, false},
        {"2025-03-10", nullopt, nullopt, true},
        {"2025-03-10", nullopt, "2025-03-10", true},
        {"2025-03-10", "bad", nullopt, false},
        {"2025-03-10", nullopt, "bad", false},
        {"2025-03-10", "2025-02-30", nullopt, false},
        {"2025-3-10", nullopt, nullopt, false},
        {" 2025-03-10 ", " 2025-03-10", "2025-03-10 ", true},
        {"2026-01-01", "2025-12-31", "2026-01-02", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWithinRecurringRange(c.date, c.start, c.end), c.within)
            << c.date << " " << c.start.value_or("-") << " " << c.end.value_or("-");
}

// "2025-02-29" has the right shape but is no real day, so the fallback is used. The fallback
// itself is returned unchecked.
TEST(RecurringStartDate, FallsBackUnlessTheStartIsARealDay) {
    EXPECT_EQ(effectiveRecurringStartDate("2025-03-10", "2025-01-01"), "2025-03-10");
    EXPECT_EQ(effectiveRecurringStartDate(nullopt, "2025-01-01"), "2025-01-01");
    EXPECT_EQ(effectiveRecurringStartDate("2025-02-29", "2025-01-01"), "2025-01-01");
    EXPECT_EQ(effectiveRecurringStartDate("", "2025-01-01"), "2025-01-01");
}

// 605 is 10 * 60 + 5, which shows the padding of the minutes.
TEST(FormatMinuteOfDay, PadsHoursAndMinutesAndRefusesOutOfDay) {
    EXPECT_EQ(formatMinuteOfDay(0), "00:00");
    EXPECT_EQ(formatMinuteOfDay(605), "10:05");
    EXPECT_EQ(formatMinuteOfDay(1439), "23:59");
    // 1440 is refused here, although remindAtMillis accepts it as the next midnight.
    for (std::int64_t bad : {1440, -1}) {
        try {
            formatMinuteOfDay(bad);
            ADD_FAILURE() << bad;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "minuteOfDay");
            EXPECT_EQ(e.message(), "必须在 0..1439");
            EXPECT_EQ(e.value(), std::to_string(bad));
        }
    }
}
