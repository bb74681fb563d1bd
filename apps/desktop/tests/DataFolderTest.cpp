/*
 * Checks how the data folder is chosen and how an older database is carried into it, on real files
 * in a temporary folder. The fixture describes a made-up program folder and HOME in an environment
 * value that is passed to the functions under test. Tests plant files, call the resolver, then
 * compare the chosen folder, its notes and what is on disk. The notes are compared word for word
 * in most places, so changing their text or order breaks these tests.
 */
#include "apps/desktop/src/platform/DataDirectory.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zp;

namespace {

// A temporary HOME with the program in root/bin: the install folder is root/bin/userdata,
// the XDG folders are the defaults under root/home.
class DataFolderTest : public ::testing::Test {
protected:
    // Only root/bin is created. The userdata folder below it is left out, so the resolver has to
    // create it.
    DataFolderTest() : root(QString::fromStdString(dir.path().string())) {
        QDir().mkpath(root + "/bin");
        env.executableDir = root + "/bin";
        env.variables.insert("HOME", root + "/home");
    }

    // This and the path helpers below are worked out from root on each call, so a test that
    // replaces root moves all of them at once.
    QString install() const { return root + "/bin/userdata"; }
    QString configHome() const { return root + "/home/.config"; }
    QString dataHome() const { return root + "/home/.local/share"; }
    // The four per-user legacy folders in search order.
    QString legacy(int i) const {
        // The index is the search rank that the case tables refer to: 0 and 1 lie under the config
        // folder, 2 and 3 under the data folder. It is not range-checked, so callers must stay
        // within 0 to 3.
        const QString dirs[] = {configHome() + "/com.wenpad/wenpad", configHome() + "/com.quimbarrow/quimbarow",
                                dataHome() + "/com.wenpad/wenpad-fallback",
                                dataHome() + "/com.quimbarrow/quimbarow-fallback"};
        return dirs[i];
    }

    // Creates missing parent folders and replaces an existing file. The file closes when the
    // function returns, so the bytes are written out before the resolver runs. A failed open ends
    // only this helper, not the calling test.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker text keeps an absent file distinct from an empty one in comparisons.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden entries are included so that a leftover dot file is noticed too. A folder that does
    // not exist also gives an empty list.
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Must stay declared before root, whose initial value is read from it.
    test::TempDir dir;
    QString root;
    AppEnvironment env;
};

} // namespace

TEST_F(DataFolderTest, CandidatesFollowTheOverrideAndTheXdgFolders) {
    struct Case {
        const char* name;
        // No value means no override was given, while an empty string is one that was given but
        // holds nothing. The first two cases keep these apart.
        std::optional<QString> override;
        QList<QPair<const char*, QString>> vars;
        QStringList expected;
    };
    const QString fallback = "/com.zenplot.app/zenplot-fallback";
    // Each case lists the complete result in order. Only an absolute XDG_DATA_HOME moves the
    // fallback, PROGRAMDATA adds no entry, and with an empty HOME there is nowhere to put a
    // fallback, so just the install folder remains.
    const Case cases[] = {
        {"override first", "/o", {}, {"explicit=/o", "install=" + install(), "legacyFallback=" + dataHome() + fallback}},
        {"empty override is none", "", {}, {"install=" + install(), "legacyFallback=" + dataHome() + fallback}},
        {"XDG_DATA_HOME", std::nullopt, {{"XDG_DATA_HOME", root + "/xdg"}},
         {"install=" + install(), "legacyFallback=" + root + "/xdg" + fallback}},
        {"relative XDG_DATA_HOME is ignored", std::nullopt, {{"XDG_DATA_HOME", "rel"}},
         {"install=" + install(), "legacyFallback=" + dataHome() + fallback}},
        {"no machine-wide folder", std::nullopt, {{"PROGRAMDATA", root + "/pd"}},
         {"install=" + install(), "legacyFallback=" + dataHome() + fallback}},
        {"no HOME", std::nullopt, {{"HOME", ""}}, {"install=" + install()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so variables set by one do not reach the next. insert()
        // replaces an existing key, which is how the last case blanks HOME.
        AppEnvironment e = env;
        for (const auto& [k, v] : c.vars) e.variables.insert(k, v);
        QStringList got;
        // Joining layout and path into one string lets a single comparison check order, kind and
        // location.
        for (const DataDirCandidate& cand : dataDirCandidates(c.override, std::nullopt, e))
            got << dataDirLayoutName(cand.layout) + "=" + cand.path;
        EXPECT_EQ(got, c.expected);
    }

    // XDG_CONFIG_HOME moves only the first two folders; the other two stay under the default data
    // folder. PROGRAMDATA again adds nothing.
    AppEnvironment e = env;
    e.variables.insert("XDG_CONFIG_HOME", root + "/cfg");
    e.variables.insert("PROGRAMDATA", root + "/pd");
    EXPECT_EQ(legacyDataDirs(e),
              QStringList({root + "/cfg/com.wenpad/wenpad", root + "/cfg/com.quimbarrow/quimbarow",
                           dataHome() + "/com.wenpad/wenpad-fallback", dataHome() + "/com.quimbarrow/quimbarow-fallback"}));
}

// The probe has to touch the disk to find out, so the listing afterwards, hidden files included,
// must be empty. A folder that does not exist counts as not writable.
TEST_F(DataFolderTest, WriteProbeLeavesNothingBehind) {
    QDir().mkpath(root + "/w");
    EXPECT_TRUE(isWritable(root + "/w"));
    EXPECT_TRUE(entries(root + "/w").isEmpty());
    EXPECT_FALSE(isWritable(root + "/absent"));
    if (QFileInfo("/proc").isDir()) {
        EXPECT_FALSE(isWritable("/proc"));  // refuses new files even for root
    }
}

TEST_F(DataFolderTest, AWorkingOverrideIsChosenAndNoLegacyFolderIsLookedAt) {
    // Planted as bait: had the migration run, it would have added a note and created zenplot.db in
    // the chosen folder.
    write(legacy(0) + "/wenpad.db", "old");
    DataDirResolution r = resolveDataDirectory(root + "/mine", std::nullopt, env);
    EXPECT_EQ(r.directory, root + "/mine");
    EXPECT_EQ(r.layout, DataDirLayout::explicit_);
    EXPECT_EQ(r.notes, QStringList({"selected explicit: " + root + "/mine"}));
    EXPECT_FALSE(QFileInfo::exists(root + "/mine/zenplot.db"));
}

TEST_F(DataFolderTest, UnusableCandidatesAreSkippedWithTheirReason) {
    write(root + "/plainfile", "x");
    // A path below a plain file can never become a folder, so creating it fails whichever user
    // runs the test.
    const QString blocked = root + "/plainfile/data";
    DataDirResolution r = resolveDataDirectory(blocked, std::nullopt, env);
    EXPECT_EQ(r.layout, DataDirLayout::install);
    EXPECT_EQ(r.directory, install());
    ASSERT_EQ(r.notes.size(), 3);
    // Only the start is compared, because the text after the arrow is the reason for the failure
    // and can differ between systems.
    EXPECT_TRUE(r.notes[0].startsWith("create failed, skipped: " + blocked + " <- ")) << r.notes[0].toStdString();
    EXPECT_EQ(r.notes[1], "selected install: " + install());
    // Not an explicit folder any more, so the migration ran.
    EXPECT_EQ(r.notes[2], "legacy migration not needed");

    // This folder already exists, so the creation step passes and the write probe is what rejects
    // it, giving the second kind of skip note. value(0) yields an empty string if there are no
    // notes, where indexing would be out of bounds.
    if (QFileInfo("/proc").isDir()) {
        DataDirResolution p = resolveDataDirectory(QString("/proc"), std::nullopt, env);
        EXPECT_EQ(p.notes.value(0), "not writable, skipped: /proc");
        EXPECT_EQ(p.directory, install());
    }
}

TEST_F(DataFolderTest, NoWritableFolderFailsNamingEveryCandidate) {
    write(root + "/plainfile", "x");
    // With the program folder pointing at a file and HOME empty, the install folder is the only
    // candidate and cannot be created. That is why there is a single note and no separator in the
    // message.
    env.executableDir = root + "/plainfile";
    env.variables.insert("HOME", "");
    // Caught by hand instead of with EXPECT_THROW, so that both the message and the notes can be
    // examined.
    try {
        resolveDataDirectory(std::nullopt, std::nullopt, env);
        FAIL() << "expected a failure";
    } catch (const DataDirException& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith("no writable data directory; candidates: create failed, skipped: " + root +
                                       "/plainfile/userdata <- "))
            << e.what();
        EXPECT_FALSE(message.contains(" | "));
        EXPECT_EQ(e.notes().size(), 1);
    }
}

TEST_F(DataFolderTest, LegacyDatabaseIsCopiedFromTheFirstFolderThatHasOne) {
    struct File {
        // An index into legacy(), not a path, because root changes from case to case.
        int folder;
        const char* name;
    };
    struct Case {
        const char* name;
        QList<File> legacyFiles;
        QStringList present;  // already in the chosen folder
        int migratedFolder;   // -1: nothing
        QStringList copied;   // legacy names, in copy order
    };
    // In the second case the -wal file belongs to the database that was passed over, so it must
    // not be copied next to the other one. In the third, folder 0 holds only a companion and is
    // skipped, and folder 1 then wins over folder 2.
    const Case cases[] = {
        {"database with both companions", {{0, "wenpad.db"}, {0, "wenpad.db-wal"}, {0, "wenpad.db-shm"}}, {}, 0,
         {"wenpad.db", "wenpad.db-wal", "wenpad.db-shm"}},
        {"the newer name wins in one folder", {{0, "quimbarow.db"}, {0, "wenpad.db"}, {0, "quimbarow.db-wal"}}, {}, 0,
         {"wenpad.db"}},
        {"a companion alone is no source; earlier folders win",
         {{0, "wenpad.db-wal"}, {1, "quimbarow.db"}, {2, "wenpad.db"}}, {}, 1, {"quimbarow.db"}},
        {"fallback folders count too", {{3, "quimbarow.db"}, {3, "quimbarow.db-shm"}}, {}, 3,
         {"quimbarow.db", "quimbarow.db-shm"}},
        {"an existing zenplot.db stops the walk", {{0, "wenpad.db"}}, {"zenplot.db"}, -1, {}},
        {"no legacy folder at all", {}, {}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder tree, since files from an earlier case would change which
        // source is found. Both env entries have to be pointed at the new root as well.
        test::TempDir caseDir;
        root = QString::fromStdString(caseDir.path().string());
        QDir().mkpath(root + "/bin");
        env.executableDir = root + "/bin";
        env.variables.insert("HOME", root + "/home");
        // The content records its own origin, for example "wenpad.db@0", so a later read shows
        // which file was copied and from which folder.
        for (const File& f : c.legacyFiles) write(legacy(f.folder) + "/" + f.name, QByteArray(f.name) + "@" + QByteArray::number(f.folder));
        for (const QString& name : c.present) write(install() + "/" + name, "current");

        DataDirResolution r = resolveDataDirectory(std::nullopt, std::nullopt, env);
        ASSERT_EQ(r.directory, install());
        QStringList expectedNotes{"selected install: " + install()};
        if (c.migratedFolder < 0) {
            expectedNotes << "legacy migration not needed";
        } else {
            for (const QString& legacyName : c.copied) {
                // Keeps whatever follows ".db" and swaps the base name. In "wenpad.db-wal" the
                // match is at 6, so mid(9) gives "-wal" and the target is "zenplot.db-wal"; for
                // "wenpad.db" nothing is left and the target is "zenplot.db".
                const QString target = "zenplot.db" + legacyName.mid(legacyName.indexOf(".db") + 3);
                expectedNotes << "migrated " + target + " from " + legacy(c.migratedFolder);
                EXPECT_EQ(read(install() + "/" + target), legacyName.toUtf8() + "@" + QByteArray::number(c.migratedFolder));
                // The legacy file stays where it was.
                EXPECT_TRUE(QFileInfo::exists(legacy(c.migratedFolder) + "/" + legacyName));
            }
            expectedNotes << "legacy migration done: " + legacy(c.migratedFolder) + " -> " + install();
        }
        EXPECT_EQ(r.notes, expectedNotes);
        if (c.present.contains("zenplot.db")) {
            EXPECT_EQ(read(install() + "/zenplot.db"), "current");
        }
        // Nothing half-done or temporary is left in the data folder.
        for (const QString& e : entries(install())) EXPECT_TRUE(e.startsWith("zenplot.db")) << e.toStdString();
    }
}

TEST_F(DataFolderTest, ASecondStartMigratesNothing) {
    write(legacy(0) + "/wenpad.db", "old");
    DataDirResolution first = resolveDataDirectory(std::nullopt, std::nullopt, env);
    // Stands in for work done after the first start. The legacy file is still there, so only the
    // presence of zenplot.db keeps the second start from copying the old data over it.
    write(install() + "/zenplot.db", "changed since");
    DataDirResolution second = resolveDataDirectory(std::nullopt, std::nullopt, env);
    EXPECT_EQ(second.directory, first.directory);
    EXPECT_EQ(second.notes.last(), "legacy migration not needed");
    EXPECT_EQ(read(install() + "/zenplot.db"), "changed since");
}

TEST_F(DataFolderTest, AFailedCopyLeavesNoHalfMigratedDatabase) {
    write(legacy(0) + "/wenpad.db", "old database");
    // A folder under the companion's name makes the copy fail part of the way through a set of
    // files, without relying on permissions, which root would ignore.
    QDir().mkpath(legacy(0) + "/wenpad.db-wal");  // exists, but cannot be copied as a file
    try {
        resolveDataDirectory(std::nullopt, std::nullopt, env);
        FAIL() << "expected a failure";
    } catch (const DataDirException& e) {
        const QString message = QString::fromUtf8(e.what());
        // The start and the end are checked separately because the reason in the brackets between
        // them is not fixed.
        EXPECT_TRUE(message.startsWith("data migration failed: could not copy legacy database \"wenpad.db\" from " +
                                       legacy(0) + " to " + install() + " ("))
            << e.what();
        EXPECT_TRUE(message.endsWith("). The legacy files are still in place; copy them manually.")) << e.what();
        EXPECT_TRUE(e.notes().last().startsWith("legacy migration FAILED from " + legacy(0) + " <- "));
    }
    // Nothing may stay behind, not even a database that was copied successfully: a zenplot.db left
    // here would make the next start treat the migration as done and run without the companion's
    // data.
    EXPECT_TRUE(entries(install()).isEmpty()) << entries(install()).join(", ").toStdString();
    EXPECT_EQ(read(legacy(0) + "/wenpad.db"), "old database");
}

TEST_F(DataFolderTest, AStaleCompanionIsNotLeftBesideTheMigratedDatabase) {
    write(legacy(0) + "/wenpad.db", "old database");
    // SQLite finds a write-ahead log by the database's file name, so this one would be paired with
    // the migrated file. The legacy folder has no -wal to overwrite it, so it has to be removed. A
    // companion without zenplot.db does not count as an existing database, so the migration still
    // runs.
    write(install() + "/zenplot.db-wal", "frames of some other database");
    DataDirResolution r = resolveDataDirectory(std::nullopt, std::nullopt, env);
    EXPECT_EQ(read(install() + "/zenplot.db"), "old database");
    EXPECT_FALSE(QFileInfo::exists(install() + "/zenplot.db-wal"));
    EXPECT_EQ(r.notes.last(), "legacy migration done: " + legacy(0) + " -> " + install());
}
