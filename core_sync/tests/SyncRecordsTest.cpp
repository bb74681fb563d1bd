/*
 * Fixes the JSON form of the sync, pairing and discovery records and how tolerant their readers
 * are. Writers are compared as exact text; readers are fed missing, mistyped and out-of-range
 * values, and then what the writers produce. Plain fields fall back to defaults, while optional
 * ones mostly throw on a wrong type. The last two tests cover machine codes and the nesting limit,
 * which parseSyncJson enforces ahead of the parser.
 */
#include "core_sync/SyncRecords.h"

#include <gtest/gtest.h>

#include <limits>

namespace zp {
namespace {

SyncJson parse(const std::string& text) { return SyncJson::parse(text); }

TEST(SyncRecords, WritersKeepTheWireKeyOrder) {
    // The payload has title before done, which is not alphabetical, so a writer that sorted keys
    // would fail.
    const SyncOp op{.entityTable = "todo", .entityId = "t1", .op = "upsert",
                    .payload = parse(R"({"title":"A","done":0})"), .lamport = 3, .deviceId = "dev-a",
                    .createdAt = 1000};
    const std::string opText = R"({"entityTable":"todo","entityId":"t1","op":"upsert",)"
                               R"("payload":{"title":"A","done":0},"lamport":3,"deviceId":"dev-a","createdAt":1000})";
    struct Case {
        const char* name;
        SyncJson json;
        std::string text;
    };
    // Optional fields that are unset are left out, not written as null: the reply without an error
    // has no error key. Plain fields are written even when unset, as with conflicts 0 and an empty
    // ops list.
    const Case cases[] = {
        {"op", op.toJson(), opText},
        {"request", SyncRequest{.v = 1, .cursor = {2, "dev-b"}, .ops = {op}}.toJson(),
         R"({"v":1,"cursor":{"lamport":2,"deviceId":"dev-b"},"ops":[)" + opText + "]}"},
        {"reply without error", SyncResponse{.v = 1, .ok = true, .cursor = {5, "d"}, .applied = 2}.toJson(),
         R"({"v":1,"ok":true,"cursor":{"lamport":5,"deviceId":"d"},"applied":2,"conflicts":0,"ops":[]})"},
        {"reply with error", SyncResponse{.v = 1, .error = "unauthorized"}.toJson(),
         R"({"v":1,"ok":false,"cursor":{"lamport":0,"deviceId":""},"applied":0,"conflicts":0,"ops":[],)"
         R"("error":"unauthorized"})"},
        {"hello", HelloResponse{.deviceId = "d", .machineCode = "AAAA-BBBB-CCCC-DDDD"}.toJson(),
         R"({"v":1,"ok":true,"deviceId":"d","machineCode":"AAAA-BBBB-CCCC-DDDD","protocolVersion":1})"},
        {"pair request",
         PairRequest{.v = 1, .machineCode = "m", .password = "p", .deviceId = "d", .displayName = "n",
                     .nonce = "00"}.toJson(),
         R"({"v":1,"machineCode":"m","password":"p","deviceId":"d","displayName":"n","nonce":"00"})"},
        {"pair refusal", PairResponse{.ok = false, .protocolVersion = 1, .error = "bad_password"}.toJson(),
         R"({"ok":false,"protocolVersion":1,"error":"bad_password"})"},
        {"pair success",
         PairResponse{.ok = true, .deviceId = "d", .machineCode = "m", .salt = "s", .protocolVersion = 1,
                      .webdav = parse(R"({"iv":"a"})")}.toJson(),
         R"({"ok":true,"deviceId":"d","machineCode":"m","salt":"s","protocolVersion":1,"webdav":{"iv":"a"}})"},
        {"seed delivery",
         PairSeedDelivery{.deviceId = "d", .nonce = "n", .machineCode = "m", .webdav = parse(R"({"ct":"x"})")}
             .toJson(),
         R"({"v":1,"deviceId":"d","nonce":"n","machineCode":"m","webdav":{"ct":"x"}})"},
        {"probe", DiscoveryRequest{.v = 1, .nonce = "ab"}.toJson(), R"({"v":1,"nonce":"ab"})"},
        {"answer",
         DiscoveryResponse{.v = 1, .deviceId = "d", .machineCode = "m", .displayName = "PC", .httpPort = 41338,
                           .protocolVersion = 1}.toJson(),
         R"({"v":1,"deviceId":"d","machineCode":"m","displayName":"PC","httpPort":41338,"protocolVersion":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeSyncJson(c.json), c.text) << c.name;
}

TEST(SyncRecords, LenientReadersFillDefaults) {
    EXPECT_EQ(SyncOp::fromJson(SyncJson::object()), SyncOp{});
    // A value of the wrong type reads the same as a missing one: the array, the number and the
    // null all leave the defaults in place.
    EXPECT_EQ(SyncOp::fromJson(parse(R"({"payload":[1],"entityId":5,"op":null})")), SyncOp{});

    struct IntCase {
        const char* json;
        std::int64_t lamport;
    };
    // Fractions are cut toward zero, so -7.9 gives -7 and not -8. Numbers beyond the range stop at
    // its end, as 1e30 does, because converting such a double directly is undefined in C++.
    // Strings, booleans, arrays and null give 0. The last case is exactly the minimum and needs no
    // clamping.
    const IntCase ints[] = {
        {R"({"lamport":7})", 7},
        {R"({"lamport":7.9})", 7},
        {R"({"lamport":-7.9})", -7},
        {R"({"lamport":7.0})", 7},
        {R"({"lamport":7e0})", 7},
        {R"({"lamport":"7"})", 0},
        {R"({"lamport":true})", 0},
        {R"({"lamport":[7]})", 0},
        {R"({"lamport":null})", 0},
        {R"({"lamport":1e30})", std::numeric_limits<std::int64_t>::max()},
        {R"({"lamport":18446744073709551615})", std::numeric_limits<std::int64_t>::max()},
        {R"({"lamport":-9223372036854775808})", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : ints) EXPECT_EQ(SyncOp::fromJson(parse(c.json)).lamport, c.lamport) << c.json;
    EXPECT_EQ(SyncOp::fromJson(parse(R"({"createdAt":null})")).createdAt, 0);

    // List entries that are not objects are dropped one by one, so only the middle of the three
    // remains, and a cursor that is a string reads as the empty cursor.
    const auto request = SyncRequest::fromJson(parse(R"({"v":1,"cursor":"x","ops":[1,{"op":"upsert"},"x"]})"));
    ASSERT_EQ(request.ops.size(), 1u);
    EXPECT_EQ(request.ops[0].op, "upsert");
    EXPECT_EQ(request.cursor, SyncCursor{});
    EXPECT_TRUE(SyncRequest::fromJson(parse(R"({"ops":{"op":"upsert"}})")).ops.empty());

    // Only the JSON value true counts as success; the number 1 and the string "true" do not.
    for (const char* ok : {R"("true")", "1", "null", "false"})
        EXPECT_FALSE(SyncResponse::fromJson(parse(std::string(R"({"ok":)") + ok + "}")).ok) << ok;
    EXPECT_TRUE(SyncResponse::fromJson(parse(R"({"ok":true})")).ok);
    EXPECT_FALSE(PairResponse::fromJson(parse(R"({"ok":1})")).ok);

    EXPECT_EQ(DiscoveryResponse::fromJson(parse(R"({"httpPort":"41338","deviceId":1})")), DiscoveryResponse{});
    EXPECT_EQ(PairRequest::fromJson(parse(R"({"password":{"a":1}})")).password, "");
}

TEST(SyncRecords, StrictOptionalFieldsFailOnAnotherType) {
    EXPECT_THROW(SyncResponse::fromJson(parse(R"({"ok":false,"error":5})")), SyncRecordTypeError);
    EXPECT_EQ(SyncResponse::fromJson(parse(R"({"error":null})")).error, std::nullopt);
    EXPECT_EQ(SyncResponse::fromJson(parse(R"({"error":"bad_signature"})")).error, "bad_signature");

    // Optional fields are stricter than the plain ones above: 1.0 is refused although it is whole,
    // and a number too large for 64 signed bits throws instead of being clamped.
    for (const char* bad : {R"({"protocolVersion":1.0})", R"({"protocolVersion":"1"})", R"({"deviceId":5})",
                            R"({"machineCode":true})", R"({"salt":[]})", R"({"error":{}})",
                            R"({"protocolVersion":18446744073709551615})"})
        EXPECT_THROW(PairResponse::fromJson(parse(bad)), SyncRecordTypeError) << bad;

    // Null counts as absent. The webdav field is the exception among the optional ones here: a
    // string in it is dropped without an error.
    const auto read = PairResponse::fromJson(parse(R"({"ok":true,"deviceId":null,"protocolVersion":1,"webdav":"x"})"));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.deviceId, std::nullopt);
    EXPECT_EQ(read.protocolVersion, 1);
    EXPECT_EQ(read.webdav, std::nullopt);
}

TEST(SyncRecords, ReadersTakeBackWhatWritersWrite) {
    const SyncOp op{.entityTable = "plan_item", .entityId = "p", .op = "delete",
                    .payload = parse(R"({"deleted_at":9})"), .lamport = 4, .deviceId = "设备", .createdAt = 8};
    const SyncResponse reply{.v = 1, .ok = true, .cursor = {4, "设备"}, .applied = 1, .conflicts = 2, .ops = {op},
                             .error = "x"};
    // The reply goes through encoded text, so the non-ASCII device id is tested in the encoding
    // too; the request below goes through JSON values only.
    EXPECT_EQ(SyncResponse::fromJson(parse(encodeSyncJson(reply.toJson()))), reply);
    const SyncRequest request{.v = 1, .cursor = {1, "b"}, .ops = {op, op}};
    EXPECT_EQ(SyncRequest::fromJson(request.toJson()), request);
    const PairResponse success{.ok = true, .deviceId = "d", .machineCode = "m", .salt = "s",
                               .protocolVersion = 1, .webdav = parse(R"({"iv":"a"})")};
    EXPECT_EQ(PairResponse::fromJson(success.toJson()), success);
    EXPECT_EQ(SyncCursor({7, "dev-a"}).toString(), R"(SyncCursor(lamport: 7, deviceId: "dev-a"))");
}

TEST(SyncRecords, MachineCodesCompareNormalised) {
    // Spaces, hyphens and underscores are removed and letters raised, which leaves 16 characters.
    // Validity is judged on that form, so 12 or 17 characters fail below.
    EXPECT_EQ(normalizeMachineCode(" w7wy dIwy-rk7q_qkyn "), "W7WYDIWYRK7QQKYN");
    EXPECT_TRUE(isValidMachineCode(" w7wy dIwy-rk7q_qkyn "));
    EXPECT_TRUE(isValidMachineCode("0189-0189-0189-0189"));
    EXPECT_FALSE(isValidMachineCode("W7WY-DIWY-RK7Q"));
    EXPECT_FALSE(isValidMachineCode("W7WY-DIWY-RK7Q-QKYN-A"));
    // Full upper-casing: one "ß" becomes two letters, which then count.
    EXPECT_EQ(normalizeMachineCode("aßc-é"), "ASSC");
    // Eight letters become sixteen, which is exactly the length of a valid code.
    EXPECT_TRUE(isValidMachineCode("ßßßß-ßßßß"));
}

TEST(SyncRecords, NestingPastTheLimitIsRefusedBeforeParsing) {
    const auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    const std::size_t limit = syncJsonDepthLimit;
    // The limit itself is still allowed; refusal starts one level deeper. The loop below builds
    // the same depth out of objects.
    EXPECT_NO_THROW(parseSyncJson(nested(limit, '[', ']')));
    std::string objects;
    for (std::size_t i = 0; i < limit; ++i) objects += R"({"a":)";
    EXPECT_NO_THROW(parseSyncJson(objects + "1" + std::string(limit, '}')));
    // Brackets inside strings, escaped quotes among them, are text and not levels.
    EXPECT_NO_THROW(parseSyncJson(R"({"t":")" + nested(100'000, '[', '{') + R"(\"[[[","u":[1]})"));
    // Arrays and objects count together: one array around the permitted depth of objects is
    // already too deep. The million open brackets are never closed, and must be refused by depth
    // before a recursive parser could exhaust the stack.
    for (const std::string& deep : {nested(limit + 1, '[', ']'), "[" + nested(limit, '{', '}') + "]",
                                    std::string(1'000'000, '['), R"({"v":1,"x":)" + nested(100'000, '[', ']') + "}"})
        EXPECT_THROW(parseSyncJson(deep), SyncJsonFormatError) << deep.size();
}

} // namespace
} // namespace zp
