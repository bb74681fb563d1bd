#include "core_domain/Ids.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <vector>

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

// Keys and nonces come from here too: every byte of a large buffer is written (a short read of
// the source must not leave a tail as it was), and a negative count is refused.
TEST(SecureRandomBytes, FillsTheWholeBufferAndRefusesANegativeCount) {
    std::vector<unsigned char> a(1 << 20, 0), b(1 << 20, 0);
    secureRandomBytes(a.data(), static_cast<int>(a.size()));
    secureRandomBytes(b.data(), static_cast<int>(b.size()));
    EXPECT_NE(a, b);
    // Of a megabyte of random bytes, each 4 KiB block holds a non-zero byte.
    for (std::size_t at = 0; at < a.size(); at += 4096)
        EXPECT_TRUE(std::any_of(a.begin() + at, a.begin() + at + 4096, [](unsigned char c) { return c != 0; }))
            << "block at " << at;
    EXPECT_THROW(secureRandomBytes(a.data(), -1), std::exception);
}
