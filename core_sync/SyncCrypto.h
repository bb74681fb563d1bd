#pragma once

#include "core_db/sql/SqlValue.h"
#include "core_sync/SyncRecords.h"

#include <QFuture>

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zp {

// Failure to read or open a sealed message; what() is "SyncCryptoException: " and the message.
class SyncCryptoException : public ZenPlotException {
public:
    explicit SyncCryptoException(std::string message, std::exception_ptr cause = nullptr);
    const std::string& message() const { return message_; }
    const std::exception_ptr& cause() const { return cause_; }

private:
    std::string message_;
    std::exception_ptr cause_;
};

// The sealed envelope: AES-256-GCM nonce, ciphertext and tag.
struct EncryptedPayload {
    Bytes iv;
    Bytes ct;
    Bytes mac;

    SyncJson toJson() const;
    std::string encode() const;
    static EncryptedPayload fromJson(const SyncJson& json);
    // Text that is not JSON fails with SyncJsonFormatError.
    static EncryptedPayload decode(std::string_view text);
    bool operator==(const EncryptedPayload&) const = default;
};

// Where nonces, salts and random bytes come from; tests fix it, an empty source restores the
// secure one.
using RandomSource = std::function<void(unsigned char* out, std::size_t count)>;
void setRandomSource(RandomSource source);

// PBKDF2-HMAC-SHA256, 100000 iterations, 32 bytes. Slow, so it runs on a worker thread and
// the caller waits on the future instead of holding its event loop.
QFuture<Bytes> deriveKey(const std::string& password, const Bytes& salt);

EncryptedPayload seal(const Bytes& key, const Bytes& plaintext);
// Throws SyncCryptoException "sealed payload failed authentication" when the tag does not match.
Bytes open(const Bytes& key, const EncryptedPayload& payload);

// HMAC-SHA256 as 64 lower-case hex digits.
std::string signBody(const Bytes& key, std::string_view body);
bool verifyBody(const Bytes& key, std::string_view body, const std::string& signature);
// Runs over the longer length whatever the texts hold.
bool constantTimeEquals(std::string_view a, std::string_view b);

Bytes randomBytes(std::size_t count);
// 16 random bytes as 32 hex digits.
std::string randomNonceHex();
// 16 random bytes in padded base64.
std::string generateSaltBase64();

std::string bytesToHex(const Bytes& bytes);
// RFC 4648 alphabet, no padding.
std::string base32Encode(const Bytes& bytes);
std::string base64Encode(const Bytes& bytes);
// Standard alphabet with correct "=" padding and nothing else; none for anything that is not.
std::optional<Bytes> base64DecodeStrict(std::string_view text);

// The bytes of a text as they are, and back.
Bytes bytesFromText(std::string_view text);
std::string textFromBytes(const Bytes& bytes);

// Four groups of four base32 symbols from SHA-256 of the device id and the seed.
std::string generateMachineCode(const std::string& deviceId, const Bytes& seed);

} // namespace zp
