// Applying remote operations: 10,000 operations (70 % inserts over the synced tables, 30 %
// field updates of rows inserted before) in one applyRemoteOps, against the same writes made
// raw with prepared statements in one transaction (rows, updates and bookkeeping rows); then a
// 100,000-operation first sync taken in batches of 500 (with its peak memory) against the same
// operations in one batch, in turns.
// Run by hand: build/bench/zenplot_sync_apply_bench [operations [comparison-only]]
#include "core_sync/SyncEngine.h"

#include "bench/BenchFiles.h"
#include "bench/SyncOps.h"
#include "core_sync/FieldStampsText.h"
#include "core_domain/Clock.h"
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
#include <unordered_map>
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

// The writes the engine makes, with prepared statements in one transaction: each row inserted
// with its meta columns, each later change of a row as an update of its field with the row's
// stamp and rev + 1, and the bookkeeping rows the engine keeps per row (applied version and
// field stamps), written once each at the end, in key order, as the engine writes them.
Took rawApply(const fs::path& file, const std::vector<SyncOp>& ops) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.string().c_str(), &raw);
    // The connection as the engine holds it for a full batch: its wider cache and longer log.
    sqlite3_exec(raw,
                 "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=5000; "
                 "PRAGMA cache_size=-32768; PRAGMA wal_autocheckpoint=8192;",
                 nullptr, nullptr, nullptr);
    std::map<std::string, sqlite3_stmt*> prepared;
    auto statement = [&](const std::string& key, const std::string& sql) {
        sqlite3_stmt*& stmt = prepared[key];
        if (!stmt) sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr);
        sqlite3_reset(stmt);
        return stmt;
    };
    auto bindJson = [](sqlite3_stmt* stmt, int at, const SyncJson& v) {
        if (v.is_number_integer()) sqlite3_bind_int64(stmt, at, v.get<std::int64_t>());
        else if (v.is_number_float()) sqlite3_bind_double(stmt, at, v.get<double>());
        else sqlite3_bind_text(stmt, at, v.get<std::string>().c_str(), -1, SQLITE_TRANSIENT);
    };
    struct Book {
        std::string value;
        std::int64_t writes = 0;
    };
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int failed = 0;
    std::unordered_map<std::string, Book> books;
    std::unordered_map<std::string, FieldStampList> stampsOf;
    for (const auto& op : ops) {
        const std::string row = op.entityTable + "|" + op.entityId;
        const std::string stamp =
            std::to_string(op.createdAt) + "|" + op.deviceId + "|" + std::to_string(op.lamport);
        auto [stamps, fresh] = stampsOf.try_emplace(row);
        sqlite3_stmt* stmt = nullptr;
        int at = 1;
        if (fresh) {
            std::string names = "id, created_at, updated_at, origin_device_id, rev", marks = "?, ?, ?, ?, 1",
                        key = "insert|" + op.entityTable;
            for (const auto& [name, _] : op.payload.items()) {
                names += ", \"" + name + "\"";
                marks += ", ?";
                key += "|" + name;
            }
            stmt = statement(key, "INSERT INTO \"" + op.entityTable + "\" (" + names + ") VALUES (" + marks + ")");
            sqlite3_bind_text(stmt, at++, op.entityId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, at++, op.createdAt);
            sqlite3_bind_int64(stmt, at++, op.createdAt);
            sqlite3_bind_text(stmt, at++, op.deviceId.c_str(), -1, SQLITE_TRANSIENT);
            for (const auto& [_, v] : op.payload.items()) bindJson(stmt, at++, v);
        } else {
            std::string sets, key = "update|" + op.entityTable;
            for (const auto& [name, _] : op.payload.items()) {
                sets += "\"" + name + "\" = ?, ";
                key += "|" + name;
            }
            stmt = statement(key, "UPDATE \"" + op.entityTable + "\" SET " + sets +
                                      "updated_at = ?, origin_device_id = ?, rev = rev + 1 WHERE id = ?");
            for (const auto& [_, v] : op.payload.items()) bindJson(stmt, at++, v);
            sqlite3_bind_int64(stmt, at++, op.createdAt);
            sqlite3_bind_text(stmt, at++, op.deviceId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, at++, op.entityId.c_str(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) ++failed;
        for (const auto& [name, _] : op.payload.items()) {
            auto it = std::find_if(stamps->second.begin(), stamps->second.end(),
                                   [&](const auto& s) { return s.first == name; });
            if (it == stamps->second.end()) stamps->second.emplace_back(name, stamp);
            else it->second = stamp;
        }
        Book& applied = books["sync_applied|" + row];
        applied.value = std::to_string(op.lamport) + "|" + op.deviceId;
        ++applied.writes;
        Book& fields = books["sync_fields|" + row];
        fields.value = encodeFieldStamps(stamps->second);
        ++fields.writes;
    }
    std::vector<std::pair<const std::string, Book>*> order;
    for (auto& book : books) order.push_back(&book);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
    const std::int64_t now = nowMillis();
    for (auto* book : order) {
        sqlite3_stmt* stmt = statement("book", "INSERT INTO sync_state (id, key, value, created_at, updated_at, "
                                               "origin_device_id, rev) VALUES (?1, ?1, ?2, ?3, ?3, ?4, ?5)");
        sqlite3_bind_text(stmt, 1, book->first.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, book->second.value.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, now);
        sqlite3_bind_text(stmt, 4, "dev-bench", -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 5, book->second.writes);
        if (sqlite3_step(stmt) != SQLITE_DONE) ++failed;
    }
    {
        // The Lamport counter raised to the batch's highest, as the engine ends a batch.
        std::int64_t highest = 0;
        for (const auto& op : ops) highest = std::max(highest, op.lamport);
        sqlite3_stmt* stmt = statement("lamport", "INSERT INTO sync_state (id, key, value, created_at, updated_at, "
                                                  "origin_device_id, rev) VALUES ('lamport', 'lamport', ?1, ?2, ?2, ?3, 1) "
                                                  "ON CONFLICT(id) DO UPDATE SET value = excluded.value, "
                                                  "updated_at = excluded.updated_at, rev = sync_state.rev + 1");
        const std::string value = std::to_string(highest);
        sqlite3_bind_text(stmt, 1, value.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, now);
        sqlite3_bind_text(stmt, 3, "dev-bench", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) ++failed;
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    const Took took{seconds(std::chrono::steady_clock::now() - start), cpuSeconds() - cpuStart};
    for (auto& [_, stmt] : prepared) sqlite3_finalize(stmt);
    sqlite3_close(raw);
    if (failed) std::printf("raw writes refused: %d\n", failed);
    return took;
}

// What the bookkeeping rows hold, to tell that both sides wrote the same.
std::string bookkeeping(ZenPlotDatabase& db) {
    const Row row = *db.selectFirst("SELECT count(*), sum(length(value)), sum(rev) FROM sync_state WHERE id LIKE 'sync_%'");
    return describe(row.at(0)) + " rows, " + describe(row.at(1)) + " bytes, " + describe(row.at(2)) + " writes";
}

// The middle of the values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int firstBatches = 200;

// A first sync into a fresh file: in batches of 500, each made just before it is applied (so
// that memory shows what the batches hold), or all of it in one batch; only applying is timed,
// up to the end of the run.
Took firstSync(bool inBatches, bool reportMemory) {
    Engine e(freshDatabase(inBatches ? "first-sync.db" : "first-sync-single.db"));
    OpGenerator gen(*e.db, 11);
    auto make = [&](std::vector<SyncOp>& into) {
        for (int i = 0; i < SyncEngine::batchLimit; ++i) into.push_back(gen.next());
        gen.forgetRows();
    };
    Took took;
    auto apply = [&](const std::vector<SyncOp>& ops) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        e.engine.applyRemoteOps(ops, "peer");
        took.wall += seconds(std::chrono::steady_clock::now() - start);
        took.cpu += cpuSeconds() - cpuStart;
    };
    // Every batch here is full: the run ends, as a peer's last batch that is not full ends
    // it, with one that brings nothing, which copies the log back into the file.
    if (!inBatches) {
        std::vector<SyncOp> all;
        all.reserve(std::size_t(firstBatches) * SyncEngine::batchLimit);
        for (int b = 0; b < firstBatches; ++b) make(all);
        apply(all);
        apply({});
        return took;
    }
    const long before = peakRssKb();
    long afterTen = 0;
    for (int b = 0; b < firstBatches; ++b) {
        std::vector<SyncOp> batch;
        batch.reserve(SyncEngine::batchLimit);
        make(batch);
        apply(batch);
        if (b == 9) afterTen = peakRssKb();
    }
    apply({});
    if (reportMemory)
        std::printf("peak RSS of the batched first sync: %ld kB before, %ld kB after 10 batches, %ld kB at the end\n",
                    before, afterTen, peakRssKb());
    return took;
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
    int updates = 0;
    {
        std::map<std::string, bool> seen;
        for (const auto& op : ops) {
            if (seen[op.entityTable + "|" + op.entityId]) ++updates;
            else ++inserts[op.entityTable];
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
    std::string engineBooks;
    for (int round = 0; round < rounds; ++round) {
        {
            Engine e(freshDatabase("engine.db"));
            e.db->select("SELECT 1");
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpuSeconds();
            result = e.engine.applyRemoteOps(ops, "peer");
            engineWall.push_back(seconds(std::chrono::steady_clock::now() - start));
            engineCpu.push_back(cpuSeconds() - cpuStart);
            if (round == 0) {
                for (const auto& c : e.engine.listConflicts()) // a refused operation skews the comparison
                    std::printf("refused %s: %s\n", c.toString().c_str(), c.localValue.value_or("").c_str());
                engineBooks = bookkeeping(*e.db);
            }
        }
        const fs::path rawFile = freshDatabase("raw.db");
        const Took raw = rawApply(rawFile, ops);
        if (round == 0) {
            auto db = openZenPlotDatabase(rawFile);
            if (bookkeeping(*db) != engineBooks)
                std::printf("the raw side's bookkeeping differs: %s against the engine's %s\n", bookkeeping(*db).c_str(),
                            engineBooks.c_str());
        }
        rawWall.push_back(raw.wall);
        rawCpu.push_back(raw.cpu);
    }
    std::printf("applyRemoteOps: %.3f s, processor %.3f s (%s)\n", median(engineWall), median(engineCpu),
                result.toString().c_str());
    std::printf("raw writes:     %.3f s, processor %.3f s\n", median(rawWall), median(rawCpu));
    std::printf("fair apply ratio raw/engine (medians of %d rounds): %.3f, by processor time %.3f (goal >= 0.5)\n",
                rounds, median(rawWall) / median(engineWall), median(rawCpu) / median(engineCpu));

    if (argc > 2) { // the comparison only
        fs::remove_all(workDir());
        return 0;
    }
    // A first sync of 100,000 operations in batches of 500 against the same operations in one
    // batch, in turns as above.
    const int firstRounds = 3;
    // ZENPLOT_SYNC_FIRST_ONLY=batched (or single) runs that first sync alone, for a profiler.
    if (const char* only = std::getenv("ZENPLOT_SYNC_FIRST_ONLY")) {
        const bool batched = std::string(only) == "batched";
        const Took took = firstSync(batched, false);
        std::printf("first sync %s alone: %.2f s, processor %.2f s\n", batched ? "in batches" : "in one batch", took.wall,
                    took.cpu);
        fs::remove_all(workDir());
        return 0;
    }
    std::vector<double> batchedWall, batchedCpu, singleWall, singleCpu;
    for (int round = 0; round < firstRounds; ++round) {
        const Took batched = firstSync(true, round == 0);
        const Took single = firstSync(false, false);
        batchedWall.push_back(batched.wall);
        batchedCpu.push_back(batched.cpu);
        singleWall.push_back(single.wall);
        singleCpu.push_back(single.cpu);
    }
    std::printf("first sync of %d operations in batches of %d: %.2f s, processor %.2f s\n", firstBatches * SyncEngine::batchLimit,
                SyncEngine::batchLimit, median(batchedWall), median(batchedCpu));
    std::printf("the same operations in one batch: %.2f s, processor %.2f s\n", median(singleWall), median(singleCpu));
    std::printf("batch ratio batched/single (medians of %d rounds): %.2f, by processor time %.2f (goal <= 1.5)\n",
                firstRounds, median(batchedWall) / median(singleWall), median(batchedCpu) / median(singleCpu));
    fs::remove_all(workDir());
    return 0;
}
