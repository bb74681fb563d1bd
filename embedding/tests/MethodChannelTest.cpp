/*
 * Drives both ends of a method channel inside one process: two channels with the same name on one
 * messenger act as host and caller. invokeMethod gives its result straight back, so each test
 * reads the outcome right after the call. A result is a success with a value, an error with a
 * code, or notImplemented, and the tests keep these three apart. Bad bytes are tried in both
 * directions, as a request and as a reply.
 */
#include "embedding/MethodChannel.h"

#include <gtest/gtest.h>

using namespace zp::embedding;

TEST(MethodChannelTest, WithoutAHostOrAHandlerACallIsNotImplemented) {
    MethodChannel hostless("zenplot/window");
    MethodResult r = hostless.invokeMethod("showWindow");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.notImplemented);
    EXPECT_EQ(r.errorMessage, "No implementation found for method showWindow on channel zenplot/window");

    // A messenger on which nobody registered the channel's name gives the same outcome as having
    // no messenger.
    BinaryMessenger messenger;
    MethodChannel unanswered("com.zenplot.app/pc_notify", &messenger);
    EXPECT_TRUE(unanswered.invokeMethod("bubble").notImplemented);
}

TEST(MethodChannelTest, HandlerRepliesReachTheCallerThroughTheCodec) {
    BinaryMessenger messenger;
    MethodChannel host("demo", &messenger);
    QList<MethodCall> seen;
    host.setMethodCallHandler([&](const MethodCall& call) {
        seen.append(call);
        if (call.method == "echo") return MethodResult::success(call.arguments);
        if (call.method == "fail") return MethodResult::error("boom", "it failed");
        return MethodResult::missingImplementation(call.method, "demo");
    });

    MethodChannel app("demo", &messenger);
    QVariantMap payload{{"n", qint64(3)}, {"s", QString("é")}, {"l", QVariantList{1.0, QByteArray("x")}}};
    MethodResult echoed = app.invokeMethod("echo", payload);
    ASSERT_TRUE(echoed.ok);
    EXPECT_EQ(echoed.value, QVariant(payload));

    MethodResult failed = app.invokeMethod("fail");
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.notImplemented);
    EXPECT_EQ(failed.errorCode, "boom");
    EXPECT_EQ(failed.errorMessage, "it failed");

    // The handler's own missingImplementation looks to the caller just like an absent handler, but
    // the call did reach it, so seen holds three calls.
    EXPECT_TRUE(app.invokeMethod("other").notImplemented);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].method, "echo");

    // A null handler removes the name from the messenger itself, so the app channel, which was not
    // touched, finds nobody to answer.
    host.setMethodCallHandler(nullptr);
    EXPECT_FALSE(messenger.hasMessageHandler("demo"));
    EXPECT_TRUE(app.invokeMethod("echo", 1).notImplemented);
}

TEST(MethodChannelTest, MalformedTrafficNeverReachesTheHandler) {
    BinaryMessenger messenger;
    bool called = false;
    MethodChannel("demo", &messenger).setMethodCallHandler([&](const MethodCall&) {
        called = true;
        return MethodResult::success();
    });
    // 07 opens a string, but its size is incomplete, so no call can be decoded and the sender gets
    // no reply.
    EXPECT_FALSE(messenger.send("demo", QByteArray::fromHex("07ff")).has_value());
    EXPECT_FALSE(called);

    // A host answering garbage shows up as an error, not as a success.
    messenger.setMessageHandler("garbage", [](const QByteArray&) { return QByteArray::fromHex("09"); });
    // 09 is neither the success byte 00 nor the error byte 01 of an envelope. The decoding failure
    // comes back as a result instead of being thrown at the caller.
    MethodResult r = MethodChannel("garbage", &messenger).invokeMethod("x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, "codec_error");
}
