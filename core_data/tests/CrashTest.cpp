/*
 * Runs a separate writer program that dies at a chosen point, then opens the files it left and
 * checks what survived. The parent sends no signal itself: it passes the kill point as an
 * argument, reads the child's output to the end and collects its exit status. The random
 * generators have fixed seeds, so a failing kill point comes up again on the next run. The three
 * tests cover ordinary writes, the first start or an upgrade, and snapshot or restore.
 */
#include "core_db/OplogWriter.h"
#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_db/tests/OldSchemaFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <map>
#include <set>

using namespace zp;
namespace fs = std::filesystem;

namespace {

// killed is true for SIGKILL only. exitCode stays -1 when a signal ended the child, and is 127
// when the writer could not be started.
struct ChildRun {
    std::vector<std::string> lines;
    bool killed = false;
    int exitCode = -1;
};

// Runs the crash writer to its end or its death and collects what it printed.
ChildRun runWriter(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe. Both original descriptors can then be
        // closed, as the duplicate stays open across execv.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        std::string exe = ZENPLOT_CRASH_WRITER;
        argv.push_back(exe.data());
        // execv wants pointers to mutable characters, so the arguments are copied. The copy and
        // exe must stay alive until the call, since argv only points into them.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only if execv fails. _exit leaves out the exit handlers and buffered output
        // inherited from the test process, which would otherwise run or be printed twice.
        _exit(127);
    }
    // The parent has to close its own write end, or the read loop would never see the end of the
    // output.
    close(out[1]);
    ChildRun run;
    FILE* in = fdopen(out[0], "r");
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&line, &cap, in)) > 0) run.lines.emplace_back(line, line[n - 1] == '\n' ? n - 1 : n);
    free(line);
    fclose(in);
    int status = 0;
    // Waiting comes after reading to the end; the other way round, a child blocked on a full pipe
    // would never exit.
    waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The environment variable replaces the normal number of rounds. atoi gives 0 for text that is not
// a number, so "abc" and "0" both mean one round, and a test never runs without a kill.
int killPoints(int normal) {
    if (const char* n = std::getenv("ZENPLOT_CRASH_KILLS")) return std::max(1, std::atoi(n));
    return normal;
}

// SQLite answers with a single row "ok" when it finds no damage; otherwise this returns the first
// problem it lists.
std::string integrity(Database& db) { return db.select("PRAGMA integrity_check").front().text("integrity_check"); }

} // namespace

// All rounds write to the same file and the printed ids pile up, so a row from an early round is
// looked for again after each later kill. A printed line is taken as the writer's word that the
// row was committed.
TEST(Crash, KilledWritesLoseNothingCommittedAndNeverSplitARowFromItsLog) {
    test::TempDir dir;
    auto file = dir.file("zenplot.db");
    std::mt19937 rng(20261221);
    std::set<std::string> printedKeys;
    std::map<std::string, std::set<std::string>> printedIds; // table -> ids
    int kills = killPoints(150), lost = 0;
    for (int k = 0; k < kills; ++k) {
        int killAt = std::uniform_int_distribution<int>(1, 120)(rng);
        auto run = runWriter({"write", file.string(), std::to_string(killAt)});
        ASSERT_TRUE(run.killed) << "kill point " << killAt << " was never reached";
        for (const auto& l : run.lines) {
            auto cut = l.find(' ');
            if (l.substr(0, cut) == "settings") printedKeys.insert(l.substr(cut + 1));
            else printedIds[l.substr(0, cut)].insert(l.substr(cut + 1));
        }

        // Opening the file lets SQLite recover from whatever journal the killed process left, so
        // the checks see the recovered state.
        ZenPlotDatabase db(file);
        ASSERT_EQ(integrity(db), "ok") << "after kill " << k;
        std::set<std::string> keys;
        for (const auto& s : db.settings().select()) keys.insert(s.key);
        for (const auto& key : printedKeys) lost += keys.count(key) ? 0 : 1;
        for (const auto& id : printedIds["plan_item"]) lost += db.planItem().findById(id) ? 0 : 1;
        for (const auto& id : printedIds["todo"]) lost += db.todo().findById(id) ? 0 : 1;
        // Comparing the two sets catches both a row without a log entry and a log entry without
        // its row, including writes that were never printed.
        for (const char* table : {"settings", "plan_item", "todo"}) {
            std::set<std::string> ids, logged;
            for (const auto& row : db.select(std::string("SELECT id FROM ") + table)) ids.insert(row.text("id"));
            for (const auto& row : db.select("SELECT DISTINCT entity_id FROM oplog WHERE entity_table = ?", {std::string(table)}))
                logged.insert(row.text("entity_id"));
            ASSERT_EQ(ids, logged) << table << ": a row without its log row, or the other way round, after kill " << k;
        }
    }
    EXPECT_EQ(lost, 0);
    std::printf("crash writes: %d kills, integrity ok, %d lost\n", kills, lost);
}

// A real kill at sampled points, beside the core_db loops that stop at every point in-process:
// it checks that the in-process stop leaves what a killed process leaves.
TEST(Crash, KilledFirstStartOrUpgradeLeavesTheOldFileOrAWholeStepAndTheNextOpenWorks) {
    test::TempDir dir;
    std::mt19937 rng(14);
    int kills = killPoints(40);
    for (int k = 0; k < kills; ++k) {
        // Each round has its own file. The writer's result is not looked at, so a run that ends
        // before its kill point counts as well.
        int version = std::uniform_int_distribution<int>(0, 13)(rng); // 0: the first start
        int killAt = std::uniform_int_distribution<int>(1, version == 0 ? 500 : 200)(rng);
        auto file = dir.file("up" + std::to_string(k) + ".db");
        if (version > 0) test::makeOldFile(file, version);
        runWriter({"upgrade", file.string(), std::to_string(killAt)});
        {
            // Opened as a plain Database so that the stored version can be read before
            // ZenPlotDatabase upgrades the file; the block closes it again first. A file made at
            // version 9 may show anything from 9 to 14 here.
            Database raw(file);
            ASSERT_EQ(integrity(raw), "ok");
            // Each upgrade step commits with the version it reaches; the first start all at once.
            auto stored = toInteger(raw.select("PRAGMA user_version").front().at(0), "v");
            EXPECT_TRUE(stored >= version && stored <= 14) << stored;
            if (version == 0 && stored == 0) {
                EXPECT_TRUE(raw.select("SELECT name FROM sqlite_master").empty());
            }
        }
        ZenPlotDatabase db(file);
        EXPECT_EQ(toInteger(db.select("PRAGMA user_version").front().at(0), "v"), 14);
        // Exactly one seed row shows that finishing the interrupted work neither skipped the seed
        // nor inserted it twice.
        EXPECT_EQ(db.learningPlan().count("id = 'lplan-seed-zenplot'"), 1);
        if (version > 0) {
            EXPECT_EQ(db.planItem().count("id = 'row-plan_item'"), 1);
        }
    }
}

// The live file ends with 31 rows, k0 to k29 and "late", while the snapshot taken before "late"
// holds 30. That difference tells old content from restored content.
TEST(Crash, KilledSnapshotOrRestoreLeavesAWorkingLiveFile) {
    test::TempDir dir;
    auto live = dir.file("zenplot.db");
    auto snap = dir.file("snap.db");
    {
        ZenPlotDatabase db(live);
        OplogWriter w(db);
        for (int i = 0; i < 30; ++i)
            db.execute("INSERT INTO sync_state (id, key, created_at, updated_at, origin_device_id) VALUES (?, ?, 1, 1, 'd')",
                       {"k" + std::to_string(i), "k" + std::to_string(i)});
        createDatabaseSnapshot(live, snap);
        db.execute("INSERT INTO sync_state (id, key, created_at, updated_at, origin_device_id) VALUES ('late', 'late', 1, 1, 'd')");
    }
    std::mt19937 rng(5);
    int kills = killPoints(40);
    for (int k = 0; k < kills; ++k) {
        int killAt = std::uniform_int_distribution<int>(1, 40)(rng);
        auto target = dir.file("snaps") / ("s" + std::to_string(k) + ".db");
        runWriter({"snapshot", live.string(), target.string(), std::to_string(killAt)});
        // A killed snapshot may leave no target at all, but a file under the final name must be
        // complete.
        if (fs::exists(target)) {
            EXPECT_TRUE(inspectSnapshot(target).integrityOk) << target;
        }

        auto copy = dir.file("restore" + std::to_string(k) + ".db");
        // Each restore works on a fresh copy, so one round's replaced content can't affect the
        // next.
        fs::copy_file(live, copy);
        runWriter({"restore", snap.string(), copy.string(), std::to_string(killAt)});
        ZenPlotDatabase db(copy);
        ASSERT_EQ(integrity(db), "ok");
        // 31 means the restore did not take effect and 30 that it did; any other number would be a
        // mixture of both.
        auto rows = db.syncState().count("key LIKE 'k%' OR key = 'late'");
        EXPECT_TRUE(rows == 31 || rows == 30) << "old content or new, got " << rows;
    }
    // The killed snapshot runs all read from this file, so it must still open and hold the row
    // added last.
    ZenPlotDatabase db(live);
    EXPECT_EQ(db.syncState().count("key = 'late'"), 1);
}
