#include "core_sync/WebDavSeed.h"

#include "core_data/tests/RepositoryFixture.h"

#include "core_sync/tests/CryptoMessage.h"

#include <gtest/gtest.h>

namespace zp {
namespace {

const Bytes key(32, 9);
const WebDavSeed fullSeed{.endpoint = "https://dav.example.com/zp", .remoteUser = "alice", .password = "s3cret-pw"};

using test::cryptoMessage;

// A sink in memory, counting its writes.
class MemorySink : public WebDavSeedSink {
public:
    std::optional<WebDavSeed> held;
    int writes = 0;
    std::optional<WebDavSeed> read() override { return held; }
    void write(const WebDavSeed& seed) override {
        held = seed;
        ++writes;
    }
};

TEST(WebDavSeeds, SealOpenAndTextForm) {
    const SyncJson sealed = sealWebDavSeed(key, fullSeed);
    EXPECT_EQ(sealed.size(), 3u);
    EXPECT_EQ(sealed.begin().key(), "iv");
    EXPECT_EQ(encodeSyncJson(sealed).find("s3cret"), std::string::npos);
    EXPECT_EQ(openWebDavSeed(key, sealed), fullSeed);
    EXPECT_EQ(openWebDavSeed(key, std::nullopt), std::nullopt);
    EXPECT_EQ(encodeSyncJson(fullSeed.toJson()),
              R"({"endpoint":"https://dav.example.com/zp","user":"alice","password":"s3cret-pw"})");

    EXPECT_EQ(fullSeed.toString(), "WebDavSeed(endpoint: https://dav.example.com/zp, remoteUser: alice, password: <redacted>)");
    EXPECT_EQ(WebDavSeed{.endpoint = "e"}.toString(), "WebDavSeed(endpoint: e, remoteUser: , password: <empty>)");
    EXPECT_EQ(WebDavSeed::fromJson(SyncJson::parse(R"({"endpoint":5,"user":"u"})")), (WebDavSeed{.remoteUser = "u"}));
}

TEST(WebDavSeeds, OpeningFailures) {
    const auto sealText = [](const std::string& text) { return seal(key, bytesFromText(text)).toJson(); };
    struct Case {
        const char* name;
        SyncJson value;
        const char* message;
    };
    const Case cases[] = {
        {"not an object", SyncJson::array(), "webdav seed must be a JSON object"},
        {"not an envelope", SyncJson::parse(R"({"iv":1})"), "sealed payload field must be base64 text"},
        {"short nonce", SyncJson::parse(R"({"iv":"AAAA","ct":"","mac":"AAAAAAAAAAAAAAAAAAAAAA=="})"),
         "webdav seed is not a sealed payload"},
        {"another key", sealWebDavSeed(Bytes(32, 1), fullSeed), "sealed payload failed authentication"},
        {"plaintext an array", sealText("[1]"), "webdav seed payload must be a JSON object"},
    };
    for (const auto& c : cases) EXPECT_EQ(cryptoMessage([&] { openWebDavSeed(key, c.value); }), c.message) << c.name;
    EXPECT_THROW(openWebDavSeed(key, sealText("{oops")), SyncJsonFormatError);
    EXPECT_THROW(openWebDavSeed(key, sealText("{\"endpoint\":\"\xff\"}")), SyncJsonFormatError);
}

TEST(WebDavSeeds, ApplyNeverReplacesSettings) {
    MemorySink sink;
    EXPECT_FALSE(applyWebDavSeed(nullptr, fullSeed));
    EXPECT_FALSE(applyWebDavSeed(&sink, std::nullopt));
    EXPECT_FALSE(applyWebDavSeed(&sink, WebDavSeed{}));
    EXPECT_EQ(sink.writes, 0);

    sink.held = WebDavSeed{};
    EXPECT_TRUE(applyWebDavSeed(&sink, fullSeed));
    EXPECT_EQ(sink.held, fullSeed);

    sink.held = WebDavSeed{.endpoint = "https://mine.example.com"};
    EXPECT_FALSE(applyWebDavSeed(&sink, fullSeed));
    EXPECT_EQ(sink.held, (WebDavSeed{.endpoint = "https://mine.example.com"}));
    EXPECT_EQ(sink.writes, 1);
}

class SyncStateSeedSink : public test::RepositoryTest {};

TEST_F(SyncStateSeedSink, KeepsEndpointAndUserButNeverThePassword) {
    SyncStateWebDavSeedSink sink(*db, "dev-a");
    EXPECT_EQ(sink.read(), std::nullopt);
    ASSERT_TRUE(applyWebDavSeed(&sink, fullSeed));
    EXPECT_EQ(sink.read(), (WebDavSeed{.endpoint = fullSeed.endpoint, .remoteUser = "alice"}));

    auto row = db->syncState().findById(std::string("webdav_endpoint"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->originDeviceId, "dev-a");
    EXPECT_EQ(row->createdAt, start);
    EXPECT_EQ(dump().find("s3cret"), std::string::npos);
    EXPECT_TRUE(log().empty());

    // Now that an endpoint is set, a second seed changes nothing.
    const std::string before = dump();
    EXPECT_FALSE(applyWebDavSeed(&sink, WebDavSeed{.endpoint = "https://other.example.com", .remoteUser = "bob"}));
    EXPECT_EQ(dump(), before);
}

TEST_F(SyncStateSeedSink, APasswordInsideTheAddressIsDroppedToo) {
    SyncStateWebDavSeedSink sink(*db, "dev-a");
    sink.write({.endpoint = "https://alice:s3cret@dav.example.com/zp", .remoteUser = "alice", .password = "pw"});
    EXPECT_EQ(sink.read()->endpoint, "https://alice@dav.example.com/zp");
    EXPECT_EQ(dump().find("s3cret"), std::string::npos);
}

} // namespace
} // namespace zp
