#pragma once

#include <filesystem>

namespace zp {

// Opens the file as the program's start does (schema step and learning seed) and closes it
// again; throws what that open would throw. The file is changed as a start would change it.
void openAsAtStart(const std::filesystem::path& file);

} // namespace zp
