/*
 * Makes a uniquely named folder and deletes it on destruction, ignoring cleanup errors.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zp::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zenplot-test-XXXXXX").string();
    // Overwrites the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Without owner write and search permission, the folder's entries couldn't be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

} // namespace zp::test
