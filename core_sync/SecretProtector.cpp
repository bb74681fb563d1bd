#include "core_sync/SecretProtector.h"

#include "core_domain/Errors.h"
#include "core_sync/SyncCrypto.h"

#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#include <dpapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zp {

namespace {

constexpr std::size_t keyLength = 32;
constexpr std::size_t ivLength = 12;
constexpr std::size_t tagLength = 16;

#ifdef _WIN32
const Bytes versionTag = {'Z', 'P', 'W', '1'};
#else
const Bytes versionTag = {'Z', 'P', 'K', '1'};
#endif

bool startsWithTag(const Bytes& bytes) {
    return bytes.size() >= versionTag.size() && std::equal(versionTag.begin(), versionTag.end(), bytes.begin());
}

#ifndef _WIN32
std::optional<Bytes> readKeyFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (key.size() != keyLength) return std::nullopt;
    return key;
}

[[noreturn]] void keyFileFailed(const std::filesystem::path& path, const char* step) {
    throw ZenPlotException("secret key file " + path.string() + ": " + step + " failed: " + std::strerror(errno));
}

// Written under a temporary name and linked into place, so a second process either finds the
// whole key or makes its own first; a damaged file is replaced.
Bytes createKeyFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) throw ZenPlotException("secret key folder " + path.parent_path().string() + ": " + ec.message());
    const Bytes key = randomBytes(keyLength);
    const std::filesystem::path temp = path.string() + "." + randomNonceHex() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) keyFileFailed(temp, "create");
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        keyFileFailed(temp, "write");
    }
    if (::link(temp.c_str(), path.c_str()) != 0) {
        const int linkError = errno;
        if (linkError == EEXIST) {
            if (auto existing = readKeyFile(path)) {
                ::unlink(temp.c_str());
                return *existing;
            }
            if (::rename(temp.c_str(), path.c_str()) == 0) return key;
        }
        ::unlink(temp.c_str());
        errno = linkError;
        keyFileFailed(path, "link");
    }
    ::unlink(temp.c_str());
    return key;
}
#endif

} // namespace

SecretProtector::SecretProtector(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

std::filesystem::path SecretProtector::defaultKeyFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "zenplot" / "secret-protector.key";
}

bool SecretProtector::looksProtected(const Bytes& bytes) { return startsWithTag(bytes); }

std::shared_ptr<SecretProtector> SecretProtector::forCurrentUser() {
    return std::make_shared<SecretProtector>(defaultKeyFile());
}

#ifdef _WIN32

Bytes SecretProtector::protect(const Bytes& plain) {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), const_cast<BYTE*>(plain.data())};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"zenplot", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        throw ZenPlotException("CryptProtectData failed: " + std::to_string(GetLastError()));
    Bytes sealed = versionTag;
    sealed.insert(sealed.end(), out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return sealed;
}

std::optional<Bytes> SecretProtector::unprotect(const Bytes& sealed) const {
    if (!startsWithTag(sealed)) return std::nullopt;
    DATA_BLOB in{static_cast<DWORD>(sealed.size() - versionTag.size()),
                 const_cast<BYTE*>(sealed.data() + versionTag.size())};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    Bytes plain(out.pbData, out.pbData + out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return plain;
}

#else

Bytes SecretProtector::protect(const Bytes& plain) {
    std::optional<Bytes> key = readKeyFile(keyFile_);
    if (!key) key = createKeyFile(keyFile_);
    const EncryptedPayload box = seal(*key, plain);
    Bytes sealed = versionTag;
    sealed.insert(sealed.end(), box.iv.begin(), box.iv.end());
    sealed.insert(sealed.end(), box.ct.begin(), box.ct.end());
    sealed.insert(sealed.end(), box.mac.begin(), box.mac.end());
    return sealed;
}

std::optional<Bytes> SecretProtector::unprotect(const Bytes& sealed) const {
    if (!startsWithTag(sealed) || sealed.size() < versionTag.size() + ivLength + tagLength) return std::nullopt;
    const std::optional<Bytes> key = readKeyFile(keyFile_);
    if (!key) return std::nullopt;
    const auto ivStart = sealed.begin() + static_cast<std::ptrdiff_t>(versionTag.size());
    const auto ctStart = ivStart + ivLength;
    const auto tagStart = sealed.end() - tagLength;
    EncryptedPayload box{.iv = Bytes(ivStart, ctStart), .ct = Bytes(ctStart, tagStart), .mac = Bytes(tagStart, sealed.end())};
    try {
        return open(*key, box);
    } catch (const SyncCryptoException&) {
        return std::nullopt;
    }
}

#endif

} // namespace zp
