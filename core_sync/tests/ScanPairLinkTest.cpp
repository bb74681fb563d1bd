/*
 * Builds pairing links and parses them back under a fake clock, so expiry can be tested to the
 * millisecond. Most cases start from one good link made by link() and change a single part with
 * replaced(), so a refusal can be traced to that part. The last case is separate and checks which
 * network addresses are offered as LAN candidates.
 */
#include "core_sync/ScanPairLink.h"

#include "core_sync/SyncCrypto.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <regex>

namespace zp {
namespace {

constexpr std::int64_t now = 1'750'000'000'000LL;

class ScanPairLinkTest : public ::testing::Test {
protected:
    test::FakeClock clock{now};
    // The bytes encode to a repeated "+/v7". A "+" left unescaped in a query may be read back as a
    // space, so this key tests the escaping.
    const std::string key = base64Encode(Bytes(32, 0xfb)); // holds "+" and "/"

    std::string link(const std::string& host = "192.168.1.20", std::int64_t port = 41338,
                     const std::string& name = "Desk") {
        return buildScanPairUri("dev-b", name, host, "5RZP-GFBU-ONFX-G3VM", port, "c2FsdA==", key);
    }
    // The pattern is a regular expression and every match is replaced. If nothing matches, the
    // link comes back unchanged and still valid, so a mistyped pattern makes a refusal check fail
    // instead of passing unnoticed.
    static std::string replaced(std::string text, const std::string& pattern, const std::string& with) {
        return std::regex_replace(text, std::regex(pattern), with);
    }
};

TEST_F(ScanPairLinkTest, BuiltLinkParsesBackWithAwkwardHostAndName) {
    const std::string text = buildScanPairUri("dev b&c", "Ann's desk & co", "host name&x", "5RZP-GFBU-ONFX-G3VM",
                                              41338, "c2FsdA==", key);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(text.rfind("zenplot://pair?v=1&host=host%20name%26x&port=41338&mc=5RZP-GFBU-ONFX-G3VM&did=", 0), 0u)
        << text;
    EXPECT_NE(text.find("&exp=" + std::to_string(now + 600'000)), std::string::npos);
    const auto payload = parseScanPairUri("  " + text + "\n");
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, (ScanPairPayload{.version = 1, .host = "host name&x", .port = 41338,
                                         .machineCode = "5RZP-GFBU-ONFX-G3VM", .deviceId = "dev b&c",
                                         .name = "Ann's desk & co", .salt = "c2FsdA==", .key = key,
                                         .expiresAtMillis = now + 600'000}));
    const std::string shown = payload->toString();
    EXPECT_EQ(shown.find(key), std::string::npos);
    // The salt is searched for without its "==" padding, so it would be found even if the padding
    // were printed in escaped form.
    EXPECT_EQ(shown.find("c2FsdA"), std::string::npos);
    // The fixed time is 15:06:40 UTC, so expiry falls at 15:16:40 UTC. The expected 23:16:40 is
    // that moment on a clock eight hours ahead of UTC.
    EXPECT_NE(shown.find("exp=2025-06-15T23:16:40.000"), std::string::npos) << shown;
}

TEST_F(ScanPairLinkTest, LinkExpiresAfterTenMinutes) {
    const std::string text = link();
    // The limit is exclusive: at 599,999 ms the link still parses, at exactly 600,000 ms it does
    // not.
    clock.advanceMillis(599'999);
    EXPECT_TRUE(parseScanPairUri(text));
    clock.advanceMillis(1);
    EXPECT_FALSE(parseScanPairUri(text));
    clock.advanceMillis(1000);
    EXPECT_FALSE(parseScanPairUri(text));
}

TEST_F(ScanPairLinkTest, RefusesLinksThatFailAnyCheck) {
    const std::string good = link();
    const std::vector<std::string> bad = {
        "",
        "   ",
        replaced(good, "^zenplot://pair", "https://pair"),
        replaced(good, "^zenplot://pair", "zenplot://peer"),
        replaced(good, "v=1", "v=2"),
        replaced(good, "host=[^&]*", "host=%20"),
        link("192.168.1.20", 0),
        link("192.168.1.20", 70000),
        replaced(good, "port=41338", "port=4x"),
        replaced(good, "&mc=[^&]*", "&mc="),
        replaced(good, "&did=[^&]*", "&did="),
        replaced(good, "&salt=[^&]*", ""),
        replaced(good, "&key=[^&]*", "&key=" + base64Encode(Bytes(16, 1))),
        replaced(good, "&key=[^&]*", "&key=not-base64"),
        replaced(good, "&exp=[0-9]*", "&exp=soon"),
        replaced(good, "&exp=[0-9]*", "&exp=8640000000000001"),
        "zenplot://pair?v=1&host=%zz",
    };
    // The link text is printed on failure, since the entries carry no labels. The last exp value
    // in the list is one above the largest accepted, which the next case parses.
    for (const auto& text : bad) EXPECT_FALSE(parseScanPairUri(text)) << text;
}

TEST_F(ScanPairLinkTest, ReadsLenientPartsAsTheParserDoes) {
    // An empty name falls back to the machine code; capitals in scheme and host pass.
    auto noName = parseScanPairUri(link("192.168.1.20", 41338, "  "));
    ASSERT_TRUE(noName);
    EXPECT_EQ(noName->name, "5RZP-GFBU-ONFX-G3VM");
    EXPECT_TRUE(parseScanPairUri(replaced(link(), "^zenplot://pair", "ZENPLOT://PAIR")));
    // The first of repeated keys counts.
    auto repeated = parseScanPairUri(link() + "&host=10.0.0.9&v=2");
    ASSERT_TRUE(repeated);
    // The appended v=2 is ignored as well; had it counted, the link would have been refused.
    EXPECT_EQ(repeated->host, "192.168.1.20");
    EXPECT_TRUE(parseScanPairUri(replaced(link(), "&exp=[0-9]*", "&exp=8640000000000000")));
}

TEST(LanCandidates, DropsVirtualAndLocalAddressesAndRepeats) {
    const std::vector<LanCandidate> listed = {
        {"Ethernet", " 192.168.1.20 "},
        {"Wi-Fi", "192.168.1.20"},
        {"Wi-Fi", "fe80::1"},
        {"Wi-Fi", "169.254.10.2"},
        {"Ethernet", "127.0.0.1"},
        {"Ethernet", "0.0.0.0"},
        {"Ethernet", " "},
        {"vEthernet (Default Switch)", "172.20.0.1"},
        {"VMware Network Adapter VMnet8", "192.168.50.1"},
        {"my vmWARE bridge", "192.168.51.1"},
        {"Hyper-V Virtual Ethernet", "172.21.0.1"},
        {"Loopback Pseudo-Interface", "10.9.9.9"},
        {"Wi-Fi", "2001:db8::5"},
        {"eth1", "10.0.0.7"},
    };
    EXPECT_EQ(selectLanCandidates(listed), (std::vector<std::string>{"192.168.1.20", "fe80::1", "2001:db8::5", "10.0.0.7"}));
    EXPECT_EQ(LanCandidate({"eth1", "10.0.0.7"}).toString(), "LanCandidate(eth1 -> 10.0.0.7)");
}

} // namespace
} // namespace zp
