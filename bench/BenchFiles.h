#pragma once

// Scratch database files for the benchmarks, in one folder per process.

#include "core_db/ZenPlotDatabase.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace zp::bench {

// The folder is made on first use; the benchmark removes it at its end.
inline std::filesystem::path workDir(const std::string& prefix) {
    static std::filesystem::path dir = [&] {
        auto d = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A file with the program's schema and nothing else.
inline std::filesystem::path freshDatabase(const std::filesystem::path& dir, const std::string& name) {
    std::filesystem::path f = dir / name;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(f.string() + suffix);
    auto db = openZenPlotDatabase(f);
    db->select("SELECT 1");
    db->close();
    return f;
}

} // namespace zp::bench
