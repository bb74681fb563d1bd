// Date texts as a damaged file or another device may hold them.
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zp;

TEST(StoredDates, MalformedTextsAreNoDateAndAreRefusedByName) {
    const std::string texts[] = {
        "0000-01-01",                  // there is no year 0
        "1000001-01-01",               // beyond the years the calendar handles here
        "99999999999999999999-01-01",  // beyond 64 bits
        "2025-99999999999999999999-01",
        "+2025-01-05",  "2025-+1-05",  "2025-01-05 ", "2025-01-05T00:00", "2025-01-05Z",
        std::string("2025-01-05\0", 11),
        "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x95-01-05",  // full-width digits
        "\xff-01-05",   "-",            "--",          "2025-01",     "2025-01-05-06",
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(parseIsoDate(t));
        EXPECT_EQ(shiftIsoDate(t, 1), t);
        EXPECT_FALSE(remindAtMillis(t, 0));
        try {
            requireCalendarDate(t, "startDate");
            ADD_FAILURE() << "accepted";
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.name(), "startDate");
            EXPECT_EQ(e.message(), "必须是合法的 YYYY-MM-DD 日历日");
            EXPECT_EQ(e.value(), t);
        }
    }
}

TEST(StoredDates, UnpaddedDaysParseButAreRefusedAsStoredDates) {
    for (const char* t : {"2025-1-5", "025-01-05", "2025-001-05"}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(parseIsoDate(t));
        EXPECT_THROW(requireCalendarDate(t), InvalidArgumentError);
    }
}

TEST(StoredDates, ShiftsBeyondTheCalendarGiveNoDate) {
    for (std::int64_t days : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(days);
        EXPECT_FALSE(parseIsoDate(shiftIsoDate("2025-01-05", days)));
    }
}
