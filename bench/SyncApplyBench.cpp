// Applying remote operations: 10,000 operations (70 % inserts over the synced tables, 30 %
// field updates of rows inserted before) in one applyRemoteOps, against the same rows inserted
// raw with prepared statements in one transaction; then the peak memory of a 100,000-operation
// first sync taken in batches of 500.
// Run by hand: build/bench/zenplot_sync_apply_bench [operations [comparison-only]]
#include "core_sync/SyncEngine.h"

#include "bench/BenchFiles.h"
#include "bench/SyncOps.h"
#include "core_data/repositories/SyncedWrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zp;
using bench::OpGenerator;
using bench::peakRssKb;
using bench::seconds;

namespace {

fs::path workDir() { return bench::workDir("zenplot-sync-bench"); }

fs::path freshDatabase(const std::string& name) { return bench::freshDatabase(workDir(), name); }

struct Engine {
    explicit Engine(const fs::path& file)
        : db(openZenPlotDatabase(file)), writer(std::make_shared<OplogWriter>(*db, "dev-bench")), peers(*db, writer),
          engine(*db, [] { return std::string("CODE"); }, writer, peers, nullptr, nullptr) {}
    std::unique_ptr<ZenPlotDatabase> db;
    std::shared_ptr<OplogWriter> writer;
    PeerStore peers;
    SyncEngine engine;
};


// This thread's processor time: on a busy machine steadier than the clock on the wall.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Took {
    double wall = 0, cpu = 0;
};

// The inserted rows written with prepared statements in one transaction, meta columns included.
Took rawInsert(const fs::path& file, const std::vector<SyncOp>& ops) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.string().c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
    std::map<std::string, sqlite3_stmt*> prepared;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int failed = 0;
    for (const auto& op : ops) {
        std::string names = "id, created_at, updated_at, origin_device_id, rev", marks = "?, ?, ?, ?, 1", key = op.entityTable;
        for (const auto& [name, _] : op.payload.items()) {
            names += ", \"" + name + "\"";
            marks += ", ?";
            key += "|" + name;
        }
        sqlite3_stmt*& stmt = prepared[key];
        if (!stmt)
            sqlite3_prepare_v2(raw, ("INSERT INTO \"" + op.entityTable + "\" (" + names + ") VALUES (" + marks + ")").c_str(),
                               -1, &stmt, nullptr);
        sqlite3_reset(stmt);
        int at = 1;
        sqlite3_bind_text(stmt, at++, op.entityId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, at++, op.createdAt);
        sqlite3_bind_int64(stmt, at++, op.createdAt);
        sqlite3_bind_text(stmt, at++, op.deviceId.c_str(), -1, SQLITE_TRANSIENT);
        for (const auto& [_, v] : op.payload.items()) {
            if (v.is_number_integer()) sqlite3_bind_int64(stmt, at++, v.get<std::int64_t>());
            else if (v.is_number_float()) sqlite3_bind_double(stmt, at++, v.get<double>());
            else sqlite3_bind_text(stmt, at++, v.get<std::string>().c_str(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) ++failed;
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    const Took took{seconds(std::chrono::steady_clock::now() - start), cpuSeconds() - cpuStart};
    for (auto& [_, stmt] : prepared) sqlite3_finalize(stmt);
    sqlite3_close(raw);
    if (failed) std::printf("raw inserts refused: %d\n", failed);
    return took;
}

// The middle of the values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path engineFile = freshDatabase("engine.db");

    std::vector<SyncOp> ops;
    {
        Engine probe(engineFile);
        OpGenerator gen(*probe.db);
        for (int i = 0; i < count; ++i) ops.push_back(gen.next());
    }
    std::map<std::string, int> inserts;
    std::vector<SyncOp> insertOps; // the raw side writes each row once
    int updates = 0;
    {
        std::map<std::string, bool> seen;
        for (const auto& op : ops) {
            if (seen[op.entityTable + "|" + op.entityId]) ++updates;
            else {
                ++inserts[op.entityTable];
                insertOps.push_back(op);
            }
            seen[op.entityTable + "|" + op.entityId] = true;
        }
    }
    std::printf("operations: %zu (%d field updates) over %zu tables\n", ops.size(), updates, inserts.size());

    // Rounds of both, each into a fresh file, taking turns: the first round of either would
    // find the process's memory unused, which the other then reuses, and the machine's speed
    // drifts. The medians are compared.
    const int rounds = 5;
    std::vector<double> engineWall, engineCpu, rawWall, rawCpu;
    RemoteApplyResult result;
    for (int round = 0; round < rounds; ++round) {
        {
            Engine e(freshDatabase("engine.db"));
            e.db->select("SELECT 1");
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpuSeconds();
            result = e.engine.applyRemoteOps(ops, "peer");
            engineWall.push_back(seconds(std::chrono::steady_clock::now() - start));
            engineCpu.push_back(cpuSeconds() - cpuStart);
            if (round == 0)
                for (const auto& c : e.engine.listConflicts()) // a refused operation skews the comparison
                    std::printf("refused %s: %s\n", c.toString().c_str(), c.localValue.value_or("").c_str());
        }
        const Took raw = rawInsert(freshDatabase("raw.db"), insertOps);
        rawWall.push_back(raw.wall);
        rawCpu.push_back(raw.cpu);
    }
    std::printf("applyRemoteOps: %.3f s, processor %.3f s (%s)\n", median(engineWall), median(engineCpu),
                result.toString().c_str());
    std::printf("raw inserts:    %.3f s, processor %.3f s\n", median(rawWall), median(rawCpu));
    std::printf("speed ratio engine/raw (medians of %d rounds): %.3f, by processor time %.3f (target >= 0.25, goal 0.5)\n",
                rounds, median(rawWall) / median(engineWall), median(rawCpu) / median(engineCpu));

    if (argc > 2) { // the comparison only
        fs::remove_all(workDir());
        return 0;
    }
    // A first sync of 100,000 operations in batches of 500.
    const fs::path bigFile = freshDatabase("first-sync.db");
    Engine e(bigFile);
    OpGenerator gen(*e.db, 11);
    const long before = peakRssKb();
    long afterTen = 0;
    const int batches = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < batches; ++b) {
        std::vector<SyncOp> batch;
        batch.reserve(SyncEngine::batchLimit);
        for (int i = 0; i < SyncEngine::batchLimit; ++i) batch.push_back(gen.next());
        e.engine.applyRemoteOps(batch, "peer");
        gen.forgetRows();
        if (b == 9) afterTen = peakRssKb();
    }
    std::printf("first sync of %d operations: %.2f s; peak RSS %ld kB before, %ld kB after 10 batches, %ld kB at the end\n",
                batches * SyncEngine::batchLimit, seconds(std::chrono::steady_clock::now() - start), before, afterTen,
                peakRssKb());
    fs::remove_all(workDir());
    return 0;
}
