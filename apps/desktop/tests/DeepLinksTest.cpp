#include "apps/desktop/src/platform/DeepLinks.h"

#include "embedding/MethodChannel.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

TEST(DeepLinks, ListenerGetsTrimmedLinksAndEveryCallIsAnsweredWithNothing) {
    embedding::BinaryMessenger messenger;
    std::vector<std::string> links;
    listenDeepLink([&](const std::string& link) { links.push_back(link); }, &messenger);
    embedding::MethodChannel host(deepLinkChannelName, &messenger);
    for (const QVariant& argument : {QVariant(" zenplot://pair?v=1 \n"), QVariant("   "), QVariant(42), QVariant()}) {
        const auto result = host.invokeMethod("onDeepLink", argument);
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(result.value.isValid() && !result.value.isNull());
    }
    EXPECT_TRUE(host.invokeMethod("somethingElse", "zenplot://x").ok);
    EXPECT_EQ(links, (std::vector<std::string>{"zenplot://pair?v=1"}));

    stopListeningDeepLink(&messenger);
    EXPECT_TRUE(host.invokeMethod("onDeepLink", "zenplot://again").notImplemented);
    EXPECT_EQ(links.size(), 1u);
}

TEST(DeepLinks, InitialLinkIsNoneUnlessAHostGivesAText) {
    // The desktop: no host on the channel.
    EXPECT_EQ(readInitialDeepLink(), std::nullopt);

    embedding::BinaryMessenger messenger;
    embedding::MethodChannel channel(deepLinkChannelName, &messenger);
    EXPECT_EQ(readInitialDeepLink(&messenger), std::nullopt);
    struct Case {
        embedding::MethodResult answer;
        std::optional<std::string> link;
    };
    for (const Case& c : {Case{embedding::MethodResult::success(" zenplot://pair?v=1 "), "zenplot://pair?v=1"},
                          Case{embedding::MethodResult::success("  "), std::nullopt},
                          Case{embedding::MethodResult::success(), std::nullopt},
                          Case{embedding::MethodResult::error("boom", "failed"), std::nullopt}}) {
        channel.setMethodCallHandler([&](const embedding::MethodCall& call) {
            EXPECT_EQ(call.method, "getInitialLink");
            return c.answer;
        });
        EXPECT_EQ(readInitialDeepLink(&messenger), c.link);
    }
}

} // namespace
