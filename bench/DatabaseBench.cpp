// Upgrade and snapshot of a large old file, each timed beside the sqlite3 shell doing the same
// work on the same file. Run by hand: build/bench/zenplot_db_bench
#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_db/tests/OldSchemaFile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace zp;

namespace {

// The process id in the name keeps two runs at the same time out of each other's files. main()
// removes the folder at the end.
fs::path workDir() {
    static fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("zenplot-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A version-1 file with 100,000 plan items and 10,000 todos, made once.
const fs::path& bigOldFile() {
    static fs::path file = [] {
        fs::path f = workDir() / "v1.db";
        test::makeOldFile(f, 1);
        // Opened as a plain Database, because the file has to stay at version 1: the benchmarks
        // below copy it and upgrade the copies.
        Database db(f);
        // One transaction around all 110,000 inserts; without it SQLite would commit each one by
        // itself. The dates run from 2025-01-10 to 2025-01-29, since 10 + i % 20 always has two
        // digits, which puts 5,000 items on each date.
        db.transaction([&] {
            for (int i = 0; i < 10000; ++i)
                db.execute("INSERT INTO todo (id, title, created_at, updated_at, origin_device_id) VALUES (?, ?, 1, 1, 'd')",
                           {"t" + std::to_string(i), std::string("todo")});
            for (int i = 0; i < 100000; ++i)
                db.execute("INSERT INTO plan_item (id, date, title, created_at, updated_at, origin_device_id) "
                           "VALUES (?, ?, 'plan', 1, 1, 'd')",
                           {"p" + std::to_string(i), "2025-01-" + std::to_string(10 + i % 20)});
        });
        return f;
    }();
    return file;
}

// Records every statement the upgrade runs, with its values filled in.
class TracedDatabase : public ZenPlotDatabase {
public:
    using ZenPlotDatabase::ZenPlotDatabase;
    std::vector<std::string> statements;

protected:
    void applyConnectionPragmas(sqlite3* raw) override {
        ZenPlotDatabase::applyConnectionPragmas(raw);
        sqlite3_trace_v2(raw, SQLITE_TRACE_STMT, &TracedDatabase::onTrace, this);
    }

private:
    // For a statement event SQLite passes the prepared statement and its SQL text, or a text
    // starting with "--" when a trigger runs. Trigger statements are left out because the triggers
    // fire again when the script is replayed.
    static int onTrace(unsigned, void* self, void* stmt, void* sqlText) {
        auto* me = static_cast<TracedDatabase*>(self);
        std::string sql = static_cast<const char*>(sqlText);
        if (sql.rfind("--", 0) == 0) return 0; // statements inside triggers
        // The expanded text is allocated by SQLite and must go back through sqlite3_free, which
        // accepts null. It is null when memory runs out or the text would be too long; the SQL
        // without its values is then recorded.
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
        me->statements.emplace_back(expanded ? expanded : sql);
        sqlite3_free(expanded);
        return 0;
    }
};

// Upgrades a copy of the old file once under trace and writes the recorded statements to a script,
// which the shell benchmark replays on copies of its own.
const fs::path& upgradeScript() {
    static fs::path script = [] {
        fs::path copy = workDir() / "trace.db";
        fs::copy_file(bigOldFile(), copy, fs::copy_options::overwrite_existing);
        TracedDatabase db(copy);
        // This first query has to come before the statements are read, since it makes the database
        // open and upgrade.
        db.select("SELECT 1");
        fs::path s = workDir() / "upgrade.sql";
        std::ofstream out(s);
        for (const auto& st : db.statements) out << st << ";\n";
        return s;
    }();
    return script;
}

// Filled by RatioReporter and read by main(), keyed by the full run name. The values are in each
// benchmark's own time unit; all four use milliseconds, so two of them can be divided directly.
std::map<std::string, double> secondsPerRun;

// The -wal and -shm files of the previous pass must go too, or SQLite could take them as belonging
// to the new copy. The main file is removed first because copy_file without options fails on an
// existing target.
void freshCopy(const fs::path& to) {
    fs::remove(to);
    fs::remove(to.string() + "-wal");
    fs::remove(to.string() + "-shm");
    fs::copy_file(bigOldFile(), to);
}

void BM_UpgradeZenPlot(benchmark::State& state) {
    auto copy = workDir() / "up.db";
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(copy);
        state.ResumeTiming();
        // Opening, upgrading and closing are all timed, as the shell process does all three as
        // well.
        ZenPlotDatabase db(copy);
        db.select("SELECT 1");
        db.close();
    }
}

void BM_UpgradeSqliteShell(benchmark::State& state) {
    auto copy = workDir() / "up-shell.db";
    // Building the command here also makes the upgrade script, so the traced upgrade stays out of
    // the timed loop.
    std::string cmd = "sqlite3 " + copy.string() + " < " + upgradeScript().string() + " > /dev/null";
    for (auto _ : state) {
        state.PauseTiming();
        freshCopy(copy);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("sqlite3 shell failed");
    }
}

void BM_SnapshotZenPlot(benchmark::State& state) {
    auto live = workDir() / "snap-live.db";
    freshCopy(live);
    auto target = workDir() / "snap.db";
    for (auto _ : state) {
        state.PauseTiming();
        // VACUUM INTO refuses a target that already has content, so each pass starts without one.
        fs::remove(target);
        state.ResumeTiming();
        createDatabaseSnapshot(live, target);
    }
}

// What a snapshot does, in the shell: the copy, then its version and integrity check on a
// read-only connection of its own.
void BM_SnapshotSqliteShell(benchmark::State& state) {
    auto live = workDir() / "snap-live.db";
    freshCopy(live);
    auto target = workDir() / "snap-shell.db";
    // The shell runs its arguments in order. The .open switches to the copy on a new connection,
    // and the busy timeout is set again because it belongs to a connection.
    std::string cmd = "sqlite3 " + live.string() + " \"PRAGMA busy_timeout = 5000;\" \"VACUUM INTO '" +
                      target.string() + "'\" \".open --readonly " + target.string() +
                      "\" \"PRAGMA busy_timeout = 5000;\" \"PRAGMA user_version;\" \"PRAGMA integrity_check;\"";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        FILE* shell = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[256];
        while (shell && std::fgets(buf, sizeof buf, shell)) out += buf;
        // pclose both waits for the shell and gives its exit status. The newline before ok makes
        // it a whole line, so the last result has to be exactly ok.
        if (!shell || ::pclose(shell) != 0 || !out.ends_with("\nok\n")) state.SkipWithError("sqlite3 shell failed");
    }
}

// Stores the time of each run that had no error, then lets the console reporter print as usual. A
// failed run therefore gets no entry, and main() prints no ratio for it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred) secondsPerRun[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// The fixed count becomes part of the run name as "/iterations:3". main() looks the times up under
// that name, so a change here must be made there too.
BENCHMARK(BM_UpgradeZenPlot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnapshotZenPlot)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnapshotSqliteShell)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing unless both runs have a time, as when a filter left one out. With 300 ms
    // against 200 ms it prints 1.50.
    auto ratio = [](const char* ours, const char* shell, const char* what) {
        auto a = secondsPerRun.find(ours), b = secondsPerRun.find(shell);
        if (a != secondsPerRun.end() && b != secondsPerRun.end() && b->second > 0)
            std::printf("%s: zenplot / sqlite3 shell = %.2f\n", what, a->second / b->second);
    };
    ratio("BM_UpgradeZenPlot/iterations:3", "BM_UpgradeSqliteShell/iterations:3", "upgrade v1 -> v14");
    ratio("BM_SnapshotZenPlot/iterations:3", "BM_SnapshotSqliteShell/iterations:3",
          "snapshot (VACUUM INTO, then integrity_check of the copy)");
    std::error_code ec;
    // With an error_code a failed removal does not throw, so the benchmark still ends normally.
    fs::remove_all(workDir(), ec);
    benchmark::Shutdown();
    return 0;
}
