/*
 * Checks how the window channel sets the taskbar name and shows the window. A name sent by the
 * application is stored as a property on the native window and remembered in a process-wide
 * variable, and the answer is a map of result codes for each step. showWindow later applies the
 * remembered name again. The identifier result from start-up is a second process-wide variable,
 * which the tests set directly, so the fixture resets both around each test.
 */
#include "runner/MainWindow.h"
#include "runner/WindowChannel.h"
#include "runner/tests/FakeBalloonTray.h"

#include "embedding/MethodChannel.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

using namespace zp::runner;
using zp::embedding::BinaryMessenger;
using zp::embedding::MethodChannel;
using zp::embedding::MethodResult;

namespace {

class WindowChannelTest : public ::testing::Test {
protected:
    WindowChannelTest() : window(messenger, std::make_unique<test::FakeBalloonTray>()) {
        window.Create("zenplot", QPoint(10, 10), QSize(1280, 720));
        channel = OpenWindowChannel(window);
        lastTaskbarDisplayName.clear();
        aumidResult = 0;
    }
    ~WindowChannelTest() override {
        lastTaskbarDisplayName.clear();
        aumidResult = 0;
    }

    // Even an unusable name is answered as a successful call; the failure is told only by the
    // codes in the map.
    QVariantMap setName(const QVariant& name) {
        MethodResult r = app.invokeMethod("setTaskbarDisplayName", name);
        EXPECT_TRUE(r.ok);
        return r.value.toMap();
    }

    // Declared first so that it outlives the window and both channels, which are built on it.
    BinaryMessenger messenger;
    MainWindow window;
    std::unique_ptr<MethodChannel> channel;
    MethodChannel app{"zenplot/window", &messenger};
};

// Compared as a whole map, so an added or missing key fails too. The zero in hr_aumid holds
// because the fixture resets the start-up result.
const QVariantMap kInvalidNameReport{
    {"hr_store", qint64(-2147024809)}, {"hr_cmd", qint64(-2147467259)}, {"hr_name", qint64(-2147467259)},
    {"hr_commit", qint64(-2147467259)}, {"hr_read", qint64(-2147467259)}, {"hr_reg", qint64(-2147024809)},
    {"hr_aumid", qint64(0)},           {"aumid", "com.zenplot.app"},    {"readback_ok", false},
};

} // namespace

TEST_F(WindowChannelTest, AnUnusableNameGetsTheFixedFailureMapAndChangesNothing) {
    const std::pair<const char*, QVariant> cases[] = {
        {"missing", QVariant()}, {"empty", QString()}, {"a number", qint64(5)}, {"a list", QVariantList{"ZenPlot"}}};
    for (const auto& [name, arg] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(setName(arg), kInvalidNameReport);
    }
    EXPECT_TRUE(lastTaskbarDisplayName.isEmpty());
    // A window that was never shown may have no native handle yet, so the handle is tested before
    // its property is read.
    EXPECT_FALSE(window.windowHandle() && window.windowHandle()->property("zenplotRelaunchDisplayName").isValid());
}

TEST_F(WindowChannelTest, AChineseNameIsStoredReadBackAndRemembered) {
    const QString name = QString::fromUtf8("禅计划 ZenPlot 😀");
    QVariantMap report = setName(name);
    // The same nine keys as in the failure map, so the application can read both in one way.
    EXPECT_EQ(report.size(), 9);
    for (const char* key : {"hr_store", "hr_cmd", "hr_name", "hr_commit", "hr_read", "hr_aumid"})
        EXPECT_EQ(report.value(key), QVariant(qint64(0))) << key;
    // There is no identifier registry on Linux to write to.
    EXPECT_EQ(report.value("hr_reg"), QVariant(qint64(-2147467263)));
    EXPECT_EQ(report.value("aumid"), QVariant("com.zenplot.app"));
    EXPECT_EQ(report.value("readback_ok"), QVariant(true));
    EXPECT_EQ(lastTaskbarDisplayName, name);

    QWindow* native = window.windowHandle();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->property("zenplotRelaunchDisplayName").toString(), name);
    // Quoted, so a folder with blanks still relaunches this program.
    EXPECT_EQ(native->property("zenplotRelaunchCommand").toString(),
              "\"" + QCoreApplication::applicationFilePath() + "\"");
}

TEST_F(WindowChannelTest, TheStartUpIdentifierResultIsReportedInEveryMap) {
    // Set by hand to a value other than zero, to show that it is passed on both with an unusable
    // name and with a good one.
    aumidResult = -2147467259;
    EXPECT_EQ(setName(QString()).value("hr_aumid"), QVariant(qint64(-2147467259)));
    EXPECT_EQ(setName(QString("ZenPlot")).value("hr_aumid"), QVariant(qint64(-2147467259)));
}

TEST_F(WindowChannelTest, ShowWindowShowsAndAppliesTheRememberedNameAgain) {
    ASSERT_TRUE(app.invokeMethod("showWindow").ok);
    EXPECT_TRUE(window.isVisible());
    // Nothing is remembered yet, so showing the window must not put an empty name on it.
    EXPECT_TRUE(lastTaskbarDisplayName.isEmpty());
    EXPECT_FALSE(window.windowHandle()->property("zenplotRelaunchDisplayName").isValid());

    setName(QString("zenplot"));
    window.hide();
    // Without this change the old property would still be there, and the last check would pass
    // even if showWindow applied nothing.
    window.windowHandle()->setProperty("zenplotRelaunchDisplayName", "changed elsewhere");
    MethodResult r = app.invokeMethod("showWindow", QString("ignored argument"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, QVariant(true));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowHandle()->property("zenplotRelaunchDisplayName").toString(), "zenplot");
}
