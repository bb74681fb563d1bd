// Database headers first: Qt's keyword macros would rewrite names they use.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/features/settings/SnapshotService.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace zp {
namespace {

// Built in UTC, so the expected file names do not depend on the time zone of the machine.
std::int64_t utcMillis(int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Runs the service on a real database file in a temporary folder, with its effects on the outside
// recorded. The members' order matters: they are built top down, so the service comes last, after
// the database it is given and the counters its callbacks write to. Destruction runs the other way
// round, and the folder goes last.
class SnapshotServiceTest : public ::testing::Test {
protected:
    SnapshotServiceTest()
        : dbFile(tmp.file("zenplot.db")), db(openZenPlotDatabase(dbFile)),
          service(*db, [this] { ++quitCalls; }, DesktopOpener([this](const QUrl& url) {
                      opened.push_back(url);
                      return true;
                  }),
                  [this](std::chrono::milliseconds delay, std::function<void()> action) {
                      delays.push_back(delay);
                      // The delayed action is kept, not run; a test plays the passing of time by
                      // calling it.
                      pending = std::move(action);
                  }) {
        db->select("SELECT 1"); // opens and creates the file
    }

    test::TempDir tmp;
    fs::path dbFile;
    std::unique_ptr<ZenPlotDatabase> db;
    int quitCalls = 0;
    std::vector<QUrl> opened;
    std::vector<std::chrono::milliseconds> delays;
    std::function<void()> pending;
    DesktopSnapshotService service;
};

TEST_F(SnapshotServiceTest, SnapshotsOfOneMillisecondGetNumberedNames) {
    // The clock stands still at this moment, so the three snapshots below get the same stamp and
    // have to be told apart by -2 and -3.
    test::FakeClock clock(utcMillis(2025, 3, 5, 14, 7, 9, 42));
    const fs::path folder = tmp.path() / "snapshots"; // not there yet

    const SnapshotInfo first = service.create(folder, dbFile);
    const SnapshotInfo second = service.create(folder, dbFile);
    const SnapshotInfo third = service.create(folder, dbFile);

    EXPECT_EQ(fs::path(first.path).filename(), "20250305T140709042Z.db");
    EXPECT_EQ(fs::path(second.path).filename(), "20250305T140709042Z-2.db");
    EXPECT_EQ(fs::path(third.path).filename(), "20250305T140709042Z-3.db");
    for (const auto& info : {first, second, third}) {
        EXPECT_TRUE(fs::exists(info.path));
        EXPECT_TRUE(info.integrityOk);
        EXPECT_EQ(info.userVersion, ZenPlotDatabase::schemaVersion);
    }

    // One millisecond later the stamp is new, and the name needs no number again.
    clock.advanceMillis(1);
    EXPECT_EQ(fs::path(service.create(folder, dbFile).path).filename(), "20250305T140709043Z.db");
}

// One-digit values in the fields from month to second, and 6 for the milliseconds, show the
// padding: two places each, and three for the milliseconds.
TEST_F(SnapshotServiceTest, StampIsUtcWithZeroPaddedFields) {
    test::FakeClock clock(utcMillis(2024, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(fs::path(service.create(tmp.path() / "s", dbFile).path).filename(), "20240102T030405006Z.db");
}

TEST_F(SnapshotServiceTest, SnapshotFailuresReachTheCaller) {
    try {
        service.create(tmp.path() / "snapshots", tmp.file("missing.db"));
        FAIL() << "expected a SnapshotException";
    } catch (const SnapshotException& e) {
        // Finding the text at position 0 makes this a prefix check; what follows it is left open.
        EXPECT_EQ(e.message().rfind("source database not found: ", 0), 0u) << e.message();
    }
}

TEST_F(SnapshotServiceTest, DataDirectoryIsTheFolderOfTheOpenFile) {
    const auto folder = service.dataDirectory();
    ASSERT_TRUE(folder.has_value());
    // Both sides are made canonical because a temporary folder may be reached through a symbolic
    // link and the spellings could differ.
    EXPECT_EQ(fs::canonical(*folder), fs::canonical(tmp.path()));

    auto memory = openZenPlotDatabase(":memory:");
    DesktopSnapshotService inMemory(*memory, [] {}, DesktopOpener([](const QUrl&) { return true; }));
    // A database in memory has no file and so no folder, which is reported as an empty value
    // rather than an error.
    EXPECT_EQ(inMemory.dataDirectory(), std::nullopt);
}

TEST_F(SnapshotServiceTest, OpenDirectoryCreatesTheFolderAndHandsItToTheFileManager) {
    const fs::path folder = tmp.path() / "deep" / "snapshots";
    service.openDirectory(folder);
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(fs::canonical(opened[0].toLocalFile().toStdString()), fs::canonical(folder));
}

TEST_F(SnapshotServiceTest, OpenDirectoryReportsARefusal) {
    DesktopSnapshotService refusing(*db, [] {}, DesktopOpener([](const QUrl&) { return false; }));
    // The opener's false must turn into an exception, or the user would see nothing happen.
    EXPECT_THROW(refusing.openDirectory(tmp.path() / "snapshots"), ZenPlotException);
}

TEST_F(SnapshotServiceTest, QuitWaitsBeforeEndingTheProgram) {
    service.closeDatabase();
    EXPECT_TRUE(db->isClosed());

    service.quit();
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0], std::chrono::milliseconds(1200));
    // Asking to quit only schedules the end; the callback runs when the stored action does, and
    // then once.
    EXPECT_EQ(quitCalls, 0);
    pending();
    EXPECT_EQ(quitCalls, 1);
}

} // namespace
} // namespace zp
