#include "apps/desktop/src/app/AppVersion.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(AppTests, RunUnderAnOffscreenApplication) {
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_STREQ(zp::kAppVersion, "1.2.23");
}
