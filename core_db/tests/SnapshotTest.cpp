/*
 * Exercises the life of a database snapshot: naming, creating, inspecting, listing and restoring,
 * on real files in a temporary folder. Rows in sync_state serve as the measure, since a new
 * database has none there: the row count of a file tells which state it holds. The restore tests
 * check three files together, the snapshot, the live database and the backup made of it, and the
 * refusals must leave the live file as it was. Some tests damage or alter files through raw
 * SQLite, because opening them as ZenPlotDatabase would run the program's own start on them.
 */
#include "core_db/Snapshot.h"
#include "core_db/ZenPlotDatabase.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <set>

using namespace zp;
namespace fs = std::filesystem;

namespace {

// Returns a marker text when nothing was thrown, so a comparison with the expected message fails
// visibly. An exception of another type passes through and fails the test.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SnapshotException& e) {
        return e.message();
    }
    return "<no SnapshotException>";
}

// The key doubles as the row id, so keys must differ within one database.
void addRow(ZenPlotDatabase& db, const std::string& key) {
    db.execute("INSERT INTO sync_state (id, key, created_at, updated_at, origin_device_id) VALUES (?, ?, 1, 1, 'd')",
               {key, key});
}

// Opens the file as the program would, so it also shows that the file is usable. The opening may
// write to the file, which is why comparisons of size or bytes come before this call.
std::int64_t rowsIn(const fs::path& file) {
    ZenPlotDatabase db(file);
    return db.syncState().count();
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A set makes two listings comparable, as a directory is read in no particular order.
std::set<std::string> folderListing(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

class Snapshots : public ::testing::Test {
protected:
    test::TempDir dir;
    // The live file has a subfolder to itself, so whatever a restore leaves beside it can be found
    // without the test's other files in the way.
    fs::path live = dir.file("data") / "zenplot.db";

    // The connection closes on return, so the tests start from a database at rest.
    void makeLive(int rows) {
        ZenPlotDatabase db(live);
        for (int i = 0; i < rows; ++i) addRow(db, "k" + std::to_string(i));
    }
};

} // namespace

TEST(SnapshotStamp, IsUtcWithMillisecondsAndOptionalMicroseconds) {
    // 2025-03-07T08:30:15.123Z
    const std::int64_t base = 1741336215123LL * 1000;
    // The stamp goes into file names, so the colons and the dot of the usual time format become
    // hyphens.
    EXPECT_EQ(snapshotUtcStamp(base), "2025-03-07T08-30-15-123Z");
    // The 456 microseconds beyond the millisecond are appended to it, 123 becoming 123456; when
    // they are zero, as above, the three digits stand alone.
    EXPECT_EQ(snapshotUtcStamp(base + 456), "2025-03-07T08-30-15-123456Z");
}

// The connection stays open through both snapshots, so the copy must include committed rows
// without the program closing its database first.
TEST_F(Snapshots, CreateCopiesCommittedRowsWhileTheProgramKeepsItsConnection) {
    ZenPlotDatabase db(live);
    addRow(db, "a");
    addRow(db, "b");
    auto target = dir.file("snapshots") / "s1.db";
    std::filesystem::create_directories(target.parent_path());
    // The target already exists and is no database, so creating the snapshot has to replace it.
    writeText(target, "an older file under the same name");
    auto info = createDatabaseSnapshot(live, target);
    EXPECT_TRUE(info.integrityOk);
    EXPECT_EQ(info.userVersion, 14);
    EXPECT_EQ(info.path, fs::absolute(target).string());
    EXPECT_EQ(info.sizeBytes, static_cast<std::int64_t>(fs::file_size(target)));
    // The time is left empty on creation; listing a folder fills it in.
    EXPECT_FALSE(info.modifiedAt);
    EXPECT_EQ(rowsIn(target), 2);

    addRow(db, "c");
    createDatabaseSnapshot(live, target); // replaces the earlier file
    EXPECT_EQ(rowsIn(target), 3);
}

TEST_F(Snapshots, CreateAndInspectReportTheirFailures) {
    EXPECT_EQ(messageOf([&] { createDatabaseSnapshot(dir.file("none.db"), dir.file("t.db")); }),
              "source database not found: " + dir.file("none.db").string());
    EXPECT_EQ(messageOf([&] { inspectSnapshot(dir.file("none.db")); }),
              "snapshot not found: " + dir.file("none.db").string());
    // Long enough to be read as a file with content, but without SQLite's header.
    writeText(dir.file("junk.db"), std::string(4096, 'j'));
    // rfind with position 0 tests for a prefix. What follows is the reason given for the failed
    // read, which is left open here.
    EXPECT_EQ(messageOf([&] { inspectSnapshot(dir.file("junk.db")); }).rfind("inspect failed: cannot read " +
                                                                          dir.file("junk.db").string() + ": ", 0),
              0u);
    EXPECT_EQ(messageOf([&] { createDatabaseSnapshot(dir.file("junk.db"), dir.file("t.db")); }).rfind("vacuum failed: ", 0),
              0u);
}

TEST_F(Snapshots, ListingFiltersSortsAndSetsAsideUnreadableFiles) {
    EXPECT_TRUE(listSnapshots(dir.file("missing")).snapshots.empty());
    makeLive(1);
    auto folder = dir.file("snaps");
    // A folder with a matching name, a file whose whole name is ".db" and a text file must be
    // passed over without being reported as unreadable.
    fs::create_directories(folder / "folder.db");
    writeText(folder / ".db", "");
    writeText(folder / "notes.txt", "");
    writeText(folder / "broken.db", std::string(4096, 'x'));
    // b is created before a, so the expected order cannot come from the order of creation.
    createDatabaseSnapshot(live, folder / "b.db");
    createDatabaseSnapshot(live, folder / "a.db");
    createDatabaseSnapshot(live, folder / "C.DB");
    auto t = fs::last_write_time(folder / "b.db");
    // a and b share one time and C.DB is a minute newer, which gives newest first and then, on a
    // tie, the name. The capital extension has to be recognised too.
    fs::last_write_time(folder / "a.db", t);
    fs::last_write_time(folder / "b.db", t);
    fs::last_write_time(folder / "C.DB", t + std::chrono::seconds(60));

    auto result = listSnapshots(folder);
    ASSERT_EQ(result.snapshots.size(), 3u);
    EXPECT_EQ(fs::path(result.snapshots[0].path).filename(), "C.DB");
    EXPECT_EQ(fs::path(result.snapshots[1].path).filename(), "a.db");
    EXPECT_EQ(fs::path(result.snapshots[2].path).filename(), "b.db");
    EXPECT_TRUE(result.snapshots[0].modifiedAt);
    EXPECT_EQ(result.unreadable, (std::vector<std::string>{fs::absolute(folder / "broken.db").string()}));
}

TEST_F(Snapshots, RestoreKeepsABackupAndReplacesTheLiveFile) {
    makeLive(1);
    auto snap = dir.file("snap.db");
    createDatabaseSnapshot(live, snap);
    {
        // Gives the live file a second row that the snapshot lacks: afterwards 2 rows mark the old
        // state and 1 row the restored one.
        ZenPlotDatabase db(live);
        addRow(db, "after-snapshot");
    }
    // Fixes the time, as the name of the backup contains it.
    test::FakeClock clock(1741336215123LL);
    auto info = restoreDatabaseSnapshot(snap, live);
    ASSERT_TRUE(info.backupPath);
    EXPECT_EQ(*info.backupPath, live.string() + ".pre-restore-2025-03-07T08-30-15-123Z.bak");
    EXPECT_EQ(rowsIn(*info.backupPath), 2);
    EXPECT_EQ(rowsIn(live), 1);
    EXPECT_FALSE(fs::exists(live.string() + ".restore-tmp"));
}

TEST_F(Snapshots, RestoreCarriesCommittedRowsOfALeftoverLogIntoTheBackup) {
    makeLive(1);
    auto snap = dir.file("snap.db");
    createDatabaseSnapshot(live, snap);
    // The state a crash leaves: rows committed in the log, never checkpointed into the file.
    auto crashed = dir.file("crashed") / "zenplot.db";
    fs::create_directories(crashed.parent_path());
    {
        ZenPlotDatabase db(live);
        // Without this SQLite would move the log into the main file by itself once it grew large
        // enough, and the copy would no longer need its log.
        db.select("PRAGMA wal_autocheckpoint = 0");
        for (int i = 0; i < 50; ++i) addRow(db, "wal" + std::to_string(i));
        // Both files must be copied while the connection is open: closing the last one writes the
        // log back and removes it.
        fs::copy_file(live, crashed);
        fs::copy_file(live.string() + "-wal", crashed.string() + "-wal");
    }
    // Makes sure the copied log has content; with an empty one the test would prove nothing.
    ASSERT_GT(fs::file_size(crashed.string() + "-wal"), 0u);
    auto info = restoreDatabaseSnapshot(snap, crashed);
    // One row from the main file plus fifty that were only in the log.
    EXPECT_EQ(rowsIn(*info.backupPath), 51);
    EXPECT_EQ(rowsIn(crashed), 1);
    EXPECT_FALSE(fs::exists(crashed.string() + "-wal"));
}

TEST_F(Snapshots, RestoreRefusesBrokenForeignAndNewerFilesAndChangesNothing) {
    makeLive(2);
    auto before = fs::file_size(live);
    writeText(dir.file("junk.db"), std::string(4096, 'x'));
    EXPECT_EQ(messageOf([&] { restoreDatabaseSnapshot(dir.file("junk.db"), live); })
                  .rfind("snapshot integrity check failed: inspect failed: cannot read ", 0),
              0u);
    EXPECT_EQ(messageOf([&] { restoreDatabaseSnapshot(dir.file("none.db"), live); }),
              "snapshot integrity check failed: snapshot not found: " + dir.file("none.db").string());

    auto newer = dir.file("newer.db");
    createDatabaseSnapshot(live, newer);
    {
        sqlite3* raw = nullptr;
        sqlite3_open(newer.c_str(), &raw);
        // One above the version 14 that this program writes, so the file counts as coming from a
        // newer program.
        sqlite3_exec(raw, "PRAGMA user_version = 15;", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    EXPECT_NE(messageOf([&] { restoreDatabaseSnapshot(newer, live); }).find("schema version 15"), std::string::npos);

    auto foreign = dir.file("foreign.db");
    {
        sqlite3* raw = nullptr;
        sqlite3_open(foreign.c_str(), &raw);
        // A sound SQLite file of some other program: it can be read, and is refused for its
        // missing tables.
        sqlite3_exec(raw, "CREATE TABLE photos (x);", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    EXPECT_NE(messageOf([&] { restoreDatabaseSnapshot(foreign, live); }).find("lacks the tables settings"),
              std::string::npos);

    EXPECT_EQ(fs::file_size(live), before);
    EXPECT_EQ(rowsIn(live), 2);
    // A backup here would mean that a restore had begun before its checks were through.
    for (const auto& e : fs::directory_iterator(live.parent_path()))
        EXPECT_EQ(e.path().string().find(".pre-restore-"), std::string::npos) << e.path();
}

TEST_F(Snapshots, RestoreWithoutLiveFileWritesItAndItsFolder) {
    makeLive(3);
    auto snap = dir.file("snap.db");
    createDatabaseSnapshot(live, snap);
    auto fresh = dir.file("new") / "place" / "zenplot.db";
    auto info = restoreDatabaseSnapshot(snap, fresh);
    // With no live file there is nothing to back up, so the path stays empty.
    EXPECT_FALSE(info.backupPath);
    EXPECT_EQ(rowsIn(fresh), 3);
}

TEST_F(Snapshots, RestoreRefusesAFileThatPassesTheChecksButDoesNotOpenAndLeavesLiveAsItWas) {
    makeLive(2);
    auto snap = dir.file("lacking.db");
    createDatabaseSnapshot(live, snap);
    {
        // Version 14, integrity "ok", every core table, but a column the start's seed writes is gone.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(snap.c_str(), &raw), SQLITE_OK);
        // The index goes first, because SQLite refuses to drop a column that an index uses.
        ASSERT_EQ(sqlite3_exec(raw, "DROP INDEX idx_learning_plan_status; ALTER TABLE learning_plan DROP COLUMN updated_at;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    // Confirms the premise: integrity and version raise no objection, so the refusal below has to
    // come from opening the file.
    auto info = inspectSnapshot(snap);
    ASSERT_TRUE(info.integrityOk);
    ASSERT_EQ(info.userVersion, 14);
    // Read after the inspection, so the comparison covers the restore alone.
    auto snapBytes = readBytes(snap);
    auto before = readBytes(live);
    auto listing = folderListing(live.parent_path());

    std::string message = messageOf([&] { restoreDatabaseSnapshot(snap, live); });
    EXPECT_EQ(message.rfind("snapshot integrity check failed: " + info.path + " does not open: ", 0), 0u) << message;
    EXPECT_NE(message.find("updated_at"), std::string::npos) << message;
    EXPECT_EQ(readBytes(live), before);
    EXPECT_EQ(folderListing(live.parent_path()), listing) << "no backup and no scratch copy left behind";
    EXPECT_EQ(readBytes(snap), snapBytes) << "the snapshot itself is not touched either";
    EXPECT_EQ(rowsIn(live), 2);
}
