#pragma once

#ifdef _WIN32

#include <optional>

namespace zp {

// The user's "apps use light theme" choice; none when the setting cannot be read.
std::optional<bool> AppsUseLightTheme();

} // namespace zp

#endif
