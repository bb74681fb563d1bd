// Write throughput: 10,000 plan items and 10,000 todos created through the repositories
// (each with its operation-log row) against raw SQLite writing the same rows, log rows and
// Lamport counter with prepared statements, one transaction per row.
// Run by hand: build/bench/zenplot_write_bench
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "core_domain/Dates.h"
#include "core_domain/Ids.h"

#include "bench/BenchFiles.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace zp;

namespace {

// Rows per table in one iteration, so each iteration creates 20,000 entities. The summary line in
// main spells the number out and has to be changed with it.
constexpr int perTable = 10000;
const std::string device = "dev-bench";

fs::path workDir() { return bench::workDir("zenplot-write-bench"); }

// Spreads the items over one year: 0 gives 2025-01-01, 364 gives 2025-12-31 and 365 starts again,
// so a date holds 27 or 28 of the 10,000 items.
std::string planDate(int i) { return shiftIsoDate("2025-01-01", i % 365); }

fs::path freshDatabase(const std::string& name) { return bench::freshDatabase(workDir(), name); }

// Setting up the file and closing the database are paused, so the figure is about the creates. The
// raw side below pauses at the same points to stay comparable.
void BM_CreateThroughRepositories(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::path file = freshDatabase("repos.db");
        auto db = openZenPlotDatabase(file);
        ZenPlotRepositories repos(*db, device);
        state.ResumeTiming();
        for (int i = 0; i < perTable; ++i) repos.planItem.create(planDate(i), "计划 " + std::to_string(i));
        for (int i = 0; i < perTable; ++i) repos.todo.create("待办 " + std::to_string(i));
        state.PauseTiming();
        db->close();
        state.ResumeTiming();
    }
    // Counts entities, not their log rows: 3 iterations make 60,000.
    state.SetItemsProcessed(state.iterations() * 2 * perTable);
}

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
using Row = std::vector<std::pair<std::string, Value>>;

// ROW and DONE are how sqlite3_step reports success. The message comes from the connection's
// latest call, so check() has to follow the failing call directly.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Reads the whole result into memory, each row as name and value pairs in column order. NULL stays
// the empty variant, which Insert::run binds as NULL again.
std::vector<Row> readRows(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, sql.c_str());
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            Value v;
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: v = static_cast<std::int64_t>(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(st, c); break;
            // SQLite owns this text only until the next step or finalize, hence the copy into a
            // string.
            case SQLITE_TEXT: v = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); break;
            default: break;
            }
            row.emplace_back(sqlite3_column_name(st, c), v);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

// One plan item and one todo as the repositories write them, with their log rows: the raw
// writer copies these, so both sides store the same columns and payloads.
struct Templates {
    Row planItem, todo, planLog, todoLog;
};

// Built on the first call and kept for the rest of the process. The raw benchmark calls it ahead
// of its timing loop, so the cost is not measured.
const Templates& templates() {
    static Templates t = [] {
        // The repositories write one entity of each kind, and the database is closed before the
        // same file is opened through plain SQLite to read the rows back.
        fs::path file = freshDatabase("template.db");
        {
            auto db = openZenPlotDatabase(file);
            ZenPlotRepositories repos(*db, device);
            repos.planItem.create(planDate(0), "计划 0");
            repos.todo.create("待办 0");
            db->close();
        }
        sqlite3* db = nullptr;
        check(sqlite3_open(file.c_str(), &db), db, "open template");
        // at(0) throws when a query finds no row, so a missing log row ends the run here instead
        // of producing an incomplete template.
        Templates out{readRows(db, "SELECT * FROM plan_item").at(0), readRows(db, "SELECT * FROM todo").at(0),
                      readRows(db, "SELECT * FROM oplog WHERE entity_table = 'plan_item'").at(0),
                      readRows(db, "SELECT * FROM oplog WHERE entity_table = 'todo'").at(0)};
        sqlite3_close(db);
        return out;
    }();
    return t;
}

// One prepared INSERT, reused for each row of a table. It borrows the connection and finalizes its
// statement on destruction, so it has to go before the connection is closed and must not be
// copied.
class Insert {
public:
    // Every column of the template but the log's own row id.
    Insert(sqlite3* db, const std::string& table, const Row& templateRow) : db_(db), row_(templateRow) {
        std::erase_if(row_, [&](const auto& c) { return table == "oplog" && c.first == "id"; });
        // For the columns id and title this builds "id", "title" beside ?, ?. Markers and row_
        // share one order, which run() relies on when it binds by position.
        std::string cols, marks;
        for (const auto& [name, _] : row_) {
            cols += (cols.empty() ? "\"" : ", \"") + name + "\"";
            marks += marks.empty() ? "?" : ", ?";
        }
        std::string sql = "INSERT INTO \"" + table + "\" (" + cols + ") VALUES (" + marks + ")";
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        check(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr), db, sql.c_str());
    }
    ~Insert() { sqlite3_finalize(st_); }

    // Walks the template's columns and takes the changed value where there is one, else the
    // template's. A key that is not a column of the row is therefore ignored without an error.
    void run(const std::map<std::string, Value>& changed) {
        for (int i = 0; i < static_cast<int>(row_.size()); ++i) {
            auto it = changed.find(row_[i].first);
            const Value& v = it == changed.end() ? row_[i].second : it->second;
            // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the
            // text at once, so the binding does not depend on the caller's map.
            if (auto* n = std::get_if<std::int64_t>(&v)) sqlite3_bind_int64(st_, i + 1, *n);
            else if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(st_, i + 1, *d);
            else if (auto* s = std::get_if<std::string>(&v)) sqlite3_bind_text(st_, i + 1, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else sqlite3_bind_null(st_, i + 1);
        }
        check(sqlite3_step(st_), db_, "insert");
        // Readies the statement for the next row. Old bindings survive a reset, but run() sets
        // each parameter anew.
        sqlite3_reset(st_);
    }

    // The template's payload with the given keys changed.
    std::string payload(const std::map<std::string, std::string>& changed) const {
        for (const auto& [name, v] : row_)
            if (name == "payload") {
                // The ordered variant keeps the keys in the template's order, so a replaced title
                // stays in its place and the text has the shape the repositories wrote.
                auto json = nlohmann::ordered_json::parse(std::get<std::string>(v));
                for (const auto& [key, text] : changed) json[key] = text;
                return json.dump();
            }
        return {};
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    Row row_;
};

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

// Writes what the repository benchmark writes, by hand: for each entity its row, the counter and
// the log row in one transaction. Preparing the statements is inside the timed part.
void BM_CreateRawSqlite(benchmark::State& state) {
    const Templates& t = templates();
    for (auto _ : state) {
        state.PauseTiming();
        // Nothing here creates tables, yet the inserts are prepared against them, so this file has
        // to hold the schema already.
        fs::path file = freshDatabase("raw.db");
        sqlite3* db = nullptr;
        check(sqlite3_open(file.c_str(), &db), db, "open");
        // As the program's own connection is set up.
        for (const char* pragma : {"PRAGMA foreign_keys = ON;", "PRAGMA busy_timeout = 5000;",
                                   "PRAGMA synchronous = NORMAL;", "PRAGMA journal_mode = WAL;"})
            exec(db, pragma);
        state.ResumeTiming();
        {
            // The inner block ends these objects before sqlite3_close, which refuses a connection
            // that still has unfinalized statements. The counter's statement has no owner and is
            // finalized by hand at the end of the block.
            Insert planItem(db, "plan_item", t.planItem), todo(db, "todo", t.todo);
            Insert planLog(db, "oplog", t.planLog), todoLog(db, "oplog", t.todoLog);
            sqlite3_stmt* lamport = nullptr;
            // The first write inserts the counter's row; each later one meets the conflict on id,
            // replaces value and updated_at and raises rev by 1. ?2 stands twice, so one binding
            // fills both times.
            check(sqlite3_prepare_v3(db,
                                     "INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id) "
                                     "VALUES ('lamport', 'lamport', ?1, ?2, ?2, ?3) ON CONFLICT(id) DO UPDATE SET "
                                     "value = excluded.value, updated_at = excluded.updated_at, rev = rev + 1",
                                     -1, SQLITE_PREPARE_PERSISTENT, &lamport, nullptr),
                  db, "lamport");
            // Starts at 0 in each iteration because the file is new, and is not read back: the
            // first entity logs 1, the last 20000.
            std::int64_t counter = 0;
            // The id and the time are made once and shared by the entity and its log row, and the
            // same fields go into the row's columns and the log's payload.
            auto write = [&](Insert& row, Insert& log, const std::map<std::string, std::string>& fields) {
                const std::string id = uuidV7();
                const std::int64_t now = nowMillis();
                // Takes the write lock at the start rather than at the first insert.
                exec(db, "BEGIN IMMEDIATE");
                std::map<std::string, Value> values{{"id", id}, {"created_at", now}, {"updated_at", now}};
                for (const auto& [key, text] : fields) values[key] = text;
                row.run(values);
                // The string is a temporary that dies with this statement, so SQLite has to copy
                // it. The device name below lives as long as the program and can be bound without
                // a copy.
                sqlite3_bind_text(lamport, 1, std::to_string(++counter).c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(lamport, 2, now);
                sqlite3_bind_text(lamport, 3, device.c_str(), -1, SQLITE_STATIC);
                check(sqlite3_step(lamport), db, "lamport");
                sqlite3_reset(lamport);
                log.run({{"entity_id", id}, {"payload", log.payload(fields)}, {"lamport", counter}, {"created_at", now}});
                exec(db, "COMMIT");
            };
            for (int i = 0; i < perTable; ++i)
                write(planItem, planLog, {{"date", planDate(i)}, {"title", "计划 " + std::to_string(i)}});
            for (int i = 0; i < perTable; ++i) write(todo, todoLog, {{"title", "待办 " + std::to_string(i)}});
            sqlite3_finalize(lamport);
        }
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * perTable);
}

// Filled by RatioReporter during the runs and read by main afterwards, keyed by the benchmark
// function's name.
std::map<std::string, double> secondsPerRun, cpuSecondsPerRun;

// Prints like the console reporter and keeps each run's times for the ratio. A run that failed
// leaves no entry.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred) {
                // function_name lacks the iteration suffix of the full name, so main can look it
                // up. The times are per iteration in the benchmark's unit, milliseconds here,
                // which cancels in the ratio.
                secondsPerRun[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpuSecondsPerRun[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// Both sides need the same unit for the ratio to hold. The fixed count stops the library from
// choosing its own number of these long iterations.
BENCHMARK(BM_CreateThroughRepositories)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreateRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both sides run in this process, so the processor times compare too; they vary less with
    // the disk than the elapsed times.
    auto ratio = [](std::map<std::string, double>& times) {
        // The names must match the registered functions. If a command-line filter leaves one out,
        // the ratio prints as 0.00; 3000 ms against 1500 ms gives 2.00.
        auto a = times.find("BM_CreateThroughRepositories"), b = times.find("BM_CreateRawSqlite");
        return a != times.end() && b != times.end() && b->second > 0 ? a->second / b->second : 0.0;
    };
    std::printf("10,000 plan items + 10,000 todos with their log rows: repositories / raw SQLite = %.2f "
                "(processor time %.2f)\n",
                ratio(secondsPerRun), ratio(cpuSecondsPerRun));
    // With an error code, a failed removal is ignored instead of throwing after the results are
    // printed.
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    benchmark::Shutdown();
    return 0;
}
