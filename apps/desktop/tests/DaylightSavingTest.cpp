// Local-time rules in zones whose clocks jump; the other tests run in a zone without
// daylight saving, which hides these faults.
#include "tests/support/LocalZone.h"
#include "apps/desktop/tests/StateFixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

using namespace zp;

namespace {

using test::LocalZone;

std::int64_t utc(int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch();
}

std::string utcText(std::int64_t millis) {
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).toString(Qt::ISODateWithMs).toStdString();
}

} // namespace

// Berlin: 2025-03-30 02:00 CET jumps to 03:00 CEST (01:00 UTC); 2025-10-26 03:00 CEST goes
// back to 02:00 CET (01:00 UTC).
TEST(DaylightSaving, ReminderInstantsFollowTheLocalClockOfTheirDay) {
    LocalZone berlin("Europe/Berlin");
    struct Case {
        const char* date;
        std::int64_t minute;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"2025-03-29", 0, utc(2025, 3, 28, 23)},
        {"2025-03-30", 0, utc(2025, 3, 29, 23)},
        {"2025-03-30", 119, utc(2025, 3, 30, 0, 59)},
        // 02:30 never shows on the clock: the reminder comes when it would read 03:30.
        {"2025-03-30", 150, utc(2025, 3, 30, 1, 30)},
        {"2025-03-30", 180, utc(2025, 3, 30, 1)},
        {"2025-03-30", 1439, utc(2025, 3, 30, 21, 59)},
        {"2025-03-30", 1440, utc(2025, 3, 30, 22)},
        {"2025-03-31", 0, utc(2025, 3, 30, 22)},
        {"2025-10-26", 0, utc(2025, 10, 25, 22)},
        // 02:30 shows twice: the first time counts.
        {"2025-10-26", 150, utc(2025, 10, 26, 0, 30)},
        {"2025-10-26", 180, utc(2025, 10, 26, 2)},
        {"2025-10-26", 1440, utc(2025, 10, 26, 23)},
    };
    for (const Case& c : cases) {
        auto at = remindAtMillis(c.date, c.minute);
        ASSERT_TRUE(at) << c.date << " " << c.minute;
        EXPECT_EQ(utcText(*at), utcText(c.expected)) << c.date << " " << c.minute;
    }
}

TEST(DaylightSaving, DaysAndMinutesAreCountedOnTheLocalClock) {
    LocalZone berlin("Europe/Berlin");
    struct Case {
        std::int64_t at;
        const char* today;
        int minuteOfDay;
    };
    const Case cases[] = {
        {utc(2025, 3, 29, 23) - 1, "2025-03-29", 23 * 60 + 59},
        {utc(2025, 3, 29, 23), "2025-03-30", 0},
        {utc(2025, 3, 30, 1) - 1, "2025-03-30", 1 * 60 + 59},
        {utc(2025, 3, 30, 1), "2025-03-30", 3 * 60},
        {utc(2025, 3, 30, 22) - 1, "2025-03-30", 23 * 60 + 59},
        {utc(2025, 3, 30, 22), "2025-03-31", 0},
        {utc(2025, 10, 25, 22), "2025-10-26", 0},
        {utc(2025, 10, 26, 0, 30), "2025-10-26", 2 * 60 + 30},
        {utc(2025, 10, 26, 1, 30), "2025-10-26", 2 * 60 + 30},
        {utc(2025, 10, 26, 23) - 1, "2025-10-26", 23 * 60 + 59},
        {utc(2025, 10, 26, 23), "2025-10-27", 0},
    };
    for (const Case& c : cases) {
        test::FakeClock clock(c.at);
        EXPECT_EQ(today(), c.today) << utcText(c.at);
        EXPECT_EQ(minuteOfDayNow(c.at), c.minuteOfDay) << utcText(c.at);
    }
    // The short and the long day are each one calendar day.
    EXPECT_EQ(shiftIsoDate("2025-03-29", 1), "2025-03-30");
    EXPECT_EQ(shiftIsoDate("2025-03-29", 2), "2025-03-31");
    EXPECT_EQ(shiftIsoDate("2025-10-27", -2), "2025-10-25");
    EXPECT_EQ(parseIsoDate("2025-03-29")->daysTo(*parseIsoDate("2025-10-27")), 212);
}

// Runs the midnight timer through two days: the date must change exactly at each local
// midnight and at no other moment, whatever length the day has.
TEST(DaylightSaving, TodayMovesOnAtEachLocalMidnight) {
    struct Case {
        const char* zone;
        std::int64_t from, to;
        std::vector<std::pair<std::int64_t, std::string>> changes;
    };
    const Case cases[] = {
        {"Europe/Berlin", utc(2025, 3, 29, 19), utc(2025, 3, 31, 2),
         {{utc(2025, 3, 29, 23), "2025-03-30"}, {utc(2025, 3, 30, 22), "2025-03-31"}}},
        {"Europe/Berlin", utc(2025, 10, 25, 19), utc(2025, 10, 27, 2),
         {{utc(2025, 10, 25, 22), "2025-10-26"}, {utc(2025, 10, 26, 23), "2025-10-27"}}},
        // Santiago's clocks jump at midnight itself: 2025-09-07 starts at 01:00 (-03), and on
        // 2025-04-05 the clock goes from 23:59:59 (-03) back to 23:00 (-04).
        {"America/Santiago", utc(2025, 9, 6, 20), utc(2025, 9, 8, 6),
         {{utc(2025, 9, 7, 4), "2025-09-07"}, {utc(2025, 9, 8, 3), "2025-09-08"}}},
        {"America/Santiago", utc(2025, 4, 5, 0), utc(2025, 4, 7, 6),
         {{utc(2025, 4, 5, 3), "2025-04-05"}, {utc(2025, 4, 6, 4), "2025-04-06"}, {utc(2025, 4, 7, 4), "2025-04-07"}}},
    };
    for (const Case& c : cases) {
        LocalZone zone(c.zone);
        test::FakeClock clock(c.from);
        auto fake = std::make_unique<test::FakeDayTimer>();
        test::FakeDayTimer* timer = fake.get();
        TodaySource source(std::move(fake));
        std::vector<std::pair<std::int64_t, std::string>> seen;
        QObject::connect(&source, &TodaySource::dateChanged, [&](const QString&, const QString& current) {
            seen.emplace_back(clock.millis(), current.toStdString());
        });
        while (clock.millis() < c.to) {
            ASSERT_TRUE(timer->armed) << c.zone;
            ASSERT_GT(*timer->armed, std::chrono::milliseconds(0)) << c.zone;
            ASSERT_LE(*timer->armed, TodaySource::longestWait) << c.zone;
            clock.advanceMillis(timer->armed->count());
            timer->fire();
        }
        ASSERT_EQ(seen.size(), c.changes.size()) << c.zone << " from " << utcText(c.from);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(utcText(seen[i].first), utcText(c.changes[i].first)) << c.zone;
            EXPECT_EQ(seen[i].second, c.changes[i].second) << c.zone;
        }
    }
}
