#include "FaultVfs.h"
#include "OldSchemaFile.h"
#include "PowerCut.h"
#include "core_db/Migrations.h"
#include "core_db/OplogWriter.h"
#include "core_db/LearningSeed.h"
#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_db/sql/SqliteException.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <set>

using namespace zp;
using zp::test::FaultVfs;
namespace fs = std::filesystem;

namespace {

std::int64_t userVersion(Database& db) { return toInteger(db.select("PRAGMA user_version").front().at(0), "v"); }

// A synced settings write as the repositories make it.
void writeSetting(ZenPlotDatabase& db, OplogWriter& w, const std::string& id, const std::string& key) {
    ChangedFields fields;
    fields["key"] = key;
    w.writeWithOplog(id, "settings", [&] {
        db.settings().insert(SettingsCompanion::insert(
            {.id = id, .key = key, .createdAt = 1, .updatedAt = 1, .originDeviceId = w.resolveDeviceId()}));
    }, {.changedFields = fields});
}

std::string sha(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The logical contents of a file: its version, its schema and every row, read without the
// schema step. A file that does not exist reads like an empty one.
std::string contentsOf(const fs::path& original) {
    if (!fs::exists(original)) return "v0|\n";
    // Read from a copy: recovering a killed file's log writes, and the file itself must stay
    // as the kill left it for the open that follows.
    fs::path file = original.string() + ".read";
    for (const char* suffix : {"", "-wal", "-journal"}) {
        fs::remove(file.string() + suffix);
        if (fs::exists(original.string() + suffix)) fs::copy_file(original.string() + suffix, file.string() + suffix);
    }
    fs::remove(file.string() + "-shm");
    struct Cleanup {
        fs::path f;
        ~Cleanup() {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(f.string() + suffix);
        }
    } cleanup{file};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, "unix") != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_close(db);
        return "<unreadable: " + msg + ">";
    }
    auto query = [&](const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return std::vector<std::string>{"<error>"};
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                auto t = sqlite3_column_text(st, i);
                line += (t ? reinterpret_cast<const char*>(t) : "null") + std::string("|");
            }
            rows.push_back(line);
        }
        sqlite3_finalize(st);
        return rows;
    };
    auto version = query("PRAGMA user_version");
    if (version.empty()) {
        std::string msg = sqlite3_errmsg(db);
        sqlite3_close(db);
        return "<unreadable: " + msg + ">";
    }
    std::string out = "v" + version.front() + "\n";
    for (const auto& line : query("SELECT type, name, sql FROM sqlite_master ORDER BY name")) out += line + "\n";
    for (const auto& line : query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        std::string table = line.substr(0, line.size() - 1);
        auto rows = query("SELECT * FROM \"" + table + "\"");
        std::sort(rows.begin(), rows.end());
        for (const auto& r : rows) out += table + ": " + r + "\n";
    }
    sqlite3_close(db);
    return out;
}

// Runs the upgrade steps from one version to another, as a clean open would, to know each
// state a kill may leave behind.
class PartialUpgrade : public ZenPlotDatabase {
public:
    PartialUpgrade(fs::path file, int from, int to) : ZenPlotDatabase(std::move(file)), from_(from), to_(to) {}

protected:
    void runSchemaStep() override {
        Migrations m(*this);
        std::function<void()> seed;
        if (to_ == schemaVersion) seed = [this] { seedLearningModule(*this); };
        m.onUpgrade(from_, to_, seed);
    }

private:
    int from_, to_;
};

// The file as it may stand after a failed or killed first start (version 0) or upgrade:
// the old file, or the file after any whole number of steps.
std::vector<std::string> statesBetween(const test::TempDir& dir, const fs::path& original, int from) {
    std::vector<std::string> states = {contentsOf(original)};
    std::vector<int> reached;
    if (from == 0) reached = {14};
    for (int k = std::max(from + 1, 2); from > 0 && k <= 14; ++k) reached.push_back(k);
    for (int k : reached) {
        auto copy = dir.file("state-" + std::to_string(from) + "-" + std::to_string(k) + ".db");
        if (fs::exists(original)) fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
        {
            PartialUpgrade up(copy, from, k);
            up.select("SELECT 1");
        }
        states.push_back(contentsOf(copy));
    }
    // After the last step the open adds the indices of our own that the file lacks, each a
    // statement of its own: the file may also stand as a whole clean open leaves it.
    if (from > 0) {
        auto copy = dir.file("state-" + std::to_string(from) + "-open.db");
        if (fs::exists(original)) fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
        {
            ZenPlotDatabase whole(copy);
            whole.select("SELECT 1");
        }
        states.push_back(contentsOf(copy));
    }
    return states;
}

void expectOpensCurrentWithItsRows(const fs::path& file, int version) {
    ZenPlotDatabase db(file);
    ASSERT_EQ(db.select("PRAGMA integrity_check").front().text("integrity_check"), "ok");
    EXPECT_EQ(userVersion(db), 14);
    EXPECT_EQ(db.allTables().size(), 27u);
    EXPECT_EQ(db.learningPlan().count("id = 'lplan-seed-zenplot'"), 1);
    if (version == 0) return;
    auto absent = test::shapeAt(version).absentTables;
    for (auto* t : db.allTables()) {
        const auto& name = t->actualTableName();
        if (absent.count(name) || name == "oplog") continue;
        EXPECT_EQ(t->count("id LIKE 'row-%'"), 1) << name;
    }
}

enum class Stop { FailOneIo, Crash, PowerCut };

// For N = 1, 2, 3 ...: the N-th write or sync of an open and its close fails, or the machine
// stops there; each time the file holds one of the allowed states and then opens normally.
// Ends at the first N the open no longer reaches; returns how many points were tried.
int openAtEveryPoint(const test::TempDir& dir, int version, Stop stop) {
    auto original = dir.file("original-" + std::to_string(version) + ".db");
    if (version > 0 && !fs::exists(original)) test::makeOldFile(original, version);
    auto allowed = statesBetween(dir, original, version);
    std::set<std::string> opened;
    for (int n = 1;; ++n) {
        auto file = dir.file("at-" + std::to_string(version) + "-" + std::to_string(n) + ".db");
        if (version > 0) fs::copy_file(original, file);
        bool fired;
        {
            test::ScopedFaultVfs faults;
            FaultVfs::skipRealSyncs(true);
            if (stop == Stop::Crash) FaultVfs::crashAtNth(n);
            else if (stop == Stop::PowerCut) FaultVfs::powerCutAtNth(n);
            else FaultVfs::failNthIo(n);
            {
                ZenPlotDatabase db(file);
                try {
                    db.select("SELECT 1");
                } catch (const ZenPlotException&) {
                }
            } // the close checkpoints, and is a point of its own
            fired = FaultVfs::fired();
        }
        if (!fired) return n - 1;
        SCOPED_TRACE("version " + std::to_string(version) + ", point " + std::to_string(n));
        auto now = contentsOf(file);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), now), allowed.end())
            << "the file is neither the old one nor one after a whole step:\n" << now.substr(0, 3000);
        // Reading the contents has already recovered the file's log (on a copy); from then on
        // the open depends only on those contents, so each distinct state is opened once.
        if (opened.insert(now).second) {
            test::ScopedFaultVfs quick;
            FaultVfs::skipRealSyncs(true);
            expectOpensCurrentWithItsRows(file, version);
        }
        if (::testing::Test::HasFailure()) return n;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    }
}

} // namespace

TEST(Faults, ASavepointFailureThatEndedTheTransactionCommitsNothing) {
    test::TempDir dir;
    auto file = dir.file("x.db");
    {
        Database db(file);
        db.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);");
    }
    const std::string big(3000, 'x');
    struct Outcome { bool fired = false, innerFailed = false, committed = false; };
    auto attempt = [&](const std::function<void()>& arm) {
        Outcome out;
        test::ScopedFaultVfs faults;
        Database db(file);
        db.executeScript("PRAGMA cache_size = 2;"); // a small cache spills the savepoint's pages to the file
        std::string firstError, laterError;
        try {
            db.transaction([&] {
                db.execute("INSERT INTO t VALUES (-1, 'before')");
                try {
                    db.transaction([&] {
                        arm();
                        for (int i = 0; i < 50; ++i) db.execute("INSERT INTO t (v) VALUES (?)", {big});
                    });
                } catch (const SqliteException& e) {
                    // Parked, as the sync engine parks one refused operation and goes on.
                    out.innerFailed = true;
                    firstError = e.what();
                }
                out.fired = FaultVfs::fired();
                FaultVfs::reset();
                try {
                    db.execute("INSERT INTO t VALUES (-2, 'after')");
                } catch (const SqliteException& e) {
                    laterError = e.what();
                    throw;
                }
            });
            out.committed = true;
        } catch (const SqliteException& e) {
            EXPECT_EQ(std::string(e.what()), firstError) << "the transaction reports the error that ended it";
        }
        FaultVfs::reset();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_FALSE(db.transactionAborted());
        if (!laterError.empty()) {
            EXPECT_EQ(laterError, firstError) << "later statements throw the first error";
        }
        std::vector<std::string> rows;
        for (const auto& r : db.select("SELECT v FROM t WHERE id < 0 ORDER BY id DESC")) rows.push_back(r.text("v"));
        if (out.committed) {
            EXPECT_EQ(rows, (std::vector<std::string>{"before", "after"}));
        } else {
            EXPECT_TRUE(rows.empty()) << "nothing of an aborted transaction may reach the file";
        }
        EXPECT_EQ(db.select("SELECT id FROM t WHERE id >= 0").size(), out.committed && !out.innerFailed ? 50u : 0u)
            << "the savepoint is all or nothing";
        db.execute("DELETE FROM t");
        return out;
    };

    auto full = attempt([] { FaultVfs::failAllWrites(true); });
    EXPECT_TRUE(full.innerFailed && !full.committed) << "a full disk inside the savepoint ends the transaction";
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("failing write or sync " + std::to_string(n));
        auto out = attempt([&] { FaultVfs::failNthIo(n); });
        if (!out.fired || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 3) << "the savepoint never reached the file";
}

TEST(Faults, FailedSyncedWriteLeavesEverythingAsItWas) {
    test::TempDir dir;
    auto file = dir.file("zenplot.db");
    {
        ZenPlotDatabase db(file);
        OplogWriter w(db);
        writeSetting(db, w, "kept", "a");
    }
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("failing write or sync " + std::to_string(n));
        auto before = contentsOf(file);
        bool threw = false, fired = false;
        std::string id = "w" + std::to_string(n);
        {
            test::ScopedFaultVfs faults;
            ZenPlotDatabase db(file);
            OplogWriter w(db);
            auto countBefore = db.settings().count();
            FaultVfs::failNthIo(n);
            try {
                writeSetting(db, w, id, id);
            } catch (const SqliteException&) {
                threw = true;
            }
            fired = FaultVfs::fired();
            FaultVfs::reset();
            EXPECT_FALSE(db.inTransaction());
            EXPECT_EQ(db.settings().count(), countBefore + (threw ? 0 : 1)) << "the same connection sees the outcome";
            if (threw) {
                EXPECT_EQ(contentsOf(file), before);
            }
        }
        ZenPlotDatabase db(file);
        EXPECT_EQ(db.select("PRAGMA integrity_check").front().text("integrity_check"), "ok");
        EXPECT_EQ(db.settings().count("id = ?", {id}), threw ? 0 : 1);
        EXPECT_EQ(db.oplog().count(), db.settings().count()) << "every row has its log row, none more";
        if (!fired || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 3) << "the write never reached the file";

    // A full disk for the whole write.
    test::ScopedFaultVfs faults;
    ZenPlotDatabase db(file);
    OplogWriter w(db);
    auto before = db.settings().count();
    FaultVfs::failAllWrites(true);
    EXPECT_THROW(writeSetting(db, w, "full", "full"), SqliteException);
    FaultVfs::reset();
    EXPECT_EQ(db.settings().count(), before);
    writeSetting(db, w, "after-full", "after-full");
}

// One test per starting version, so the loops run side by side. Version 0 is the first start.
class EveryPoint : public ::testing::TestWithParam<int> {};

TEST_P(EveryPoint, OpenFailingAtEachWriteOrSyncLeavesTheOldFileOrAWholeStepAndOpensNextTime) {
    test::TempDir dir;
    EXPECT_GT(openAtEveryPoint(dir, GetParam(), Stop::FailOneIo), 0);
}

TEST_P(EveryPoint, OpenKilledAtEachWriteOrSyncLeavesTheOldFileOrAWholeStepAndOpensNextTime) {
    test::TempDir dir;
    EXPECT_GT(openAtEveryPoint(dir, GetParam(), Stop::Crash), 0);
}

INSTANTIATE_TEST_SUITE_P(FromVersion, EveryPoint, ::testing::Range(0, 14),
                         [](const ::testing::TestParamInfo<int>& info) { return "v" + std::to_string(info.param); });

// A power cut differs from a kill only where something was synced, which during an open is the
// checkpoint on closing; that is the same for every version, so three starts are enough.
class EveryPointPowerCut : public ::testing::TestWithParam<int> {};

TEST_P(EveryPointPowerCut, OpenCutOffAtEachWriteOrSyncLeavesTheOldFileOrAWholeStepAndOpensNextTime) {
    test::TempDir dir;
    EXPECT_GT(openAtEveryPoint(dir, GetParam(), Stop::PowerCut), 0);
}

INSTANTIATE_TEST_SUITE_P(FromVersion, EveryPointPowerCut, ::testing::Values(0, 1, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return "v" + std::to_string(info.param); });

TEST(Faults, FailedSnapshotIsNeverLeftUnderItsName) {
    test::TempDir dir;
    auto live = dir.file("zenplot.db");
    {
        ZenPlotDatabase db(live);
        OplogWriter w(db);
        for (int i = 0; i < 50; ++i) writeSetting(db, w, "s" + std::to_string(i), "k" + std::to_string(i));
    }
    auto before = contentsOf(live);
    auto folder = dir.file("snapshots");
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("failing write or sync " + std::to_string(n));
        auto target = folder / ("s" + std::to_string(n) + ".db");
        bool ok = false, fired = false;
        {
            test::ScopedFaultVfs faults;
            FaultVfs::failNthIo(n);
            try {
                createDatabaseSnapshot(live, target);
                ok = true;
            } catch (const SnapshotException&) {
            }
            fired = FaultVfs::fired();
        }
        if (ok) {
            EXPECT_TRUE(inspectSnapshot(target).integrityOk);
            EXPECT_EQ(contentsOf(target), before);
            fs::remove(target);
        }
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) ADD_FAILURE() << "left behind: " << e.path();
        EXPECT_EQ(contentsOf(live), before);
        if (!fired || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 3);
}

TEST(Faults, FailedRestoreLeavesTheLiveDatabaseAsItWas) {
    test::TempDir dir;
    auto live = dir.file("zenplot.db");
    auto snap = dir.file("snap.db");
    {
        ZenPlotDatabase db(live);
        OplogWriter w(db);
        writeSetting(db, w, "old", "old");
        createDatabaseSnapshot(live, snap);
        writeSetting(db, w, "newer", "newer");
    }
    const auto liveBefore = contentsOf(live);
    const auto snapContents = contentsOf(snap);
    const auto pristine = sha(live);
    int n = 1;
    for (;; ++n) {
        SCOPED_TRACE("failing write or sync " + std::to_string(n));
        auto copy = dir.file("live" + std::to_string(n)) / "zenplot.db";
        fs::create_directories(copy.parent_path());
        fs::copy_file(live, copy);
        bool ok = false, fired = false;
        {
            test::ScopedFaultVfs faults;
            FaultVfs::failNthIo(n);
            try {
                restoreDatabaseSnapshot(snap, copy);
                ok = true;
            } catch (const SnapshotException&) {
            }
            fired = FaultVfs::fired();
        }
        EXPECT_EQ(contentsOf(copy), ok ? snapContents : liveBefore);
        if (!ok) {
            EXPECT_EQ(sha(copy), pristine);
        }
        for (const auto& e : fs::directory_iterator(copy.parent_path()))
            EXPECT_EQ(e.path().string().find(".restore-"), std::string::npos) << "left behind: " << e.path();
        if (!fired || ::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(n, 1);

    // Where the new content would be written first, something is in the way.
    fs::create_directories(live.string() + ".restore-tmp");
    try {
        restoreDatabaseSnapshot(snap, live);
        FAIL() << "restore must fail";
    } catch (const SnapshotException& e) {
        EXPECT_EQ(e.message().rfind("restore failed: ", 0), 0u) << e.message();
    }
    EXPECT_EQ(sha(live), pristine);
    ZenPlotDatabase db(live);
    EXPECT_EQ(db.settings().count(), 2);
}

TEST(BadFiles, EachGivesAClearErrorAndKeepsTheUsersData) {
    test::TempDir dir;
    auto live = dir.file("zenplot.db");
    {
        ZenPlotDatabase db(live);
        OplogWriter w(db);
        writeSetting(db, w, "mine", "mine");
    }
    auto writeBytes = [](const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; };
    std::mt19937 rng(7);
    std::string noise(8192, '\0');
    for (auto& ch : noise) ch = static_cast<char>(rng());
    writeBytes(dir.file("random.db"), noise);
    auto whole = sha(live);
    writeBytes(dir.file("truncated.db"), whole.substr(0, whole.size() / 3));
    {
        Database other(dir.file("other.db"));
        other.executeScript("CREATE TABLE photos (id INTEGER PRIMARY KEY, blob BLOB); INSERT INTO photos VALUES (1, x'00');");
    }
    fs::copy_file(live, dir.file("newer.db"));
    {
        Database raw(dir.file("newer.db"));
        raw.executeScript("PRAGMA user_version = 15;");
    }

    for (const char* name : {"random.db", "truncated.db", "other.db", "newer.db"}) {
        SCOPED_TRACE(name);
        auto copy = dir.file(std::string("open-") + name);
        fs::copy_file(dir.file(name), copy);
        ZenPlotDatabase db(copy);
        bool opened = false;
        try {
            db.settings().count();
            opened = true;
        } catch (const ZenPlotException& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        // A foreign database simply gains our tables; the others must refuse to open.
        EXPECT_EQ(opened, std::string(name) == "other.db");
        EXPECT_THROW(restoreDatabaseSnapshot(dir.file(name), live), SnapshotException);
    }
    ZenPlotDatabase db(live);
    EXPECT_EQ(db.settings().count(), 1);
    EXPECT_EQ(db.settings().findById(std::string("mine"))->key, "mine");
}

namespace {

// Ids of the settings rows, each checked to have exactly one log row.
std::set<std::string> settingIdsWithTheirLogRows(ZenPlotDatabase& db) {
    std::set<std::string> ids;
    for (const auto& row : db.select("SELECT id FROM settings")) ids.insert(row.text("id"));
    for (const auto& id : ids)
        EXPECT_EQ(db.oplog().count("entity_table = 'settings' AND entity_id = ?", {id}), 1) << id;
    EXPECT_EQ(db.oplog().count(), static_cast<std::int64_t>(ids.size())) << "a log row without its row";
    return ids;
}

// The writes a run made, in order, and for each the syncs that had reached the disk when it
// returned.
struct Acknowledged {
    std::vector<std::string> ids;
    std::vector<int> syncsBefore;
    void add(const std::string& id) {
        ids.push_back(id);
        syncsBefore.push_back(FaultVfs::syncsDone());
    }
};

// What survives the cut: the first `kept` of the attempted writes, never fewer than the ones
// a later sync carried to the disk.
void expectSurvivingPrefix(const std::set<std::string>& present, const std::vector<std::string>& attempted,
                           const Acknowledged& acked, const test::PowerCut& cut) {
    std::size_t kept = 0;
    while (kept < attempted.size() && present.count(attempted[kept])) ++kept;
    for (std::size_t k = kept; k < attempted.size(); ++k)
        EXPECT_EQ(present.count(attempted[k]), 0u) << attempted[k] << " survived but an earlier write did not";
    for (std::size_t k = 0; k < acked.ids.size(); ++k) {
        if (acked.syncsBefore[k] < cut.syncsBefore) {
            EXPECT_TRUE(present.count(acked.ids[k])) << acked.ids[k] << " was synced before the cut and is lost";
        }
    }
}

void expectIntegrity(ZenPlotDatabase& db) {
    ASSERT_EQ(db.select("PRAGMA integrity_check").front().text("integrity_check"), "ok");
}

} // namespace

// Two sittings of twenty writes, each a row and its log row; closing checkpoints, which is
// where the writes are synced.
TEST(PowerCuts, RepositoryWritesCutOffKeepEverySyncedWriteAndNoHalfWrite) {
    test::TempDir dir;
    const auto seed = dir.file("seed.db");
    {
        ZenPlotDatabase db(seed);
        OplogWriter w(db);
        for (int i = 0; i < 3; ++i) writeSetting(db, w, "seed" + std::to_string(i), "seed" + std::to_string(i));
    }
    std::vector<std::string> attempted;
    for (int i = 0; i < 40; ++i) attempted.push_back("w" + std::to_string(i));
    Acknowledged acked;
    auto work = [&](const fs::path& file) {
        acked = {};
        for (int sitting = 0; sitting < 2; ++sitting) {
            ZenPlotDatabase db(file);
            OplogWriter w(db);
            for (int i = sitting * 20; i < sitting * 20 + 20; ++i) {
                writeSetting(db, w, attempted[i], "key-" + attempted[i]);
                acked.add(attempted[i]);
            }
        }
    };
    const int cut = test::runPowerCuts(seed, dir.path(), 60, 20261227, work, [&](const fs::path& file, const test::PowerCut& at) {
        ZenPlotDatabase db(file);
        expectIntegrity(db);
        auto present = settingIdsWithTheirLogRows(db);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(present.erase("seed" + std::to_string(i)));
        expectSurvivingPrefix(present, attempted, acked, at);
        OplogWriter w(db);
        writeSetting(db, w, "after", "after"); // the file takes writes again
    });
    EXPECT_GT(cut, 40);
}

// A restore, then writes into the restored file. The disk at the cut holds the old file or the
// snapshot with the writes that reached it.
TEST(PowerCuts, RestoreCutOffLeavesTheOldFileOrTheSnapshotWithItsSyncedWrites) {
    test::TempDir dir;
    const auto seed = dir.file("seed.db");
    const auto snap = dir.file("snap.db");
    {
        ZenPlotDatabase db(seed);
        OplogWriter w(db);
        writeSetting(db, w, "old", "old");
        createDatabaseSnapshot(seed, snap);
        writeSetting(db, w, "newer", "newer");
    }
    std::vector<std::string> attempted;
    for (int i = 0; i < 15; ++i) attempted.push_back("r" + std::to_string(i));
    Acknowledged acked;
    bool restored = false;
    const fs::path atCut = dir.file("at-cut.db");
    auto work = [&](const fs::path& file) {
        acked = {};
        restored = false;
        for (const char* suffix : {"", "-wal"}) fs::remove(atCut.string() + suffix);
        // Whatever the restore does after the cut outside SQLite never reaches a disk.
        FaultVfs::atCut([&] {
            for (const char* suffix : {"", "-wal"})
                if (fs::exists(file.string() + suffix)) fs::copy_file(file.string() + suffix, atCut.string() + suffix);
        });
        restoreDatabaseSnapshot(snap, file);
        restored = !FaultVfs::crashed();
        ZenPlotDatabase db(file);
        OplogWriter w(db);
        for (const auto& id : attempted) {
            writeSetting(db, w, id, id);
            acked.add(id);
        }
    };
    const int cut = test::runPowerCuts(seed, dir.path(), 40, 7, work, [&](const fs::path&, const test::PowerCut& at) {
        ASSERT_TRUE(fs::exists(atCut));
        ZenPlotDatabase db(atCut);
        expectIntegrity(db);
        auto present = settingIdsWithTheirLogRows(db);
        EXPECT_TRUE(present.erase("old"));
        if (present.erase("newer")) {
            EXPECT_FALSE(restored) << "the restore returned, but the old file is back";
            EXPECT_TRUE(present.empty()) << "the old file with writes meant for the restored one";
        } else {
            expectSurvivingPrefix(present, attempted, acked, at);
        }
    });
    EXPECT_GT(cut, 20);
}
