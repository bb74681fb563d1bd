#include "core_domain/Ids.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace zp;

TEST(UuidV7, HasVersionVariantAndTimePrefix) {
    const std::int64_t ms = 0x0192'3456'789aLL;
    test::FakeClock clock(ms);
    std::set<std::string> seen;
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (int i = 0; i < 200; ++i) {
        std::string id = uuidV7();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        EXPECT_EQ(id.substr(0, 13), "01923456-789a");
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u) << "ids of one millisecond must still differ";
}

TEST(UuidV7, LaterMillisecondsSortLater) {
    test::FakeClock clock(1'700'000'000'000LL);
    std::string first = uuidV7();
    clock.advanceMillis(1);
    EXPECT_LT(first, uuidV7());
}
