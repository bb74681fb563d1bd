/*
 * Drives the today provider with a fake clock and a hand-fired timer, so a midnight passes without
 * waiting for one. The fixture puts a TodaySource holding that timer into the container and counts
 * changes of today, of a provider derived from it and of the selected date. The tests then move
 * the clock first and fire or recheck second, since moving the clock alone makes nothing look at
 * it.
 */
#include "apps/desktop/tests/StateFixture.h"

#include <gtest/gtest.h>

using namespace zp;
using namespace std::chrono_literals;

namespace {

const Provider<std::string> yesterdayOfTodayProvider{"yesterdayOfTodayProvider", [](Ref& ref) {
    return previousIsoDate(ref.watch(todayProvider));
}};

class StateToday : public ::testing::Test {
protected:
    // Half a minute before local midnight, so the first wait must come out as exactly 30 s.
    test::FakeClock clock{test::localMillis(2025, 6, 1, 23, 59, 30)};
    test::FakeDayTimer* timer = nullptr;
    ProviderContainer c;
    int todayChanges = 0, derivedChanges = 0, selectedChanges = 0;

    void SetUp() override {
        auto fake = std::make_unique<test::FakeDayTimer>();
        // Taken before the move below, which leaves fake empty; the TodaySource owns the timer
        // from then on, and this pointer just looks at it.
        timer = fake.get();
        c.override(todaySourceProvider, std::make_shared<TodaySource>(std::move(fake)));
        c.listen(todayProvider, &c, [this] { ++todayChanges; });
        c.listen(yesterdayOfTodayProvider, &c, [this] { ++derivedChanges; });
        c.listen(selectedDateProvider, &c, [this] { ++selectedChanges; });
    }
};

} // namespace

TEST_F(StateToday, MovesOnAtLocalMidnightWithEverythingDerivedFromIt) {
    EXPECT_EQ(c.read(todayProvider), "2025-06-01");
    EXPECT_EQ(c.read(selectedDateProvider), "2025-06-01");
    ASSERT_TRUE(timer->armed);
    EXPECT_EQ(*timer->armed, 30s);

    // A timer that fires a little early changes nothing and waits for the rest.
    clock.advanceMillis(10'000);
    timer->fire();
    EXPECT_EQ(c.read(todayProvider), "2025-06-01");
    EXPECT_EQ(*timer->armed, 20s);
    EXPECT_EQ(todayChanges, 0);

    // 10 s and 25 s make 35 s from 23:59:30, so it is now 00:00:05 on 2 June.
    clock.advanceMillis(25'000);
    timer->fire();
    EXPECT_EQ(c.read(todayProvider), "2025-06-02");
    EXPECT_EQ(c.read(yesterdayOfTodayProvider), "2025-06-01");
    EXPECT_EQ(c.read(selectedDateProvider), "2025-06-02");
    EXPECT_EQ(todayChanges, 1);
    EXPECT_EQ(derivedChanges, 1);
    EXPECT_EQ(selectedChanges, 1);
    // Re-armed for the next day, but never longer than the longest wait.
    EXPECT_EQ(*timer->armed, TodaySource::longestWait);
}

TEST_F(StateToday, ClockJumpsAreNoticedAndAChosenDateStays) {
    c.read(todayProvider);
    c.set(selectedDateProvider, std::string("2025-05-20"));
    // Counts from here, so the choice made just above is not mistaken for a later move.
    selectedChanges = 0;

    // A resume two days later, or a changed system clock: the next check sees it.
    clock.advanceMillis(2 * 24 * 3600 * 1000LL);
    c.read(todaySourceProvider)->recheck();
    EXPECT_EQ(c.read(todayProvider), "2025-06-03");
    EXPECT_EQ(c.read(selectedDateProvider), "2025-05-20");
    EXPECT_EQ(selectedChanges, 0);

    // Back from 3 June to 2 June: today follows a clock set backwards too. The two-day jump
    // counted as one change and this is the second. Midnight is 16 hours off, yet the wait is cut
    // to the longest one.
    clock.setMillis(test::localMillis(2025, 6, 2, 8, 0));
    timer->fire();
    EXPECT_EQ(c.read(todayProvider), "2025-06-02");
    EXPECT_EQ(todayChanges, 2);
    EXPECT_EQ(*timer->armed, TodaySource::longestWait);
}
