#pragma once

namespace zp {

// The running program's version, compared with offered releases.
inline constexpr const char* kAppVersion = "1.2.23";

} // namespace zp
