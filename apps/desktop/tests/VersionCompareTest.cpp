/*
 * Pins the order of version strings, against the running version and against each other: 1 for
 * newer, 0 for equal, -1 for older or unreadable.
 */
#include "apps/desktop/src/platform/VersionCompare.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

struct VersionCase {
    const char* version;
    int expected; // against the running "1.2.23"
};

TEST(VersionCompare, AgainstTheRunningVersion) {
    // Numbers compare by value, so 1.10 is above 1.2.23 because 10 > 2. A part after "+" is
    // ignored, while "-beta" ranks below its release.
    const VersionCase cases[] = {
        {"v1.2.24", 1},   {"V1.2.24", 1},     {"1.3", 1},         {"2", 1},
        {"1.2.23", 0},    {"1.2.23+7", 0},    {"1.2.23.0", 0},    {" v1.2.23 ", 0},
        {"1.2.23+21", 0}, {"1.2.24+1", 1},    {"1.2", -1},        {"1.2.23-beta", -1},
        {"", -1},         {"garbage", -1},    {"1.x.99", -1},     {"1.2.22.9", -1},
        {"1.10", 1},      {"1.2.100", 1},     {"vv1.3", -1},      {"1..23", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.version)), c.expected) << '"' << c.version << '"';
    }
}

TEST(VersionCompare, IsSymmetricAndComparesNumbersNotText) {
    EXPECT_EQ(compareVersions("1.9", "1.10"), -1);
    EXPECT_EQ(compareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(compareVersions("1.0.0", "1"), 0);
    // Twenty nines exceed 64 bits, whose largest value is about 1.8e19.
    EXPECT_EQ(compareVersions("99999999999999999999", "1"), -1); // overflow is not a number
}

} // namespace
} // namespace zp
