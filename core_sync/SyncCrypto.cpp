#include "core_sync/SyncCrypto.h"

#include "core_domain/Ids.h"

#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace zp {

namespace {

constexpr std::size_t keyLength = 32;
constexpr std::size_t nonceLength = 12;
constexpr std::size_t tagLength = 16;
constexpr int pbkdf2Iterations = 100000;

// Read and replaced on the UI thread only; the worker job of deriveKey draws nothing.
RandomSource& randomSource() {
    static RandomSource source;
    return source;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newCipher() {
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw ZenPlotException("AES-256-GCM: no cipher context");
    return ctx;
}

[[noreturn]] void cipherFailed(const char* step) {
    ERR_clear_error();
    throw ZenPlotException(std::string("AES-256-GCM: ") + step + " failed");
}

void checkKey(const Bytes& key) {
    if (key.size() != keyLength) throw InvalidArgumentError("key", "must be 32 bytes");
}

int intSize(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw InvalidArgumentError("data", "too large for one cipher call");
    return static_cast<int>(n);
}

Bytes sha256(const Bytes& data) {
    Bytes out(32);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw ZenPlotException("SHA-256 failed");
    return out;
}

Bytes hmacSha256(const Bytes& key, std::string_view body) {
    // OpenSSL wants real pointers, also for empty input.
    static const unsigned char none = 0;
    const auto* data = body.empty() ? &none : reinterpret_cast<const unsigned char*>(body.data());
    Bytes out(32);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.empty() ? &none : key.data(), intSize(key.size()), data, body.size(), out.data(),
              &length) ||
        length != 32)
        throw ZenPlotException("HMAC-SHA256 failed");
    return out;
}

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

Bytes envelopeField(const SyncJson& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) throw SyncCryptoException("sealed payload field must be base64 text");
    auto bytes = base64DecodeStrict(it->get_ref<const std::string&>());
    if (!bytes)
        throw SyncCryptoException("sealed payload field is not valid base64",
                                  std::make_exception_ptr(std::invalid_argument(std::string("invalid base64 in ") + key)));
    return *bytes;
}

} // namespace

SyncCryptoException::SyncCryptoException(std::string message, std::exception_ptr cause)
    : ZenPlotException("SyncCryptoException: " + message), message_(std::move(message)), cause_(std::move(cause)) {}

SyncJson EncryptedPayload::toJson() const {
    SyncJson j = SyncJson::object();
    j["iv"] = base64Encode(iv);
    j["ct"] = base64Encode(ct);
    j["mac"] = base64Encode(mac);
    return j;
}

std::string EncryptedPayload::encode() const { return encodeSyncJson(toJson()); }

EncryptedPayload EncryptedPayload::fromJson(const SyncJson& json) {
    if (!json.is_object()) throw SyncCryptoException("sealed payload must be a JSON object");
    return {.iv = envelopeField(json, "iv"), .ct = envelopeField(json, "ct"), .mac = envelopeField(json, "mac")};
}

EncryptedPayload EncryptedPayload::decode(std::string_view text) {
    const SyncJson json = parseSyncJson(text);
    if (!json.is_object()) throw SyncCryptoException("sealed payload must be a JSON object");
    return fromJson(json);
}

void setRandomSource(RandomSource source) { randomSource() = std::move(source); }

QFuture<Bytes> deriveKey(const std::string& password, const Bytes& salt) {
    // OpenSSL sets itself up on first use; done on a worker thread, that thread's share of the
    // set-up is never freed. The caller's thread does it first.
    static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;
    (void)ready;
    return QtConcurrent::run([password, salt]() {
        // Pool threads outlive the job; OpenSSL's state of this thread goes with the job.
        struct ThreadStateRelease {
            ~ThreadStateRelease() { OPENSSL_thread_stop(); }
        } release;
        Bytes key(keyLength);
        // The password goes in as its UTF-8 bytes, never normalised.
        if (PKCS5_PBKDF2_HMAC(password.data(), intSize(password.size()), salt.data(), intSize(salt.size()),
                              pbkdf2Iterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
            throw ZenPlotException("PBKDF2 failed");
        return key;
    });
}

EncryptedPayload seal(const Bytes& key, const Bytes& plaintext) {
    checkKey(key);
    EncryptedPayload out{.iv = randomBytes(nonceLength), .ct = Bytes(plaintext.size()), .mac = Bytes(tagLength)};
    CipherContext ctx = newCipher();
    int length = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.iv.data()) != 1)
        cipherFailed("init");
    if (!plaintext.empty() &&
        EVP_EncryptUpdate(ctx.get(), out.ct.data(), &length, plaintext.data(), intSize(plaintext.size())) != 1)
        cipherFailed("encrypt");
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out.ct.data() + length, &tail) != 1) cipherFailed("final");
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagLength, out.mac.data()) != 1) cipherFailed("tag");
    return out;
}

Bytes open(const Bytes& key, const EncryptedPayload& payload) {
    checkKey(key);
    if (payload.iv.size() != nonceLength) throw InvalidArgumentError("iv", "must be 12 bytes");
    // A shorter tag would be checked only as far as it goes.
    if (payload.mac.size() != tagLength)
        throw SyncCryptoException("sealed payload failed authentication",
                                  std::make_exception_ptr(std::invalid_argument("GCM tag must be 16 bytes")));
    Bytes plain(payload.ct.size());
    CipherContext ctx = newCipher();
    int length = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), payload.iv.data()) != 1)
        cipherFailed("init");
    if (!payload.ct.empty() &&
        EVP_DecryptUpdate(ctx.get(), plain.data(), &length, payload.ct.data(), intSize(payload.ct.size())) != 1)
        cipherFailed("decrypt");
    Bytes tag = payload.mac;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagLength, tag.data()) != 1) cipherFailed("tag");
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + length, &tail) != 1) {
        ERR_clear_error();
        throw SyncCryptoException("sealed payload failed authentication",
                                  std::make_exception_ptr(std::runtime_error("GCM tag mismatch")));
    }
    return plain;
}

std::string signBody(const Bytes& key, std::string_view body) { return bytesToHex(hmacSha256(key, body)); }

bool verifyBody(const Bytes& key, std::string_view body, const std::string& signature) {
    std::string lower = signature;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return constantTimeEquals(signBody(key, body), lower);
}

// Compares bytes: for valid UTF-8 that gives the same answer as comparing UTF-16 code units,
// and two different malformed texts never pass as equal.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    const std::size_t longer = std::max(a.size(), b.size());
    std::size_t diff = a.size() ^ b.size();
    for (std::size_t i = 0; i < longer; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<std::size_t>(x ^ y);
    }
    return diff == 0;
}

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    if (count == 0) return out;
    if (const RandomSource& source = randomSource()) source(out.data(), count);
    else secureRandomBytes(out.data(), intSize(count));
    return out;
}

std::string randomNonceHex() { return bytesToHex(randomBytes(16)); }

std::string generateSaltBase64() { return base64Encode(randomBytes(16)); }

std::string bytesToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0f];
    }
    return out;
}

std::string base32Encode(const Bytes& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (auto b : bytes) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5) {
            out += alphabet[(buffer >> (bits - 5)) & 0x1f];
            bits -= 5;
        }
    }
    if (bits > 0) out += alphabet[(buffer << (5 - bits)) & 0x1f];
    return out;
}

std::string base64Encode(const Bytes& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        out += base64Alphabet[(group >> 18) & 0x3f];
        out += base64Alphabet[(group >> 12) & 0x3f];
        out += n > 1 ? base64Alphabet[(group >> 6) & 0x3f] : '=';
        out += n > 2 ? base64Alphabet[group & 0x3f] : '=';
    }
    return out;
}

std::optional<Bytes> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        int v[4];
        for (int k = 0; k < 4 - pad; ++k)
            if ((v[k] = base64Value(text[i + k])) < 0) return std::nullopt;
        for (int k = 4 - pad; k < 4; ++k) v[k] = 0;
        const std::uint32_t group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        // The bits the padding stands for must be zero, so each value has one text.
        if ((pad == 1 && (group & 0xff)) || (pad == 2 && (group & 0xffff))) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

Bytes bytesFromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string textFromBytes(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string generateMachineCode(const std::string& deviceId, const Bytes& seed) {
    Bytes input = bytesFromText(deviceId);
    input.insert(input.end(), seed.begin(), seed.end());
    Bytes digest = sha256(input);
    digest.resize(10);
    const std::string symbols = base32Encode(digest);
    return symbols.substr(0, 4) + "-" + symbols.substr(4, 4) + "-" + symbols.substr(8, 4) + "-" + symbols.substr(12, 4);
}

} // namespace zp
