#include "FaultVfs.h"
#include "OldSchemaFile.h"
#include "core_db/OplogWriter.h"
#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"
#include "core_db/sql/SqliteException.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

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

} // namespace

TEST(Faults, FailedSyncedWriteLeavesNeitherRowNorLogRow) {
    test::TempDir dir;
    auto file = dir.file("zenplot.db");
    {
        ZenPlotDatabase db(file);
        OplogWriter w(db);
        writeSetting(db, w, "kept", "a");
    }
    struct Case { const char* what; FaultVfs::Op op; bool everyWrite; };
    const Case cases[] = {
        {"write fails", FaultVfs::Op::Write, false},
        {"sync fails", FaultVfs::Op::Sync, false},
        {"disk full", FaultVfs::Op::Write, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            test::ScopedFaultVfs faults;
            ZenPlotDatabase db(file);
            OplogWriter w(db);
            auto before = db.settings().count();
            if (c.everyWrite) FaultVfs::failAllWrites(true);
            else FaultVfs::failNth(c.op, 1);
            EXPECT_THROW(writeSetting(db, w, "lost" + std::to_string(n), "k" + std::to_string(n)), SqliteException);
            FaultVfs::reset();
            EXPECT_EQ(db.settings().count(), before) << "the same connection sees the write undone";
            EXPECT_FALSE(db.inTransaction());
            // The connection still works once the fault is gone.
            writeSetting(db, w, "after" + std::to_string(n), "after" + std::to_string(n));
        }
        ZenPlotDatabase db(file);
        EXPECT_EQ(db.select("PRAGMA integrity_check").front().text("integrity_check"), "ok");
        EXPECT_EQ(db.settings().count("id LIKE 'lost%'"), 0);
        EXPECT_EQ(db.oplog().count(), db.settings().count()) << "every row has its log row, none more";
        ++n;
    }
}

TEST(Faults, FailedUpgradeKeepsTheOldVersionAndTheNextOpenRetries) {
    test::TempDir dir;
    auto file = dir.file("v8.db");
    test::makeOldFile(file, 8);
    for (int failAt : {1, 3, 8}) {
        SCOPED_TRACE(failAt);
        test::ScopedFaultVfs faults;
        FaultVfs::failNth(FaultVfs::Op::Write, failAt);
        ZenPlotDatabase db(file);
        EXPECT_ANY_THROW(db.select("SELECT 1"));
        EXPECT_ANY_THROW(db.select("SELECT 1")) << "the failure is kept for this object";
    }
    {
        Database raw(file);
        EXPECT_EQ(userVersion(raw), 8);
    }
    ZenPlotDatabase db(file);
    EXPECT_EQ(userVersion(db), 14);
    EXPECT_EQ(db.planItem().count("id = 'row-plan_item'"), 1);
}

TEST(Faults, FailedSnapshotIsNeverListedAsValid) {
    test::TempDir dir;
    auto live = dir.file("zenplot.db");
    {
        ZenPlotDatabase db(live);
        OplogWriter w(db);
        for (int i = 0; i < 50; ++i) writeSetting(db, w, "s" + std::to_string(i), "k" + std::to_string(i));
    }
    auto folder = dir.file("snapshots");
    for (int failAt : {1, 5, 20}) {
        SCOPED_TRACE(failAt);
        test::ScopedFaultVfs faults;
        FaultVfs::failNth(FaultVfs::Op::Write, failAt);
        EXPECT_THROW(createDatabaseSnapshot(live, folder / ("s" + std::to_string(failAt) + ".db")), SnapshotException);
    }
    auto listed = listSnapshots(folder);
    for (const auto& s : listed.snapshots) EXPECT_FALSE(s.integrityOk) << s.path;
    for (const auto& e : fs::directory_iterator(folder)) ADD_FAILURE() << "left behind: " << e.path();
    ZenPlotDatabase db(live);
    EXPECT_EQ(db.settings().count(), 50);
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
    auto before = sha(live);
    // Where the new content would be written first, something is in the way.
    fs::create_directories(live.string() + ".restore-tmp");
    try {
        restoreDatabaseSnapshot(snap, live);
        FAIL() << "restore must fail";
    } catch (const SnapshotException& e) {
        EXPECT_EQ(e.message().rfind("restore failed: ", 0), 0u) << e.message();
    }
    EXPECT_EQ(sha(live), before);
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
