#include "apps/desktop/src/foundation/AppVersion.h"

#include <QApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(AppTests, RunUnderAnOffscreenApplication) {
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    // Three numbers, as release manifests write them.
    const QRegularExpression threeNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(threeNumbers.match(QString::fromLatin1(zp::kAppVersion)).hasMatch()) << zp::kAppVersion;
}
