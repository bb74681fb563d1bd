#include "core_db/ZenPlotDatabase.h"
#include "core_db/sql/SqliteException.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <fstream>

using namespace zp;

namespace {

std::int64_t pragma(Database& db, const std::string& name) {
    return toInteger(db.select("PRAGMA " + name + ";").front().at(0), name);
}

// A plain database with two related tables, for the layer's own behaviour.
class ScratchDatabase : public Database {
public:
    using Database::Database;
    // Counted on entry, so a run whose script fails counts too.
    int schemaRuns = 0;

protected:
    void runSchemaStep() override {
        ++schemaRuns;
        // IF NOT EXISTS lets the step run on a file that already has these tables.
        executeScript("CREATE TABLE IF NOT EXISTS parent (id TEXT PRIMARY KEY);"
                      "CREATE TABLE IF NOT EXISTS child (id TEXT PRIMARY KEY, parent_id TEXT "
                      "REFERENCES parent (id) ON DELETE CASCADE);"
                      "CREATE TABLE IF NOT EXISTS other (id TEXT PRIMARY KEY);");
        // A DELETE names only parent, though the cascade may remove child rows too; this rule
        // reports child as changed with it. The table named other has no rule, so its watchers
        // must stay quiet.
        setDeletePropagation({{"parent", DeletePropagation::Kind::Delete, "child"}});
    }
};

} // namespace

TEST(DatabaseOpen, CreatesFolderAppliesPragmasAndSchemaOnFirstStatement) {
    test::TempDir dir;
    auto file = dir.path() / "a" / "b" / "zenplot.db";
    auto db = openZenPlotDatabase(file);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path())) << "making the object must not touch the file";

    // The first statement: it makes the folders, the file and the schema.
    EXPECT_EQ(pragma(*db, "user_version"), 14);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(pragma(*db, "foreign_keys"), 1);
    // In milliseconds: how long a statement waits for another connection's lock.
    EXPECT_EQ(pragma(*db, "busy_timeout"), 5000);
    // 1 is NORMAL: in WAL mode a power cut may lose the latest commits but does not corrupt the
    // file.
    EXPECT_EQ(pragma(*db, "synchronous"), 1);
    EXPECT_EQ(db->select("PRAGMA journal_mode;").front().text("journal_mode"), "wal");

    // In a new file the rowid order is the order of creation, so the comparison below checks order
    // as well as names. SQLite's own entries, such as the automatic indices of UNIQUE constraints,
    // are left out.
    auto names = db->select("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid");
    std::vector<std::string> got;
    for (auto& r : names) got.push_back(r.text("name"));
    std::vector<std::string> want;
    for (auto& e : db->allSchemaEntities()) want.push_back(schemaEntityName(e));
    EXPECT_EQ(got, want);
}

TEST(DatabaseOpen, KeepsTheOldJournalModeWhereWalIsRefused) {
    test::TempDir dir;
    // The unix-none VFS offers no shared memory, which WAL needs, so SQLite stays with its
    // rollback journal; the open must accept that and still take writes.
    ZenPlotDatabase db(dir.file("zenplot.db"), DatabaseOptions{"unix-none"});
    EXPECT_EQ(db.select("PRAGMA journal_mode;").front().text("journal_mode"), "delete");
    db.execute("INSERT INTO sync_state (id, key, created_at, updated_at, origin_device_id) VALUES ('k','k',1,1,'d')");
    EXPECT_EQ(db.syncState().count(), 1);
}

TEST(DatabaseOpen, ReopeningACurrentFileRunsNoCreateAgain) {
    test::TempDir dir;
    {
        // The end of this block closes the database, so the second object has only the file to go
        // by.
        auto db = openZenPlotDatabase(dir.file("zenplot.db"));
        db->execute("INSERT INTO sync_state (id, key, created_at, updated_at, origin_device_id) VALUES ('k','k',1,1,'d')");
    }
    // A plain CREATE INDEX run again would throw, as its name is already taken.
    auto db = openZenPlotDatabase(dir.file("zenplot.db"));
    EXPECT_EQ(db->syncState().count(), 1);
    EXPECT_EQ(pragma(*db, "user_version"), 14);
}

TEST(DatabaseOpen, SchemaFailureIsKeptAndVersionUnchanged) {
    test::TempDir dir;
    auto file = dir.file("zenplot.db");
    {
        // Raw SQLite makes the file so that no schema step touches it; version 15 is one above the
        // current 14.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE keep (x); INSERT INTO keep VALUES (1); PRAGMA user_version = 15;", nullptr,
                     nullptr, nullptr);
        sqlite3_close(raw);
    }
    auto db = openZenPlotDatabase(file);
    // The second attempt must throw the same error, because a failed schema step is remembered by
    // the object.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db->select("SELECT 1");
            FAIL() << "a file from a newer version must not open";
        } catch (const StateError& e) {
            // The text says that there is no migration path from v15 to v14.
            EXPECT_STREQ(e.what(), "Bad state: 未实现的迁移路径：v15 → v14");
        }
    }
    // This object refuses statements now, so the version is read over a raw connection.
    db->close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 15);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST(DatabaseOpen, OpenFailureIsNotRemembered) {
    test::TempDir dir;
    auto file = dir.file("zenplot.db");
    std::filesystem::create_directories(file); // a folder where the file should be
    ScratchDatabase db(file);
    EXPECT_THROW(db.select("SELECT 1"), SqliteException);
    std::filesystem::remove(file);
    // The same object must try the open again now that the path is free.
    EXPECT_NO_THROW(db.select("SELECT 1"));
    // The first attempt failed before it reached the schema step, so only the second one counts.
    EXPECT_EQ(db.schemaRuns, 1);
}

// A new file is made under a name of its own and only then given its real one.
namespace {

// Sorted because directory_iterator promises no order, and the result is compared as a list.
std::vector<std::string> folderNames(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Its schema step can stand for another start that makes the same file meanwhile, or fail.
class NewFileDatabase : public ScratchDatabase {
public:
    using ScratchDatabase::ScratchDatabase;
    bool otherStartMakesFile = false;
    bool failSchema = false;

protected:
    void runSchemaStep() override {
        // The base step has not counted yet on the first run, so schemaRuns is 0 and the rival
        // file is made just once. It takes the real name while our own file is still being built
        // under another.
        if (otherStartMakesFile && schemaRuns == 0) {
            sqlite3* raw = nullptr;
            sqlite3_open(path().string().c_str(), &raw);
            // A table that our schema lacks, so its row shows whether this file survived.
            sqlite3_exec(raw, "CREATE TABLE theirs (x); INSERT INTO theirs VALUES (7);", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
        }
        // Thrown before the base step, so this run is not counted and makes no tables.
        if (failSchema) throw StateError("schema refused");
        ScratchDatabase::runSchemaStep();
    }
};

} // namespace

TEST(DatabaseOpen, NewFileAppearsOnlyWholeAndLeavesNothingAside) {
    test::TempDir dir;
    auto file = dir.file("x.db");
    // Left by starts that died while making the file.
    for (const char* left : {"x.db.creating-1", "x.db.creating-1-journal", "x.db.creating-77-wal"})
        std::ofstream(dir.file(left)) << "half a file";
    {
        NewFileDatabase db(file);
        db.execute("INSERT INTO parent VALUES ('p')");
        EXPECT_EQ(db.schemaRuns, 1);
        EXPECT_EQ(pragma(db, "synchronous"), 1);
        EXPECT_EQ(db.select("PRAGMA journal_mode;").front().text("journal_mode"), "wal");
        EXPECT_EQ(pragma(db, "foreign_keys"), 1);
        // rfind with position 0 tests for a prefix: it gives 0 if the name starts with the text,
        // otherwise npos.
        for (const auto& name : folderNames(dir.path())) EXPECT_EQ(name.rfind("x.db.creating", 0), std::string::npos) << name;
    }
    NewFileDatabase again(file);
    EXPECT_EQ(again.select("SELECT id FROM parent").size(), 1u);
    EXPECT_EQ(again.select("PRAGMA integrity_check").front().at(0), SqlValue(std::string("ok")));
    // The open database keeps its -wal and -shm files beside it; the planted leftovers must be
    // gone.
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"x.db", "x.db-shm", "x.db-wal"}));
}

TEST(DatabaseOpen, NewFileNeverReplacesOneAnotherStartMadeMeanwhile) {
    test::TempDir dir;
    auto file = dir.file("x.db");
    NewFileDatabase db(file);
    db.otherStartMakesFile = true;
    // The first schema run builds our new file while the rival takes the real name. The rival's
    // file is kept, and the second run gives it the parent table that this insert needs.
    db.execute("INSERT INTO parent VALUES ('p')");
    EXPECT_EQ(db.select("SELECT x FROM theirs").size(), 1u) << "the other start's row is gone";
    EXPECT_EQ(db.schemaRuns, 2) << "the schema step runs again on the file that is there";
    for (const auto& name : folderNames(dir.path())) EXPECT_EQ(name.rfind("x.db.creating", 0), std::string::npos) << name;
}

TEST(DatabaseOpen, NewFileWhoseSchemaFailsLeavesNoFile) {
    test::TempDir dir;
    auto file = dir.file("x.db");
    {
        NewFileDatabase db(file);
        db.failSchema = true;
        EXPECT_THROW(db.select("SELECT 1"), StateError);
        EXPECT_THROW(db.select("SELECT 1"), StateError) << "the failure is kept";
    }
    // Looked at after the object is gone, so closing it must leave nothing behind either.
    EXPECT_TRUE(folderNames(dir.path()).empty());
    // The kept failure belongs to the old object, so a new one starts afresh.
    NewFileDatabase db(file);
    EXPECT_NO_THROW(db.execute("INSERT INTO parent VALUES ('p')"));
}

TEST(DatabaseOpen, StatementAfterCloseFails) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    // Makes sure that the file is open, so the close below ends a working connection.
    db.execute("INSERT INTO parent VALUES ('p')");
    db.close();
    EXPECT_THROW(db.select("SELECT 1"), StateError);
    // The body is empty, so the error has to come from the transaction itself.
    EXPECT_THROW(db.transaction([] {}), StateError);
}

TEST(Transactions, NestedFailureRollsBackOnlyItsSavepoint) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    db.transaction([&] {
        db.execute("INSERT INTO parent VALUES ('kept')");
        try {
            db.transaction([&] {
                db.execute("INSERT INTO parent VALUES ('dropped')");
                // Leaves the inner transaction, which undoes 'dropped', and is caught inside the
                // outer one, which goes on to commit 'kept'.
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        // The failed inner level is gone, but the outer transaction is still open.
        EXPECT_EQ(db.transactionDepth(), 1);
    });
    auto rows = db.select("SELECT id FROM parent");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text("id"), "kept");
}

TEST(Transactions, OuterFailureRollsBackEverythingAndTellsNobody) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    // Opens the file now, so that the schema step's changes come before the listener exists.
    db.select("SELECT 1");
    std::vector<TableSet> heard;
    auto sub = db.changeHub().listen([&](const TableSet& t) { heard.push_back(t); });

    EXPECT_THROW(db.transaction([&] {
        db.execute("INSERT INTO parent VALUES ('a')");
        // The inner transaction succeeds, yet its row must go with the outer rollback and its
        // table must not be reported.
        db.transaction([&] { db.execute("INSERT INTO other VALUES ('b')"); });
        throw std::runtime_error("outer");
    }), std::runtime_error);
    EXPECT_EQ(db.select("SELECT * FROM parent").size() + db.select("SELECT * FROM other").size(), 0u);
    EXPECT_TRUE(heard.empty());

    db.transaction([&] {
        db.execute("INSERT INTO parent VALUES ('a')");
        db.execute("INSERT INTO other VALUES ('b')");
        EXPECT_TRUE(heard.empty()) << "nothing is told before the outermost commit";
    });
    // One call for the whole commit with both tables in it, not one for each statement.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (TableSet{"other", "parent"}));
}

TEST(Transactions, ConstraintErrorInsideRollsBackAndReachesCaller) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    EXPECT_THROW(db.transaction([&] {
        db.execute("INSERT INTO parent VALUES ('a')");
        // The repeated primary key is refused, and the error leaving the body undoes the first
        // insert as well.
        db.execute("INSERT INTO parent VALUES ('a')");
    }), SqliteException);
    EXPECT_TRUE(db.select("SELECT * FROM parent").empty());
    EXPECT_FALSE(db.inTransaction());
}

TEST(Watch, RerunsForItsTablesAndFollowsDeletePropagation) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    int childRuns = 0, otherRuns = 0;
    auto w1 = db.watch("SELECT * FROM child", {}, {"child"}, [&](const std::vector<Row>&) { ++childRuns; });
    auto w2 = db.watch("SELECT * FROM other", {}, {"other"}, [&](const std::vector<Row>&) { ++otherRuns; });
    // Each watch delivers once when it is made, so both counters start from 1.
    EXPECT_EQ(childRuns, 1);
    EXPECT_EQ(otherRuns, 1);

    db.execute("INSERT INTO parent VALUES ('p')");
    EXPECT_EQ(childRuns, 1) << "a write to another table leaves the watcher alone";
    db.execute("DELETE FROM parent"); // no child rows exist, so only the rule can tell
    EXPECT_EQ(childRuns, 2);
    EXPECT_EQ(otherRuns, 1);

    w1.cancel();
    // A NULL parent_id satisfies the foreign key, so the insert succeeds; the cancelled watch must
    // not count it.
    db.execute("INSERT INTO child VALUES ('c', NULL)");
    EXPECT_EQ(childRuns, 2);
}

TEST(Watch, DeliversNewRowsAfterCommit) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    std::vector<std::size_t> sizes;
    auto w = db.watch("SELECT * FROM parent", {}, {"parent"}, [&](const std::vector<Row>& r) { sizes.push_back(r.size()); });
    db.transaction([&] {
        db.execute("INSERT INTO parent VALUES ('a')");
        db.execute("INSERT INTO parent VALUES ('b')");
    });
    // The 0 is the first delivery, from the empty table. Both inserts then arrive together as 2,
    // and a size of 1 would mean a delivery before the commit.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 2}));
}

// A statement is kept with its rows' column names; they must follow a changed table.
TEST(Statements, KeptColumnNamesFollowAChangedTable) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    db.execute("INSERT INTO parent VALUES ('a')");
    // Gets the statement kept with one column, so the same text below meets a changed table.
    auto first = db.select("SELECT * FROM parent");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].size(), 1u);
    // The default fills the existing row, which then reads 'x' in the new column.
    db.executeScript("ALTER TABLE parent ADD COLUMN label TEXT NOT NULL DEFAULT 'x';");
    auto second = db.select("SELECT * FROM parent");
    ASSERT_EQ(second[0].size(), 2u);
    EXPECT_EQ(second[0].text("label"), "x");
    // A rename leaves the column count at 2, so comparing counts alone would miss it and keep the
    // old name.
    db.executeScript("ALTER TABLE parent RENAME COLUMN label TO tag;");
    EXPECT_EQ(db.select("SELECT * FROM parent")[0].text("tag"), "x");
    EXPECT_EQ(first[0].name(0), "id"); // rows taken before keep their names
}

TEST(Binding, EmptyBytesStayABlobNotNull) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    db.executeScript("CREATE TABLE b (v BLOB NOT NULL);");
    // An empty buffer may have a null data pointer, which sqlite3_bind_blob would store as NULL,
    // and the NOT NULL column would refuse that.
    db.execute("INSERT INTO b VALUES (?)", {Bytes{}});
    auto row = db.select("SELECT typeof(v) AS t, length(v) AS n FROM b").front();
    EXPECT_EQ(row.text("t"), "blob");
    EXPECT_EQ(row.integer("n"), 0);
}

TEST(Watch, AThrowingListenerNeitherFailsTheCommittedWriteNorSilencesTheOthers) {
    test::TempDir dir;
    ScratchDatabase db(dir.file("x.db"));
    db.select("SELECT 1");
    int heard = 0;
    auto broken = db.changeHub().listen([](const TableSet&) { throw std::runtime_error("listener broke"); });
    auto fine = db.changeHub().listen([&](const TableSet&) { ++heard; });

    // The listener's error is reported on stderr, so it is captured for the check below.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(db.execute("INSERT INTO parent VALUES ('alone')"));
    EXPECT_NO_THROW(db.transaction([&] { db.execute("INSERT INTO parent VALUES ('in-transaction')"); }));
    // The body's result must still reach the caller, although a listener throws after the commit.
    EXPECT_EQ(db.transaction([&] {
        db.execute("INSERT INTO parent VALUES ('with-result')");
        return 7;
    }), 7);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(db.select("SELECT id FROM parent").size(), 3u) << "each write stands, so saving again would duplicate it";
    // One call for each way of writing: a lone statement, a transaction without a result and one
    // with a result.
    EXPECT_EQ(heard, 3);
    EXPECT_NE(err.find("db.watch.error=listener broke"), std::string::npos) << err;
    EXPECT_FALSE(db.inTransaction());
}
