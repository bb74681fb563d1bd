/*
 * Checks the reminder balloon from the channel call down to the tray. A call passes
 * HandleBubbleCall, which refuses bad arguments and otherwise hands both texts to the balloon; the
 * balloon cuts them, presents them on the tray and arms the timer that later removes the icon. The
 * outcome string travels back the same way and becomes either a result or an error code. The last
 * two tests leave the channel out and give the handler a fixed outcome, or the balloon the
 * system's own tray.
 */
#include "runner/ReminderBalloon.h"
#include "runner/tests/FakeBalloonTray.h"

#include "embedding/MethodChannel.h"

#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace zp::runner;
using zp::embedding::BinaryMessenger;
using zp::embedding::MethodCall;
using zp::embedding::MethodChannel;
using zp::embedding::MethodResult;

namespace {

// The balloon behind a real channel, so every call goes through the codec.
class ReminderBalloonTest : public ::testing::Test {
protected:
    ReminderBalloonTest() {
        auto fake = std::make_unique<test::FakeBalloonTray>();
        // Taken before the move below: the balloon owns the tray, and this pointer is only for
        // looking at it while the balloon lives.
        tray = fake.get();
        balloon = std::make_unique<ReminderBalloon>(std::move(fake));
        // This channel object is gone at the end of the statement, yet the tests still get answers
        // through app. The handler is found by the channel's name on the shared messenger, so both
        // names must match.
        MethodChannel("com.zenplot.app/pc_notify", &messenger).setMethodCallHandler([this](const MethodCall& call) {
            return HandleBubbleCall(call, [this](const QString& t, const QString& b) { return balloon->ShowReminderBalloon(t, b); });
        });
    }

    MethodResult bubble(const QVariant& args) { return app.invokeMethod("bubble", args); }
    static QVariantMap texts(const QString& title, const QString& body) { return {{"title", title}, {"body", body}}; }

    BinaryMessenger messenger;
    MethodChannel app{"com.zenplot.app/pc_notify", &messenger};
    test::FakeBalloonTray* tray = nullptr;
    std::unique_ptr<ReminderBalloon> balloon;
};

const QString kHigh = QString(QChar(0xD83D));  // first half of 😀
// One character but two UTF-16 units, which is how the limits count.
const QString kSmile = QString::fromUtf8("😀");

} // namespace

TEST_F(ReminderBalloonTest, BadArgumentsAreRefusedBeforeAnythingIsShown) {
    // The number and the bytes would turn into text if they were simply converted, so these two
    // cases show that the type itself is checked.
    const std::pair<const char*, QVariant> cases[] = {
        {"no argument", QVariant()},
        {"a list", QVariantList{"title", "body"}},
        {"a string", QString("title")},
        {"title missing", QVariantMap{{"body", "b"}}},
        {"body empty", texts("t", "")},
        {"title empty", texts("", "b")},
        {"title not a string", QVariantMap{{"title", qint64(1)}, {"body", "b"}}},
        {"body as bytes", QVariantMap{{"title", "t"}, {"body", QByteArray("b")}}},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        MethodResult r = bubble(args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, "bad_args");
        EXPECT_EQ(r.errorMessage, "bubble needs a non-empty title and body");
        EXPECT_FALSE(r.errorDetails.isValid());
    }
    EXPECT_TRUE(tray->shown.isEmpty());
    // The arguments are good here, so only the method name can be the reason for the refusal.
    EXPECT_TRUE(app.invokeMethod("toast", texts("t", "b")).notImplemented);
}

TEST_F(ReminderBalloonTest, TextsAreCutToTheirLimitsWithoutSplittingASurrogatePair) {
    struct Case {
        const char* name;
        QString title, body;
        qsizetype tip, balloonTitle, balloonText;
    };
    // The three numbers are the expected lengths in UTF-16 units of tip, balloon title and text;
    // the plain limits are 127, 63 and 255. With 62 letters before the smile, a cut at 63 would
    // keep only its first half, so the title ends at 62. With 253 letters before it, the smile
    // fills units 254 and 255 and stays, and only the x is dropped.
    const Case cases[] = {
        {"short texts whole", QString::fromUtf8("喝水"), QString::fromUtf8("该喝水了 😀"), 2, 2, 7},
        {"long title", QString(200, 'a'), "b", 127, 63, 1},
        {"63rd unit opens a pair", QString(62, 'a') + kSmile + QString(80, 'c'), "b", 127, 62, 1},
        {"127th unit opens a pair", QString(126, 'a') + kSmile, "b", 126, 63, 1},
        {"body of exactly 255", "t", QString(255, 'b'), 1, 1, 255},
        {"body of 256", "t", QString(256, 'b'), 1, 1, 255},
        {"255th unit opens a pair", "t", QString(254, 'b') + kSmile, 1, 1, 254},
        {"pair ending at the limit stays", "t", QString(253, 'b') + kSmile + "x", 1, 1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tray->shown.clear();
        MethodResult r = bubble(texts(c.title, c.body));
        ASSERT_TRUE(r.ok) << r.errorCode.toStdString();
        EXPECT_EQ(r.value, QVariant("OK"));
        ASSERT_EQ(tray->shown.size(), 1);
        const auto& s = tray->shown[0];
        // The tip and the balloon title are both cut from the one title, each to its own limit.
        EXPECT_EQ(s.tip, c.title.left(c.tip));
        EXPECT_EQ(s.title, c.title.left(c.balloonTitle));
        EXPECT_EQ(s.body, c.body.left(c.balloonText));
        EXPECT_FALSE(s.tip.endsWith(kHigh) || s.title.endsWith(kHigh) || s.body.endsWith(kHigh));
    }
}

TEST_F(ReminderBalloonTest, TheIconGoesTenSecondsAfterTheLatestBalloon) {
    ASSERT_TRUE(bubble(texts("a", "first")).ok);
    EXPECT_TRUE(balloon->iconAdded());
    EXPECT_TRUE(balloon->removalTimer().isActive());
    EXPECT_TRUE(balloon->removalTimer().isSingleShot());
    EXPECT_EQ(balloon->removalTimer().interval(), 10000);

    // The second balloon reuses the icon.
    ASSERT_TRUE(bubble(texts("b", "second")).ok);
    EXPECT_EQ(tray->shown.size(), 2);
    EXPECT_EQ(tray->removals, 0);

    // Called directly instead of waiting ten seconds. The real timer is still running at this
    // point, so the handler also has to stop it.
    balloon->onRemovalTimer();
    EXPECT_FALSE(balloon->iconAdded());
    EXPECT_FALSE(balloon->removalTimer().isActive());
    EXPECT_EQ(tray->removals, 1);

    // Back from "sink without icon" to a shown balloon.
    ASSERT_TRUE(bubble(texts("c", "third")).ok);
    EXPECT_TRUE(balloon->iconAdded());
}

TEST_F(ReminderBalloonTest, ARefusedIconLeavesNothingBehind) {
    ASSERT_TRUE(bubble(texts("a", "shown")).ok);
    tray->refuse = true;
    MethodResult r = bubble(texts("b", "refused"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, "shell_notify_icon");
    EXPECT_EQ(r.errorMessage, "PC reminder bubble could not be delivered");
    EXPECT_FALSE(balloon->iconAdded());
    // The one removal is the icon of the first balloon, which must not stay behind when the second
    // is refused.
    EXPECT_EQ(tray->removals, 1);
}

TEST(ReminderBalloonOutcomeTest, FailedOutcomesBecomeErrorCodes) {
    // The code is what follows "ERR:", so "ERR:set_timer" gives "set_timer". Text without that
    // prefix is used as it is, and when nothing is left the code is "bubble_failed".
    const std::pair<QString, QString> cases[] = {
        {"ERR:set_timer", "set_timer"}, {"ERR:bad_utf8", "bad_utf8"}, {"ERR:create_window", "create_window"},
        {"odd", "odd"},                  {"ERR:", "bubble_failed"},   {"", "bubble_failed"},
    };
    for (const auto& [outcome, code] : cases) {
        SCOPED_TRACE(outcome.toStdString());
        // The copy in the capture is needed because C++17 does not let a lambda capture a
        // structured binding by its name.
        MethodResult r = HandleBubbleCall({"bubble", QVariantMap{{"title", "t"}, {"body", "b"}}},
                                          [outcome = outcome](const QString&, const QString&) { return outcome; });
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.errorCode, code);
        EXPECT_EQ(r.errorMessage, "PC reminder bubble could not be delivered");
    }
}

TEST(ReminderBalloonOutcomeTest, WithoutANotificationAreaTheShellRefuses) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this platform has a notification area";
    ReminderBalloon balloon(makeSystemBalloonTray());
    // This is the balloon's own outcome, still with the prefix that the handler would take off.
    EXPECT_EQ(balloon.ShowReminderBalloon("t", "b"), "ERR:shell_notify_icon");
    EXPECT_FALSE(balloon.iconAdded());
    EXPECT_FALSE(balloon.removalTimer().isActive());
}
