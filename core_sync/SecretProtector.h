#pragma once

#include "core_db/sql/SqlValue.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace zp {

// Protects small secrets (pairing and session keys) with a key that stays with this user on
// this computer. On Windows that is DPAPI; elsewhere AES-256-GCM under a random key kept in a
// 0600 file in the user's config folder, outside the data folder, so a copied database or
// snapshot carries nothing that opens them. Protected bytes start with a version tag and are
// never 32 bytes long, so they cannot be taken for a plain key.
class SecretProtector {
public:
    // The key file is made on the first protect; elsewhere it is only read.
    explicit SecretProtector(std::filesystem::path keyFile);
    // The protector of the current user, key file in the per-user config folder.
    static std::shared_ptr<SecretProtector> forCurrentUser();
    static std::filesystem::path defaultKeyFile();

    // Throws ZenPlotException when the key cannot be made or kept.
    Bytes protect(const Bytes& plain);
    // None for bytes this protector did not make, a missing or different key, or tampering.
    std::optional<Bytes> unprotect(const Bytes& sealed) const;

    // Whether the bytes carry this protector's version tag, openable or not.
    static bool looksProtected(const Bytes& bytes);

    const std::filesystem::path& keyFile() const { return keyFile_; }

private:
    std::filesystem::path keyFile_;
};

} // namespace zp
