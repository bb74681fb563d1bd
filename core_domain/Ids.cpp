#include "core_domain/Ids.h"

#include "core_domain/Clock.h"
#include "core_domain/Errors.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>

namespace zp {

void secureRandomBytes(unsigned char* out, int count) {
    if (RAND_bytes(out, count) != 1) throw ZenPlotException("secure random source failed");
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
