// Database headers first: Qt's keyword macros would rewrite names they use.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/features/settings/SnapshotService.h"
#include "apps/desktop/src/features/settings/SnapshotsTab.h"
#include "apps/desktop/src/features/settings/SnapshotsTabState.h"
#include "apps/desktop/src/features/settings/SnapshotProviders.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/foundation/controls/OutlineButton.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/tests/ControlsTestSupport.h"

#include <QDateTime>
#include <QTest>
#include <QThreadPool>

#include <fstream>

namespace fs = std::filesystem;

namespace zp::test {
namespace {

using namespace std::chrono_literals;

// Binary mode keeps line-end translation out, so two results can be compared byte for byte.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folder first, as opening the stream does not. The stream is a temporary, so
// the file is written and closed when the statement ends.
void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Reads the file through a connection of its own, which works after the application's database has
// been closed. An empty string means that the table holds no row.
std::string markerOf(const fs::path& file) {
    Database db(file);
    auto row = db.selectFirst("SELECT v FROM marker");
    return row ? std::get<std::string>(*row->find("v")) : std::string();
}

// The tab over a real data folder, with the quit and its delay recorded instead of run.
struct SnapshotsFixture {
    // Declared first and therefore destroyed last: the window and its tab below refer to the
    // container in here and must go before it.
    StateFixture f;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    int quitCalls = 0;
    std::vector<std::chrono::milliseconds> delays;
    std::function<void()> pending;
    std::vector<QUrl> opened;
    std::unique_ptr<ControlWindow> window;
    SnapshotsTab* tab = nullptr;

    // Without an argument the service works on the fixture's own file. A test can pass another
    // database, such as one in memory, which has to outlive the fixture.
    explicit SnapshotsFixture(ZenPlotDatabase* database = nullptr) {
        ZenPlotDatabase& db = database ? *database : *f.db;
        db.select("SELECT 1"); // creates the file
        installDialogs(*f.container, dialogs);
        // Done before open(), because the tab is built from this container.
        f.container->override(
            snapshotServiceProvider,
            std::shared_ptr<SnapshotService>(std::make_shared<DesktopSnapshotService>(
                db, [this] { ++quitCalls; }, DesktopOpener([this](const QUrl& url) {
                    opened.push_back(url);
                    return true;
                }),
                [this](std::chrono::milliseconds delay, std::function<void()> action) {
                    delays.push_back(delay);
                    // Holds back the quit until a test calls it, so the state before and after can
                    // be checked.
                    pending = std::move(action);
                })));
    }
    fs::path folder() const { return f.dir.path() / "snapshots"; }
    fs::path live() const { return f.dir.path() / "zenplot.db"; }

    // Usable only after open(), which creates the tab.
    SnapshotsTabState& state() { return tab->state(); }
    void open() {
        window = std::make_unique<ControlWindow>(AppLocalizations::en(), false, QSize(900, 700));
        tab = window->add(new SnapshotsTab(*f.container, window->body));
        window->show();
        settleTab();
    }
    // Until the first listing has arrived and no worker runs.
    void settleTab() {
        // A listing error counts as an answer too; waiting for a listing alone would run into the
        // time limit in the tests with an unusable folder.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !state().busy() && (state().listing() || state().listError()); },
                                    10000));
        // Lets the updates that are still queued reach the widgets before a test looks at them.
        QCoreApplication::processEvents();
    }
    // Looks for an outline button unless another type is named. The result is null when nothing of
    // that type and name exists, which some tests expect.
    template <class W = OutlineButton> W* find(const QString& key) { return tab->findChild<W*>(key); }
    void press(const QString& key) {
        auto* button = find(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
    }
    void pressAndSettle(const QString& key) {
        press(key);
        settleTab();
    }
    // Empty text stands for a missing as well as a hidden label. Visibility is asked relative to
    // the tab, so it does not depend on the window being on screen.
    QString statusText() {
        auto* label = find<ShellLabel>("settings-snapshot-status");
        return label && label->isVisibleTo(tab) ? label->text() : QString();
    }
    // A snapshot made before the tab opens, an hour older than anything made later.
    fs::path olderSnapshot() {
        DesktopSnapshotService service(*f.db, [] {});
        const fs::path made(service.create(folder(), live()).path);
        // Sets the file time back, since the list puts the newest first and files made in quick
        // succession could have nearly equal times.
        fs::last_write_time(made, fs::last_write_time(made) - 1h);
        return made;
    }
};

TEST(SnapshotsTab, OnlyUnreadableFilesReadAsNoBackups) {
    SnapshotsFixture s;
    writeBytes(s.folder() / "a.db", "not a database at all, just some text that is long enough");
    // The upper-case ending shows that the case of the extension does not matter: this file is
    // counted too, which makes two.
    writeBytes(s.folder() / "b.DB", std::string(4096, '\x7f'));
    s.open();
    ASSERT_TRUE(s.state().listing());
    EXPECT_EQ(s.state().listing()->unreadable.size(), 2u);
    auto* empty = s.find<ShellLabel>("settings-snapshot-empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No backups yet");
    // With no usable snapshot the "No backups yet" text stands alone; the line about skipped files
    // belongs to a list that has entries.
    EXPECT_EQ(s.find<ShellLabel>("settings-snapshot-skipped"), nullptr);
    EXPECT_FALSE(s.find("settings-snapshot-verify")->isEnabled());
}

TEST(SnapshotsTab, BackupBecomesTheFirstSelectedChipAndNamesPathAndSize) {
    SnapshotsFixture s;
    const fs::path older = s.olderSnapshot();
    writeBytes(s.folder() / "junk.db", "junk junk junk junk junk junk junk junk junk junk");
    s.open();
    ASSERT_NE(s.find<ChipButton>("settings-snapshot-entry-0"), nullptr);
    // The junk file gets no chip of its own and is named only in the line below the entries.
    EXPECT_EQ(s.find<ChipButton>("settings-snapshot-entry-1"), nullptr);
    auto* skipped = s.find<ShellLabel>("settings-snapshot-skipped");
    ASSERT_NE(skipped, nullptr);
    EXPECT_TRUE(skipped->text().startsWith("Unreadable files: ")) << skipped->text().toStdString();
    EXPECT_TRUE(skipped->text().endsWith("junk.db"));

    // Pressed without settling, so that the busy state can be seen before the worker's answer is
    // let in.
    s.press("settings-snapshot-backup");
    // The worker's answer arrives through the event loop; meanwhile everything waits.
    EXPECT_TRUE(s.state().busy());
    for (const char* key : {"settings-snapshot-backup", "settings-snapshot-refresh", "settings-snapshot-open-dir"})
        EXPECT_FALSE(s.find(key)->isEnabled()) << key;
    EXPECT_TRUE(s.find<QWidget>("settings-snapshot-busy")->isVisibleTo(s.tab));
    s.settleTab();

    // Taken only after settling, because the reference has to point into the new listing and not
    // the one shown before the backup.
    const auto& listing = *s.state().listing();
    ASSERT_EQ(listing.snapshots.size(), 2u);
    const SnapshotInfo& made = listing.snapshots[0];
    EXPECT_NE(made.path, older.string());
    // The new snapshot is selected by its path, not by its position, and it moves to the front
    // because it is the newest.
    EXPECT_EQ(s.state().selected(), made.path);
    EXPECT_TRUE(fs::exists(made.path));
    auto* first = s.find<ChipButton>("settings-snapshot-entry-0");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(s.find<ChipButton>("settings-snapshot-entry-1")->isSelected());
    EXPECT_TRUE(first->option().label.endsWith("  " + formatBytes(made.sizeBytes) + "  intact"))
        << first->option().label.toStdString();
    EXPECT_EQ(s.statusText(), "Backup created  " + QString::fromStdString(made.path) + "  " + formatBytes(made.sizeBytes));
    EXPECT_TRUE(s.find("settings-snapshot-verify")->isEnabled());
    EXPECT_TRUE(s.find("settings-snapshot-restore")->isEnabled());
}

TEST(SnapshotsTab, VerifyReportsAnIntactSnapshot) {
    SnapshotsFixture s;
    const fs::path older = s.olderSnapshot();
    s.open();
    QTest::mouseClick(s.find<ChipButton>("settings-snapshot-entry-0"), Qt::LeftButton);
    ASSERT_TRUE(s.state().selected());
    s.pressAndSettle("settings-snapshot-verify");
    EXPECT_EQ(s.statusText(), "Snapshot is intact and can be restored  " + QString::fromStdString(*s.state().selected()));
}

// The selection is a path, so it can outlive its file. A refresh has to drop it when the new
// listing no longer holds that path, or Verify and Restore would stay enabled for nothing.
TEST(SnapshotsTab, ASnapshotDeletedOutsideLeavesNoSelectionAfterRefresh) {
    SnapshotsFixture s;
    const fs::path older = s.olderSnapshot();
    s.open();
    QTest::mouseClick(s.find<ChipButton>("settings-snapshot-entry-0"), Qt::LeftButton);
    // Gives the buttons a chance to follow the new selection before they are checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(s.find("settings-snapshot-restore")->isEnabled());

    fs::remove(older);
    s.pressAndSettle("settings-snapshot-refresh");
    EXPECT_EQ(s.state().selected(), std::nullopt);
    EXPECT_FALSE(s.find("settings-snapshot-verify")->isEnabled());
    EXPECT_FALSE(s.find("settings-snapshot-restore")->isEnabled());
    EXPECT_NE(s.find<ShellLabel>("settings-snapshot-empty"), nullptr);
}

// Presses Restore again while its question is open, then answers.
class ReenteringDialogs : public ScriptedDialogs {
public:
    // Runs while the question counts as open, before the base class records the request and
    // answers it.
    std::function<void()> whileOpen;
    bool confirm(QWidget* context, const ConfirmRequest& request) override {
        if (whileOpen) whileOpen();
        return ScriptedDialogs::confirm(context, request);
    }
};

// Matches both the start and the end of the name, so the live file and the snapshots folder beside
// the copies are left out.
std::vector<fs::path> keptCopies(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("zenplot.db.pre-restore-") && name.ends_with(".bak")) out.push_back(e.path());
    }
    return out;
}

TEST(SnapshotsTab, RestoreAsksOnceAndCancelChangesNothing) {
    SnapshotsFixture s;
    auto dialogs = std::make_shared<ReenteringDialogs>();
    // Takes the place of the dialogs the fixture installed, so requests are recorded here and not
    // in s.dialogs.
    installDialogs(*s.f.container, dialogs);
    s.olderSnapshot();
    s.open();
    QTest::mouseClick(s.find<ChipButton>("settings-snapshot-entry-0"), Qt::LeftButton);
    const std::string liveBefore = bytesOf(s.live());

    dialogs->whileOpen = [&] {
        EXPECT_TRUE(s.state().restoreDialogOpen());
        // The second press comes while the first question is still open. It must be ignored;
        // otherwise confirm() would be entered again and more than one request would be counted.
        s.press("settings-snapshot-restore");
    };
    // The scripted answer to the question: no.
    dialogs->confirms = {false};
    s.press("settings-snapshot-restore");
    QCoreApplication::processEvents();

    ASSERT_EQ(dialogs->confirmRequests.size(), 1u);
    const ConfirmRequest& asked = dialogs->confirmRequests[0];
    EXPECT_EQ(asked.title, "Restore");
    EXPECT_EQ(asked.message, "Overwrite the live database with this snapshot? The current database is first copied to "
                             ".pre-restore-*.bak, then the app quits.");
    EXPECT_EQ(asked.confirmLabel, "OK");
    EXPECT_EQ(asked.cancelLabel, "Cancel");
    EXPECT_EQ(asked.confirmKey, "settings-snapshot-restore-confirm");
    EXPECT_EQ(asked.cancelKey, "settings-snapshot-restore-cancel");
    EXPECT_FALSE(s.state().restoreDialogOpen());
    EXPECT_FALSE(s.state().busy());
    EXPECT_FALSE(s.f.db->isClosed());
    // Compared inside EXPECT_TRUE, so a failure does not print two whole database files.
    EXPECT_TRUE(bytesOf(s.live()) == liveBefore);
    EXPECT_TRUE(keptCopies(s.f.dir.path()).empty());
    EXPECT_TRUE(s.delays.empty());
    EXPECT_EQ(s.quitCalls, 0);
}

// The marker row tells the two states apart. The snapshot is taken while it says "in snapshot" and
// the row is changed afterwards, so in the end the live file must hold the old text and the kept
// copy the new one.
TEST(SnapshotsTab, ConfirmedRestoreReplacesTheLiveFileKeepsACopyAndQuitsOnceLater) {
    SnapshotsFixture s;
    s.f.db->execute("CREATE TABLE marker (v TEXT)");
    s.f.db->execute("INSERT INTO marker VALUES ('in snapshot')");
    s.olderSnapshot();
    s.f.db->execute("UPDATE marker SET v = 'after snapshot'");
    s.open();
    QTest::mouseClick(s.find<ChipButton>("settings-snapshot-entry-0"), Qt::LeftButton);
    s.dialogs->confirms = {true};
    s.press("settings-snapshot-restore");
    // Not settleTab(), since the wait is for the restore to end and not for a listing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.state().busy(); }, 10000));

    EXPECT_TRUE(s.f.db->isClosed());
    const auto kept = keptCopies(s.f.dir.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(s.statusText(), "Restored. The app will quit now — start it again.  " +
                                  QString::fromStdString(fs::absolute(kept[0]).string()));
    ASSERT_EQ(s.delays, std::vector<std::chrono::milliseconds>{1200ms});
    // The quit is scheduled but not yet run, which leaves the message about restarting on screen
    // for a while.
    EXPECT_EQ(s.quitCalls, 0);
    s.pending();
    EXPECT_EQ(s.quitCalls, 1);

    // Opening the files directly is possible here because the application's own connection is
    // closed by now.
    EXPECT_EQ(markerOf(s.live()), "in snapshot");
    EXPECT_EQ(markerOf(kept[0]), "after snapshot");
}

// Tries two kinds of bad file: bytes that are no database at all, and a proper database with a
// foreign table in it. Both must be refused with the same integrity message before the live file
// is touched.
TEST(SnapshotsTab, ARefusedSnapshotLeavesTheLiveFileAndStillQuits) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& p) { writeBytes(p, std::string(8192, '\x42')); }},
        {"not ours", [](const fs::path& p) {
             // The database is opened directly here, so the snapshots folder has to be made first;
             // it closes again at the end of the lambda.
             fs::create_directories(p.parent_path());
             Database other(p);
             other.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnapshotsFixture s;
        const fs::path bad = s.folder() / "bad.db";
        c.make(bad);
        s.f.db->execute("CREATE TABLE marker (v TEXT)");
        s.f.db->execute("INSERT INTO marker VALUES ('live')");
        s.open();
        // Closing for the restore folds the log into the file; compare what it holds then.
        s.f.db->select("PRAGMA wal_checkpoint(TRUNCATE)");
        const std::string liveBefore = bytesOf(s.live());
        // Called on the state directly, which passes by the chips and the question and puts the
        // bad file straight into the restore.
        s.state().restoreSnapshot(bad.string());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.state().busy(); }, 10000));

        EXPECT_TRUE(s.statusText().startsWith("Snapshot operation failed  SnapshotException: snapshot integrity check failed"))
            << s.statusText().toStdString();
        EXPECT_TRUE(bytesOf(s.live()) == liveBefore);
        EXPECT_EQ(markerOf(s.live()), "live");
        // A refused snapshot leaves no copy behind, as nothing was overwritten.
        EXPECT_TRUE(keptCopies(s.f.dir.path()).empty());
        // The database was closed for the attempt, so the program ends all the same.
        ASSERT_EQ(s.delays.size(), 1u);
        s.pending();
        EXPECT_EQ(s.quitCalls, 1);
    }
}

TEST(SnapshotsTab, WithoutADataFolderEveryActionSaysSo) {
    // Declared before the fixture, so it is still there when the fixture and its service are
    // destroyed.
    auto memory = openZenPlotDatabase(":memory:");
    SnapshotsFixture s(memory.get());
    s.open();
    auto* error = s.find<ShellLabel>("settings-snapshot-error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "Data folder unavailable; snapshots are disabled");
    // The answer is there right after the press, with no settling in between: without a folder no
    // worker is needed.
    s.press("settings-snapshot-backup");
    EXPECT_EQ(s.statusText(), "Data folder unavailable; snapshots are disabled");
    s.press("settings-snapshot-open-dir");
    EXPECT_EQ(s.statusText(), "Data folder unavailable; snapshots are disabled");
    EXPECT_TRUE(s.opened.empty());
}

TEST(SnapshotsTab, OpenFolderCreatesAndShowsTheSnapshotsFolder) {
    SnapshotsFixture s;
    s.open();
    s.press("settings-snapshot-open-dir");
    EXPECT_TRUE(fs::is_directory(s.folder()));
    ASSERT_EQ(s.opened.size(), 1u);
    EXPECT_EQ(fs::canonical(s.opened[0].toLocalFile().toStdString()), fs::canonical(s.folder()));
}

TEST(SnapshotsTab, AFolderThatCannotBeReadOrWrittenIsReportedAsAFailure) {
    SnapshotsFixture s;
    // A plain file takes the folder's name, so listing it fails and so does creating a snapshot
    // inside it. This works without changing any permissions.
    writeBytes(s.folder(), "a file where the snapshots folder belongs");
    s.open();
    auto* error = s.find<ShellLabel>("settings-snapshot-error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text().startsWith("Snapshot operation failed  SnapshotException: list failed"))
        << error->text().toStdString();

    s.pressAndSettle("settings-snapshot-backup");
    EXPECT_TRUE(s.statusText().startsWith("Snapshot operation failed  ")) << s.statusText().toStdString();
    EXPECT_FALSE(s.state().busy());
    // A failure must end the busy state and leave the button usable, so the user can try again.
    EXPECT_TRUE(s.find("settings-snapshot-backup")->isEnabled());
}

TEST(SnapshotsTab, ABackupThatFinishesAfterTheTabWentAwayIsDropped) {
    SnapshotsFixture s;
    s.open();
    s.press("settings-snapshot-backup");
    // Destroys the tab while its backup may still be running; the worker's answer then has no one
    // left to receive it.
    s.window.reset();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // Delivers what the worker queued. A callback that still reached for the deleted tab would
    // show up here.
    settle();
    ASSERT_TRUE(fs::is_directory(s.folder()));
    // Only the answer is dropped, not the work: the snapshot itself has been written, and it is
    // the single file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.folder()), fs::directory_iterator()), 1);
}

TEST(SnapshotsTab, OnceTheDatabaseIsClosedTheProgramEndsEvenWhenTheTabWentAway) {
    SnapshotsFixture s;
    s.olderSnapshot();
    s.open();
    QTest::mouseClick(s.find<ChipButton>("settings-snapshot-entry-0"), Qt::LeftButton);
    s.dialogs->confirms = {true};
    s.press("settings-snapshot-restore");
    // The database is closed during the press itself, before any event loop runs. From here on the
    // program cannot go on working, so the quit may not depend on the tab.
    ASSERT_TRUE(s.f.db->isClosed());
    s.window.reset();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    settle();
    // The quit was scheduled, exactly once and with the usual delay, although the tab was gone
    // before the worker's answer was delivered.
    ASSERT_EQ(s.delays, std::vector<std::chrono::milliseconds>{1200ms});
    s.pending();
    EXPECT_EQ(s.quitCalls, 1);
}

// The unit is chosen from the byte count before rounding: 1048575 is one byte short of a megabyte,
// so it stays in KB, and 1023.999 is then shown as 1024.0. Below 1024 the bytes are shown whole,
// without a decimal.
TEST(SnapshotsTab, SizesAndTimes) {
    const std::pair<std::int64_t, const char*> sizes[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},
        {52428800, "50.0 MB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(formatBytes(bytes), text) << bytes;
    EXPECT_EQ(formatModified(std::nullopt), "--");
    // Seconds are cut off, not rounded, so 09:05:59 stays 09:05. The value is built from local
    // time because that is what the text shows.
    EXPECT_EQ(formatModified(localMillis(2025, 3, 7, 9, 5, 59)), "2025-03-07 09:05");
}

} // namespace
} // namespace zp::test
