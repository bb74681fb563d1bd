#include "tests/fuzz/OpenDatabase.h"

#include "core_db/ZenPlotDatabase.h"

namespace zp::fuzz {

void openAndReadEverything(const std::filesystem::path& file) {
    std::unique_ptr<ZenPlotDatabase> db;
    try {
        db = openZenPlotDatabase(file);
        db->select("SELECT 1");
    } catch (const ZenPlotException&) {
        return;
    }
    // Each table on its own, so one refused row does not hide the others.
#define ZP_READ_TABLE(accessor, Def) \
    try {                            \
        db->accessor().select();     \
    } catch (const ZenPlotException&) { \
    }
    ZP_REGISTRY_TABLES(ZP_READ_TABLE)
#undef ZP_READ_TABLE
    db->close();
}

} // namespace zp::fuzz
