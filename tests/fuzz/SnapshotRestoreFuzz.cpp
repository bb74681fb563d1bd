// Restoring a snapshot file of any content over a live database, then opening the result.
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/OpenDatabase.h"

#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"

using namespace zp;

namespace {

// A current, freshly created database: the live file every run starts from.
const std::string& liveTemplate() {
    static const std::string bytes = [] {
        auto file = fuzz::scratchFolder() / "template.db";
        fuzz::removeDatabaseFiles(file);
        {
            ZenPlotDatabase db(file);
            db.executeScript("PRAGMA journal_mode = DELETE;");
        }
        std::string b = fuzz::readFile(file);
        fuzz::removeDatabaseFiles(file);
        return b;
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path folder = fuzz::scratchFolder() / "restore";
    const fs::path snapshot = folder / "snapshot.db";
    const fs::path live = folder / "live.db";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fuzz::writeFile(snapshot, std::string_view(reinterpret_cast<const char*>(data), size));
    fuzz::writeFile(live, liveTemplate());

    bool restored = false;
    try {
        restoreDatabaseSnapshot(snapshot, live);
        restored = true;
    } catch (const SnapshotException& e) {
        // A refused snapshot leaves the live file as it was.
        if (e.message().starts_with("snapshot integrity check failed") && fuzz::readFile(live) != liveTemplate())
            fuzz::finding("a refused restore changed the live file");
    }
    if (restored) fuzz::openAndReadEverything(live);
    return 0;
}
