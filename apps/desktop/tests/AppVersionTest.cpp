#include "apps/desktop/src/app/AppVersion.h"

#include <QApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(AppTests, RunUnderAnOffscreenApplication) {
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    // Three numbers, as release manifests write them.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(QString::fromLatin1(zp::kAppVersion)).hasMatch())
        << zp::kAppVersion;
}
