#pragma once

#ifdef _WIN32

#include <string>

namespace zp {

// Creates one folder whose only access entry is the current user's full control (no
// inheritance from the parent). False with the system's error text when that fails.
bool CreateOwnerOnlyDirectory(const std::wstring& path, std::wstring& error);

} // namespace zp

#endif
