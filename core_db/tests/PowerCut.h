#pragma once

#include "FaultVfs.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace zp::test {

// One run cut off by a power cut: at which write or sync, which unsynced writes the disk lost
// (drawn from the seed) and how many syncs had reached the disk by then.
struct PowerCut {
    int point = 0;
    std::uint32_t seed = 0;
    int syncsBefore = 0;
};

// Runs the work on copies of the seeded file, each cut off at a point drawn from the seed
// among the writes and syncs of one whole run, and hands each copy to the check as the disk
// kept it. The work stops at its first failure (everything fails after the cut); it may read
// FaultVfs::syncsDone() to note what was on the disk when a write returned. Returns how many
// runs were cut off.
inline int runPowerCuts(const std::filesystem::path& seedFile, const std::filesystem::path& folder, int runs,
                        std::uint32_t seed, const std::function<void(const std::filesystem::path&)>& work,
                        const std::function<void(const std::filesystem::path&, const PowerCut&)>& check) {
    namespace fs = std::filesystem;
    auto copyOf = [&](const std::string& name) {
        fs::path file = folder / name;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
        fs::copy_file(seedFile, file);
        return file;
    };
    int points = 0;
    {
        const fs::path file = copyOf("whole-run.db");
        ScopedFaultVfs faults;
        FaultVfs::skipRealSyncs(true);
        work(file);
        points = FaultVfs::count(FaultVfs::Op::Write) + FaultVfs::count(FaultVfs::Op::Sync);
    }
    EXPECT_GT(points, 0);
    std::mt19937 rng(seed);
    int cut = 0;
    for (int run = 0; run < runs && points > 0 && !::testing::Test::HasFailure(); ++run) {
        PowerCut at{std::uniform_int_distribution<int>(1, points)(rng), static_cast<std::uint32_t>(rng())};
        const fs::path file = copyOf("cut-" + std::to_string(run) + ".db");
        bool fired = false;
        {
            ScopedFaultVfs faults;
            FaultVfs::skipRealSyncs(true);
            FaultVfs::powerCutAtNth(at.point, at.seed);
            try {
                work(file);
            } catch (const std::exception&) {
            }
            fired = FaultVfs::fired();
            at.syncsBefore = FaultVfs::syncsDone();
        }
        if (!fired) continue; // this run had fewer points than the whole one
        ++cut;
        SCOPED_TRACE("cut at point " + std::to_string(at.point) + " of " + std::to_string(points) + ", seed " +
                     std::to_string(at.seed));
        check(file, at);
    }
    return cut;
}

} // namespace zp::test
