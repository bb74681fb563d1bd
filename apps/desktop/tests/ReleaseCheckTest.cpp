/*
 * Runs GitHubReleaseChecker against a local HTTP server and checks how answers, silence and a
 * missing server turn into a ReleaseCheckResult. The helper checkAgainst builds a checker for
 * installed version 1.2.23, starts one check and waits for its future, so a test registers its
 * route first and then passes the URL. The silent-server test builds its own checker instead,
 * because it hands in manual timers and fires them itself.
 */
#include "apps/desktop/src/platform/ReleaseChecker.h"
#include "tests/support/AwaitFuture.h"
#include "core_sync/tests/LanTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

using namespace std::chrono_literals;
using test::LocalHttpResponse;

struct ReleaseCase {
    const char* name;
    LocalHttpResponse response;
    ReleaseCheckStatus expected;
    std::optional<QString> tag;
};

// The wait of 5 s outlasts the default pause limit of 2 s. A future that is still unfinished
// yields a default result, because calling result() on it would block the test.
ReleaseCheckResult checkAgainst(const QUrl& url, std::chrono::milliseconds timeout = 2s) {
    GitHubReleaseChecker checker(url, timeout, QStringLiteral("1.2.23"));
    auto future = checker.check();
    EXPECT_TRUE(test::awaitFuture(future, 5s));
    return future.isFinished() ? future.result() : ReleaseCheckResult{};
}

TEST(ReleaseCheck, AnswersOfTheReleaseService) {
    // A higher tag gives newer, an equal or lower one upToDate; the suffix in 1.2.23+22 does not
    // make it newer than 1.2.23. Valid JSON without a usable text tag means noRelease, while JSON
    // or UTF-8 that cannot be read is a networkError. Among the error codes here 404 alone means
    // noRelease.
    const ReleaseCase cases[] = {
        {"newer tag", {200, R"({"tag_name":"v1.2.24","name":"x"})"}, ReleaseCheckStatus::newer, "v1.2.24"},
        {"same tag", {200, R"({"tag_name":"v1.2.23"})"}, ReleaseCheckStatus::upToDate, "v1.2.23"},
        {"build suffix", {200, R"({"tag_name":"1.2.23+22"})"}, ReleaseCheckStatus::upToDate, "1.2.23+22"},
        {"older tag", {200, R"({"tag_name":"1.1.0"})"}, ReleaseCheckStatus::upToDate, "1.1.0"},
        {"no release", {404, R"({"message":"Not Found"})"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"rate limited", {403, R"({"message":"rate limit"})"}, ReleaseCheckStatus::networkError, std::nullopt},
        {"server error", {500, "oops"}, ReleaseCheckStatus::networkError, std::nullopt},
        {"redirect", {302, ""}, ReleaseCheckStatus::networkError, std::nullopt},
        {"a list", {200, R"([{"tag_name":"v9"}])"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"a bare text", {200, R"("v9.0.0")"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"tag missing", {200, R"({"name":"v9"})"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"tag empty", {200, R"({"tag_name":""})"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"tag blank", {200, R"({"tag_name":"  "})"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"tag a number", {200, R"({"tag_name":124})"}, ReleaseCheckStatus::noRelease, std::nullopt},
        {"malformed json", {200, R"({"tag_name":)"}, ReleaseCheckStatus::networkError, std::nullopt},
        {"malformed utf-8", {200, "{\"tag_name\":\"v1.2.24\xff\"}"}, ReleaseCheckStatus::networkError, std::nullopt},
        {"chunked body", {200, R"({"tag_name":"v2.0.0"})", "application/json", true}, ReleaseCheckStatus::newer,
         "v2.0.0"},
    };
    test::LocalHttpServer server;
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index: the third case is served at /case/2. Separate paths let one server answer the
        // whole table.
        const std::string path = "/case/" + std::to_string(&c - cases);
        server.route(path, c.response);
        const ReleaseCheckResult r = checkAgainst(QUrl(QString::fromStdString(server.url(path))));
        EXPECT_EQ(r.status, c.expected) << c.name << ": " << toText(r.status).toStdString();
        EXPECT_EQ(r.tagName, c.tag) << c.name;
    }
}

TEST(ReleaseCheck, SendsItsNameAndTheApiMediaType) {
    test::LocalHttpServer server;
    server.route("/latest", {200, R"({"tag_name":"v1.2.23"})"});
    const auto r = checkAgainst(QUrl(QString::fromStdString(server.url("/latest"))));
    EXPECT_EQ(r.latestVersion(), QStringLiteral("1.2.23"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "zenplot/1.2.23");
    EXPECT_EQ(requests[0].headers.at("accept"), "application/vnd.github+json");
}

// The server takes the request and never answers; the exchange waits until one of its two
// limits runs out: the pause (the check's timeout) or the whole exchange (three times it).
TEST(ReleaseCheck, ASilentServerIsANetworkErrorWithinTheLimit) {
    // Index 0 fires the pause of 200 ms, index 1 the whole exchange of 3 × 200 = 600 ms; either
    // must end the check on its own.
    for (const std::size_t limit : {0u, 1u}) {
        test::LocalHttpServer server;
        server.route("/latest", {.hang = true});
        test::ManualTimers timers;
        GitHubReleaseChecker checker(QUrl(QString::fromStdString(server.url("/latest"))), 200ms,
                                     QStringLiteral("1.2.23"), timers.factory());
        auto future = checker.check();
        ASSERT_EQ(timers.waiting(), (std::vector<long long>{200, 600}));
        // The request has to reach the server first, or the timer would end a check that was still
        // connecting.
        ASSERT_TRUE(test::spinUntil([&] { return server.requests().size() == 1; }));
        EXPECT_FALSE(future.isFinished()) << limit;
        // The callback is taken out of the timer before it runs, so it cannot run a second time.
        std::exchange(timers.started[limit]->fire, nullptr)();
        ASSERT_TRUE(test::awaitFuture(future, 5s)) << limit;
        EXPECT_EQ(future.result(), ReleaseCheckResult::networkError()) << limit;
        EXPECT_TRUE(timers.waiting().empty()) << limit;
    }
}

TEST(ReleaseCheck, NoServerIsANetworkError) {
    std::string url;
    {
        // The server lives just long enough to give its address; after this block nothing listens
        // there.
        test::LocalHttpServer closed;
        url = closed.url("/latest");
    }
    EXPECT_EQ(checkAgainst(QUrl(QString::fromStdString(url))), ReleaseCheckResult::networkError());
}

TEST(ReleaseCheck, LatestVersionDropsBlanksAndOneV) {
    EXPECT_EQ((ReleaseCheckResult{ReleaseCheckStatus::newer, "  v1.3.0 "}.latestVersion()), QStringLiteral("1.3.0"));
    // One leading v is dropped, not a run of them: vv2 becomes v2.
    EXPECT_EQ((ReleaseCheckResult{ReleaseCheckStatus::newer, "vv2"}.latestVersion()), QStringLiteral("v2"));
    EXPECT_EQ(ReleaseCheckResult::noRelease().latestVersion(), std::nullopt);
    EXPECT_EQ(toText(ReleaseCheckStatus::upToDate), "ReleaseCheckStatus.upToDate");
}

} // namespace
} // namespace zp
