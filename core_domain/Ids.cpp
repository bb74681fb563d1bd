#include "core_domain/Ids.h"

#include "core_domain/Clock.h"
#include "core_domain/Errors.h"

#include <array>
#include <cerrno>
#include <cstdint>

#ifdef __linux__
#include <sys/random.h>
#else
#include <openssl/rand.h>
#endif

namespace zp {

void secureRandomBytes(unsigned char* out, int count) {
#ifdef __linux__
    // The kernel's generator, the one OpenSSL seeds from: the first row id of a start no longer
    // sets up OpenSSL's configuration, providers and generator (some 2 MiB of its pages at the
    // first frame) when nothing else there needs them.
    if (count < 0) throw ZenPlotException("secure random source failed");
    auto left = static_cast<std::size_t>(count);
    while (left > 0) {
        const ssize_t got = ::getrandom(out, left, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw ZenPlotException("secure random source failed");
        }
        out += got;
        left -= static_cast<std::size_t>(got);
    }
#else
    if (RAND_bytes(out, count) != 1) throw ZenPlotException("secure random source failed");
#endif
}

std::string uuidV7() {
    std::array<unsigned char, 16> bytes{};
    auto ms = static_cast<std::uint64_t>(nowMillis());
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
    secureRandomBytes(bytes.data() + 6, 10);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x70);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);

    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace zp
