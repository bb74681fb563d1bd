#pragma once

#include <filesystem>

namespace zp::fuzz {

// Opens the file as the program does (creating or upgrading it, then the seed) and reads
// every row of every table through the table layer. The errors a damaged file may raise
// (ZenPlotException and its kinds) end it quietly; anything else escapes as a finding.
void openAndReadEverything(const std::filesystem::path& file);

} // namespace zp::fuzz
