#include "FaultVfs.h"
#include "core_db/sql/Database.h"
#include "core_db/sql/SqliteException.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

using namespace zp;
using zp::test::FaultVfs;

namespace {

// Some 250 pages of rows in one transaction.
void writeRows(Database& db, int from) {
    db.transaction([&] {
        for (int i = from; i < from + 2000; ++i) db.execute("INSERT INTO t (id, v) VALUES (?1, ?2)", {std::int64_t(i), std::string(500, 'x')});
    });
}

std::int64_t rowsSeenElsewhere(const std::filesystem::path& file) {
    sqlite3* other = nullptr;
    sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, "unix");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM t", -1, &st, nullptr);
    const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(other);
    return n;
}

class LogWriteVfsTest : public ::testing::Test {
protected:
    void SetUp() override { FaultVfs::registerOnce(); }
    test::TempDir dir;
    test::ScopedFaultVfs faults; // under the layer: sees and counts what reaches the disk
};

// Two writes a page without the layer; another connection reads the commit as soon as it returns.
TEST_F(LogWriteVfsTest, ACommitReachesTheLogInFewWritesAndIsReadAtOnce) {
    Database db(dir.file("log.db"));
    db.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);");
    const int before = FaultVfs::count(FaultVfs::Op::Write);
    writeRows(db, 0);
    EXPECT_LT(FaultVfs::count(FaultVfs::Op::Write) - before, 40);
    EXPECT_EQ(rowsSeenElsewhere(db.path()), 2000);
    writeRows(db, 2000);
    EXPECT_EQ(rowsSeenElsewhere(db.path()), 4000);
}

// The commit's last write is of what the layer gathered: when it fails, the commit fails and
// the file holds what it held before.
TEST_F(LogWriteVfsTest, AFailedWriteOfTheGatheredPagesFailsTheCommit) {
    int writes = 0;
    {
        Database probe(dir.file("probe.db"));
        probe.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);");
        writeRows(probe, 0);
        const int before = FaultVfs::count(FaultVfs::Op::Write);
        writeRows(probe, 2000);
        writes = FaultVfs::count(FaultVfs::Op::Write) - before;
    }
    Database db(dir.file("log.db"));
    db.executeScript("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);");
    writeRows(db, 0);
    FaultVfs::failNth(FaultVfs::Op::Write, writes);
    EXPECT_THROW(writeRows(db, 2000), SqliteException);
    EXPECT_TRUE(FaultVfs::fired());
    FaultVfs::failNth(FaultVfs::Op::Write, 0);
    EXPECT_EQ(db.selectFirst("SELECT count(*) FROM t")->at(0), SqlValue(std::int64_t(2000)));
    EXPECT_EQ(rowsSeenElsewhere(db.path()), 2000);
    EXPECT_EQ(db.selectFirst("PRAGMA integrity_check")->at(0), SqlValue(std::string("ok")));
    writeRows(db, 2000);
    EXPECT_EQ(rowsSeenElsewhere(db.path()), 4000);
}

#ifdef __linux__
// The log is opened a second time to hand its written pages on to the disk early; closing the
// database closes that too, and a large commit still reads back whole.
TEST_F(LogWriteVfsTest, ClosingTheDatabaseLeavesNoDescriptorOfTheLogOpen) {
    auto openDescriptors = [] {
        auto n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const int before = openDescriptors();
    for (int round = 0; round < 3; ++round) {
        Database db(dir.file("log.db"));
        db.executeScript("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, v TEXT);");
        writeRows(db, round * 2000); // past the size that starts the write-back
        EXPECT_EQ(rowsSeenElsewhere(db.path()), (round + 1) * 2000);
    }
    EXPECT_EQ(openDescriptors(), before);
}
#endif

} // namespace
