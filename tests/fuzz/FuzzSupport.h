#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The libFuzzer entry point every harness defines; the replay program calls the same one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zp::fuzz {

// A folder of this process's own, removed at exit.
const std::filesystem::path& scratchFolder();

// The input split at each "\n"; the last line may be empty.
std::vector<std::string_view> lines(std::string_view text);
// A whole signed decimal number, nothing else; none otherwise.
std::optional<std::int64_t> wholeNumber(std::string_view text);

void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);
// The database file and its -wal and -shm companions.
void removeDatabaseFiles(const std::filesystem::path& file);

// A broken rule of the surface under test: prints and aborts, so both the fuzzer and the
// replay report it.
[[noreturn]] void finding(const std::string& what);

} // namespace zp::fuzz
