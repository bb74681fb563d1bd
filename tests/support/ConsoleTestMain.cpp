#include "tests/support/TestShard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    // Local-time rules are tested in one fixed zone, whatever the machine's.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    if (!zp::test::selectShard(argc, argv)) return 2;
    return RUN_ALL_TESTS();
}
