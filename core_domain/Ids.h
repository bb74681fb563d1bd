#pragma once

#include <string>

namespace zp {

// A new row id: UUID version 7 as 36 lower-case characters; the first 48 bits are the
// time in milliseconds, so ids of different milliseconds sort in time order.
std::string uuidV7();

// Fills the buffer from the cryptographically secure random source; throws when it fails.
void secureRandomBytes(unsigned char* out, int count);

} // namespace zp
