#pragma once

// ZP_ADDRESS_SANITIZER is 1 in a build with the address sanitizer (GCC or Clang).
#if defined(__SANITIZE_ADDRESS__)
#define ZP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZP_ADDRESS_SANITIZER 1
#endif
#endif
