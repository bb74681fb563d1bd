// Test entry for widget tests: one offscreen QApplication for the whole binary.
#include "tests/support/TestShard.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Local-time rules are tested in one fixed zone, whatever the machine's.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!zp::test::selectShard(argc, argv)) return 2;
    return RUN_ALL_TESTS();
}
