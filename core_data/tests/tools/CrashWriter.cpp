// A child process for the crash tests: does store work and dies by SIGKILL at the n-th write
// or sync of the file system, as a power cut would stop it.
//   crash_writer write <db> <killAt>             synced writes until killed; prints each id after commit
//   crash_writer upgrade <db> <killAt>           opens an older file (upgrading it)
//   crash_writer snapshot <live> <target> <killAt>
//   crash_writer restore <snapshot> <live> <killAt>
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_db/tests/FaultVfs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zp;
using zp::test::FaultVfs;

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string mode = argv[1];
    int killAt = std::atoi(argv[argc - 1]);
    FaultVfs::installAsDefault();
    FaultVfs::killAtNth(killAt);
    try {
        if (mode == "write") {
            ZenPlotDatabase db(argv[2]);
            ZenPlotRepositories repos(db);
            for (int i = 0; i < 100000; ++i) {
                // Alternate tables so kills land in the writes of each.
                if (i % 3 == 0) {
                    std::string key = "crash-" + std::to_string(getpid()) + "-" + std::to_string(i);
                    repos.settings.set(key, std::to_string(i));
                    std::printf("settings %s\n", key.c_str());
                } else if (i % 3 == 1) {
                    std::string id = repos.planItem.create("2025-01-05", "crash " + std::to_string(i));
                    std::printf("plan_item %s\n", id.c_str());
                } else {
                    std::string id = repos.todo.create("crash " + std::to_string(i));
                    std::printf("todo %s\n", id.c_str());
                }
                std::fflush(stdout);
            }
        } else if (mode == "upgrade") {
            ZenPlotDatabase db(argv[2]);
            db.select("SELECT 1");
        } else if (mode == "snapshot" && argc == 5) {
            createDatabaseSnapshot(argv[2], argv[3]);
        } else if (mode == "restore" && argc == 5) {
            restoreDatabaseSnapshot(argv[2], argv[3]);
            ZenPlotDatabase db(argv[3]);
            db.select("SELECT 1");
        } else {
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crash_writer: %s\n", e.what());
        return 3;
    }
    std::printf("done\n");
    return 0;
}
