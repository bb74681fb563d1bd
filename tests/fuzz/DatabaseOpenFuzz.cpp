// A database file of any content and version, opened with the program's own open path.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/OpenDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto file = zp::fuzz::scratchFolder() / "open.db";
    zp::fuzz::removeDatabaseFiles(file);
    zp::fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    zp::fuzz::openAndReadEverything(file);
    return 0;
}
