/*
 * Pins the sync crypto helpers to exact outputs: text encodings, machine codes, key derivation,
 * body signatures and sealed payloads. Devices can only read each other's data if these bytes
 * agree, so a changed constant here means a changed wire format. Where output depends on
 * randomness, the test either fixes the random source or checks just the shape and that two
 * results differ. Failure cases compare exact messages through cryptoMessage().
 */
#include "core_sync/SyncCrypto.h"

#include "core_sync/tests/CryptoMessage.h"

#include <gtest/gtest.h>

#include <regex>

namespace zp {
namespace {

// Fixes every random byte to one value while alive.
class FixedRandom {
public:
    // The source is set for the whole program, not for this object; the byte is captured by value,
    // so the function holds no reference to the object.
    explicit FixedRandom(unsigned char value) {
        setRandomSource([value](unsigned char* out, std::size_t n) { std::fill(out, out + n, value); });
    }
    // Clears the replacement again; FreshNoncesAndSalts needs differing bytes and would fail if
    // the fixed source stayed in place.
    ~FixedRandom() { setRandomSource({}); }
};

const Bytes zeroKey(32, 0);

using test::cryptoMessage;

TEST(SyncCrypto, TextEncodingsKnownAnswers) {
    // Base32 is written without padding: three bytes are 24 bits, which take five characters, and
    // the usual trailing "=" signs are left off.
    EXPECT_EQ(base32Encode(bytesFromText("abc")), "MFRGG");
    EXPECT_EQ(base32Encode({}), "");
    EXPECT_EQ(base32Encode(bytesFromText("foobar")), "MZXW6YTBOI");
    EXPECT_EQ(bytesToHex({0, 15, 255}), "000fff");
    EXPECT_EQ(base64Encode(bytesFromText("ab")), "YWI=");
    // These bytes split into the 6-bit values 62, 63 and 60, which covers "+" and "/", the two
    // characters that differ in the URL alphabet.
    EXPECT_EQ(base64Encode({0xfb, 0xff}), "+/8=");

    struct Case {
        const char* text;
        // nullopt means the text was rejected; an empty text is valid and decodes to no bytes.
        std::optional<Bytes> bytes;
    };
    // Each byte string has exactly one accepted spelling. For one byte the second character
    // carries four unused bits that must be zero: Q is 16 (010000) and passes, R is 17 (010001)
    // and is rejected.
    const Case cases[] = {
        {"", Bytes{}},
        {"YWI=", bytesFromText("ab")},
        {"YQ==", bytesFromText("a")},
        {"+/8=", Bytes{0xfb, 0xff}},
        {"YWJj", bytesFromText("abc")},
        {"YQ", std::nullopt},        // no padding
        {"YQ=", std::nullopt},       // short padding
        {"YQ===", std::nullopt},
        {"Y Q==", std::nullopt},     // a blank
        {"YQ==\n", std::nullopt},
        {"-_8=", std::nullopt},      // URL alphabet
        {"YR==", std::nullopt},      // bits under the padding set
        {"YW=j", std::nullopt},      // "=" inside
        {"YQ==YQ==", std::nullopt},
        {"%%%%", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(base64DecodeStrict(c.text), c.bytes) << c.text;
}

TEST(SyncCrypto, MachineCodesKnownAnswers) {
    // Four groups of four base32 characters, 80 bits in all.
    const std::regex shape("[A-Z2-7]{4}-[A-Z2-7]{4}-[A-Z2-7]{4}-[A-Z2-7]{4}");
    struct Case {
        const char* deviceId;
        const char* code;
    };
    for (const Case& c : {Case{"dev-0", "W7WY-DIWY-RK7Q-QKYN"}, Case{"dev-lxyz123", "5RZP-GFBU-ONFX-G3VM"}}) {
        const std::string code = generateMachineCode(c.deviceId, bytesFromText(c.deviceId));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(std::regex_match(code, shape)) << code;
    }
    // An id outside ASCII must still give a code in the plain alphabet; only the shape is checked
    // here.
    EXPECT_TRUE(std::regex_match(generateMachineCode("设备", bytesFromText("设备")), shape));
}

TEST(SyncCrypto, DeriveKeyKnownAnswer) {
    Bytes salt;
    for (int i = 0; i < 16; ++i) salt.push_back(static_cast<std::uint8_t>(i));
    const Bytes key = deriveKey("secret", salt).result();
    // 44 base64 characters with one "=" stand for a 32-byte key.
    EXPECT_EQ(base64Encode(key), "n7ndPI4pRDZreIx+eVpaY1DViEWyo9Ia1l8HtVGB+Dc=");

    // The password's UTF-8 bytes as typed: the composed and decomposed "é" give different keys.
    // A peer may send an empty salt; that must still derive.
    struct Case {
        const char* password;
        Bytes salt;
        const char* key;
    };
    const Case cases[] = {
        {"密码\u00e9", {}, "11eAIzXzpYLBMKQfaiUAqdLw9mUQYuQocuCPVszBcl0="},
        {"密码e\u0301", {}, "NDVhrVke2tqqh9REHExtyqPJUDqtki4PZEfNry1F99s="},
        {"", Bytes(16, 0), "buhv67BlMcXSpLLIPTTqIjZCmMGFZW/dEhUCdnQ+DU0="},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Encode(deriveKey(c.password, c.salt).result()), c.key) << c.key;
}

TEST(SyncCrypto, SignaturesKnownAnswerAndCompare) {
    const std::string signature = signBody(zeroKey, "{}");
    EXPECT_EQ(signature, "22f8eea909400af98adf3681a9f31923ef6b7fcba4abb553d92823a3e9d5c25e");
    EXPECT_TRUE(verifyBody(zeroKey, "{}", signature));
    // Hex digits are accepted in either case, although constantTimeEquals() below is
    // case-sensitive, so verifyBody() cannot simply compare the two texts as given.
    EXPECT_TRUE(verifyBody(zeroKey, "{}", "22F8EEA909400AF98ADF3681A9F31923EF6B7FCBA4ABB553D92823A3E9D5C25E"));
    // One added blank changes the signature, so a body must be verified exactly as received,
    // before any parsing or reformatting.
    EXPECT_FALSE(verifyBody(zeroKey, "{} ", signature));
    EXPECT_FALSE(verifyBody(Bytes(32, 1), "{}", signature));
    // One hex digit short of the full 64 must be refused, not matched as a prefix.
    EXPECT_FALSE(verifyBody(zeroKey, "{}", signature.substr(0, 63)));
    EXPECT_FALSE(verifyBody(zeroKey, "{}", ""));

    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_FALSE(constantTimeEquals("ab", "abc"));
    EXPECT_FALSE(constantTimeEquals("ab", "AB"));
    // The explicit length keeps the zero byte in the view; the comparison must count it and not
    // stop there as C strings do.
    EXPECT_FALSE(constantTimeEquals(std::string_view("a\0", 2), "a"));
}

TEST(SyncCrypto, SealKnownAnswerAndTampering) {
    // Must be in place before seal() draws its iv, or the exact text below could not be predicted.
    FixedRandom zeros(0);
    const EncryptedPayload sealed = seal(zeroKey, bytesFromText(R"({"v":1})"));
    // The sizes follow from the base64: a 12-byte iv, a 16-byte mac, and a ct of 7 bytes, the same
    // length as the plaintext.
    EXPECT_EQ(sealed.encode(), R"({"iv":"AAAAAAAAAAAAAAAA","ct":"tYU2H3dRFg==","mac":"D1+rh+nMhCmUz0NybmUneg=="})");
    EXPECT_EQ(textFromBytes(open(zeroKey, EncryptedPayload::decode(sealed.encode()))), R"({"v":1})");

    EncryptedPayload changed = sealed;
    // Flips a single bit of the ciphertext, which the tag has to detect.
    changed.ct[3] ^= 0x01;
    EXPECT_EQ(cryptoMessage([&] { open(zeroKey, changed); }), "sealed payload failed authentication");
    EXPECT_EQ(cryptoMessage([&] { open(Bytes(32, 7), sealed); }), "sealed payload failed authentication");
    EncryptedPayload shortTag = sealed;
    // A tag cut to 4 bytes must be refused even though those bytes are correct. All three cases
    // give the same message, so the caller cannot tell which part was wrong.
    shortTag.mac.resize(4);
    EXPECT_EQ(cryptoMessage([&] { open(zeroKey, shortTag); }), "sealed payload failed authentication");

    // Keys must be 32 bytes; another length is a caller's error and has its own exception type.
    EXPECT_THROW(seal(Bytes(16, 0), {}), InvalidArgumentError);
    // An empty plaintext is valid and must come back empty.
    EXPECT_EQ(textFromBytes(open(zeroKey, seal(zeroKey, {}))), "");
}

TEST(SyncCrypto, FreshNoncesAndSalts) {
    const EncryptedPayload a = seal(zeroKey, bytesFromText("x"));
    const EncryptedPayload b = seal(zeroKey, bytesFromText("x"));
    // Same key and same text, yet the iv must differ, because reusing one under a key breaks the
    // encryption.
    EXPECT_NE(a.iv, b.iv);
    EXPECT_TRUE(std::regex_match(randomNonceHex(), std::regex("[0-9a-f]{32}")));
    const std::string salt = generateSaltBase64();
    // 16 bytes encode to 24 base64 characters, including two "=".
    EXPECT_EQ(salt.size(), 24u);
    EXPECT_EQ(base64DecodeStrict(salt)->size(), 16u);
    EXPECT_NE(randomNonceHex(), randomNonceHex());
}

TEST(SyncCrypto, EnvelopeReadingFailures) {
    // Includes the JSON quotes, as it is spliced into the texts below unescaped.
    const std::string good = R"("AAAAAAAAAAAAAAAA")";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // A missing field reports the same message as one of the wrong type. The unpadded case has a
    // valid iv, so its failure comes from the ct, which shows that later fields are checked too.
    const Case cases[] = {
        {"iv a number", R"({"iv":12,"ct":"","mac":"AAAAAAAAAAAAAAAAAAAAAA=="})",
         "sealed payload field must be base64 text"},
        {"mac missing", R"({"iv":)" + good + R"(,"ct":""})", "sealed payload field must be base64 text"},
        {"percent signs", R"({"iv":"%%%%","ct":"","mac":""})", "sealed payload field is not valid base64"},
        {"a blank", R"({"iv":"AAAA AAAAAAAAAAA","ct":"","mac":""})", "sealed payload field is not valid base64"},
        {"unpadded", R"({"iv":)" + good + R"(,"ct":"YQ","mac":""})", "sealed payload field is not valid base64"},
        {"an array", "[1,2]", "sealed payload must be a JSON object"},
        {"text", R"("x")", "sealed payload must be a JSON object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cryptoMessage([&] { EncryptedPayload::decode(c.text); }), c.message) << c.name;
    // Text that is not valid JSON fails in the parser with a different type from the envelope
    // errors above. NaN is not JSON, and 1e400 is too large for a double.
    EXPECT_THROW(EncryptedPayload::decode("{nope"), SyncJsonFormatError);
    EXPECT_THROW(EncryptedPayload::decode(R"({"iv":NaN})"), SyncJsonFormatError);
    EXPECT_THROW(EncryptedPayload::decode(R"({"iv":1e400})"), SyncJsonFormatError);

    // Caught by hand because the exception itself is needed: what() must carry the type name, and
    // cause() must keep the underlying decoding error.
    try {
        EncryptedPayload::decode(R"({"iv":"%%%%","ct":"","mac":""})");
        ADD_FAILURE() << "decoded";
    } catch (const SyncCryptoException& e) {
        EXPECT_STREQ(e.what(), "SyncCryptoException: sealed payload field is not valid base64");
        EXPECT_TRUE(e.cause());
    }
}

} // namespace
} // namespace zp
