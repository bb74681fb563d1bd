/*
 * Runs zenplotAppMain in-process against a temporary folder and checks what the call leaves
 * behind: its result, the log, the window, the fake platform and the standard streams. An empty
 * result means the interface was put up and the caller goes on to the event loop; a number is an
 * exit code. The fixture redirects the executable folder and HOME into the temporary folder, so
 * data folder selection and migration work on files the test made. Start-up failures open a modal
 * box, so those tests need a FailureBoxCloser in place before the call.
 */
#include "core_data/repositories/ZenPlotRepositories.h"

#include "apps/desktop/src/app/MobileShellApp.h"
#include "apps/desktop/src/app/ZenPlotApp.h"
#include "apps/desktop/src/app/StartupTexts.h"
#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "apps/desktop/tests/FakeShellPlatform.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zp;

namespace {

// Member order matters here: root is initialised from dir, and runner is built on messenger, so
// dir and messenger must stay declared before them.
class StartupEntryTest : public ::testing::Test {
protected:
    StartupEntryTest() : root(QString::fromStdString(dir.path().string())) {
        QDir().mkpath(root + "/bin");
        env.executableDir = root + "/bin";
        env.variables.insert("HOME", root + "/home");
    }

    // Leaves the platform factory at its default. The tests use it for runs that end with an exit
    // code before the interface is built.
    std::optional<int> start(const QStringList& args) { return zenplotAppMain(messenger, window, args, env); }
    std::optional<int> startWithFakes(const QStringList& args) {
        // Raw pointers are kept before ownership moves into the returned ShellPlatform.
        // trayAvailable is read when the factory runs, so a test has to set it before starting.
        return zenplotAppMain(messenger, window, args, env, [this](QMainWindow&) {
            auto w = std::make_unique<test::FakeWindowManager>();
            auto t = std::make_unique<test::FakeTray>();
            t->available = trayAvailable;
            wm = w.get();
            tray = t.get();
            return ShellPlatform{std::move(w), std::move(t)};
        });
    }

    // A file that cannot be opened reads as an empty string, which compares equal to an empty
    // file. Tests that care about the difference check existence or exact content.
    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    test::TempDir dir;
    QString root;
    AppEnvironment env;
    embedding::BinaryMessenger messenger;
    test::FakeWindowChannelHost runner{messenger};
    QMainWindow window;
    bool trayAvailable = true;
    // Non-owning views of the fakes from the latest start. They stay null until the factory has
    // run, and a second start points them at new objects.
    test::FakeWindowManager* wm = nullptr;
    test::FakeTray* tray = nullptr;
};

// Closes the start-up failure box as soon as it is up and keeps what it said.
class FailureBoxCloser {
public:
    // The timer fires only once an event loop runs. The modal box runs a nested one inside
    // zenplotAppMain, which is how poll gets its turn while that call is still blocked. With
    // context_ as the receiver, a pending poll is dropped when the closer is destroyed.
    FailureBoxCloser() { QTimer::singleShot(0, &context_, [this] { poll(); }); }
    int seen = 0;
    QString title, text, informative;

private:
    void poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // The visibility test matters because the widget exists before it is shown; such a box
            // is left for a later round.
            if (!box || box->objectName() != "startup-failure" || !box->isVisible()) continue;
            ++seen;
            title = box->windowTitle();
            text = box->text();
            informative = box->informativeText();
            // Accepting ends the modal loop and lets start-up go on, so the texts are copied
            // first. Polling stops here, which keeps seen at 0 or 1.
            box->accept();
            return;
        }
        // Arms one further round instead of looping here, because the box can only appear once
        // control is back in the event loop.
        QTimer::singleShot(0, &context_, [this] { poll(); });
    }
    QObject context_;
};

} // namespace

// Runs start-up twice in the same window, with and without a tray, and compares the whole message
// list. A step that is added, dropped or moved therefore fails the test.
TEST_F(StartupEntryTest, StartLogsEveryStepInOrderWithAndWithoutATray) {
    struct Case {
        bool tray;
        QStringList tail;
    };
    const Case cases[] = {
        {true, {"tray ready icon=assets/tray_icon_light.png", "hide on close armed", "preventClose on"}},
        {false, {"tray FAIL no system tray available", "hide on close skipped (no tray)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tray);
        // Separate folders keep the second run from appending to the first run's log, which would
        // break the exact comparison.
        const QString data = root + (c.tray ? "/with-tray" : "/without-tray");
        trayAvailable = c.tray;
        EXPECT_EQ(startWithFakes({"--data-dir", data}), std::nullopt);

        const QStringList expected = QStringList{
            "data.layout=explicit dir=" + data + " notes=selected explicit: " + data,
            "shell.start",
            "title ok",
            "taskbar.aumid ok hr_aumid=0 id=com.zenplot.app",
            "taskbar.display ok name=ZenPlot hr_store=0 hr_cmd=0 hr_name=0 hr_commit=0 hr_read=0 hr_reg=0 hr_aumid=0 "
            "readback_ok=true",
            "isMaximized read-back false",
            "titleBarStyle hidden ok (probe size=1440x900)",
            "window shown",
        } + c.tail;
        EXPECT_EQ(test::startupLogMessages(data), expected);

        // The fraction has three or six digits: "2026-11-07T08:09:10.005 first" matches, while a
        // fraction of four digits does not. The final \S demands that a message follows the single
        // space.
        const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? \\S");
        for (const QString& l : read(data + "/zenplot_startup.log").split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();

        EXPECT_TRUE(wm->visible);
        EXPECT_EQ(wm->sizeValue, QSize(1440, 900));
        EXPECT_EQ(wm->minimumSize, QSize(960, 640));
        EXPECT_TRUE(wm->centred && wm->titleBarHidden);
        // Closing may be intercepted only when there is a tray to bring the hidden window back
        // from. Without one, close has to keep its normal meaning.
        EXPECT_EQ(wm->preventClose, c.tray);
        EXPECT_NE(qobject_cast<ZenPlotApp*>(window.centralWidget()), nullptr);
    }
}

// Passes a working factory together with the mobile kind, so the flag shows that the factory is
// not called at all, rather than called with its result unused.
TEST_F(StartupEntryTest, ThePhonePathShowsThePhoneRootWithoutTrayOrWindowSetUp) {
    const QString data = root + "/phone";
    bool platformMade = false;
    const auto factory = [&](QMainWindow&) {
        platformMade = true;
        return ShellPlatform{std::make_unique<test::FakeWindowManager>(), std::make_unique<test::FakeTray>()};
    };
    EXPECT_EQ(zenplotAppMain(messenger, window, {"--data-dir", data}, env, factory, AppShellKind::mobile), std::nullopt);
    EXPECT_FALSE(platformMade);
    EXPECT_NE(qobject_cast<MobileShellApp*>(window.centralWidget()), nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "ZenPlot");
    // Gives work queued during start-up a few rounds of the event loop before the log is read.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QStringList messages = test::startupLogMessages(data);
    // Must be an ASSERT, since the lines below index both messages.
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("data.layout=explicit dir=" + data));
    EXPECT_EQ(messages[1], "b58.mobile.ready=OK screens=6 tabs=today,habits,learning,todo,sync,more db=ok");
}

TEST_F(StartupEntryTest, StoredLanguageAndThemeChooseTitleAndTrayIcon) {
    const QString data = root + "/data";
    QDir().mkpath(data);
    {
        // The settings are written through a separate connection that is closed before start-up,
        // so the values can reach the application only through the database file.
        auto db = openZenPlotDatabase((data + "/zenplot.db").toStdString());
        ZenPlotRepositories repos(*db);
        repos.settings.set("locale", "en");
        repos.settings.set("theme_mode", "dark");
        db->close();
    }
    // Stops the test on failure, because wm and tray would still be null if start-up ended before
    // the factory ran.
    ASSERT_EQ(startWithFakes({"--data-dir", data}), std::nullopt);
    EXPECT_EQ(wm->titleText, "zenplot");
    EXPECT_EQ(tray->icon, "assets/tray_icon_dark.png");
    EXPECT_EQ(tray->labels(), QStringList({"Show window", "Hide to tray", "Quit"}));
    EXPECT_EQ(runner.names.value(0), "zenplot");
}

TEST_F(StartupEntryTest, SystemThemeOnADarkDesktopChoosesTheDarkTrayIcon) {
    const QString data = root + "/data";
    QDir().mkpath(data);
    {
        auto db = openZenPlotDatabase((data + "/zenplot.db").toStdString());
        ZenPlotRepositories(*db).settings.set("theme_mode", "system");
        db->close();
    }
    // The palette belongs to the whole application, so it is saved here and put back for the tests
    // that follow.
    const QPalette before = QGuiApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x25, 0x25, 0x25));
    QGuiApplication::setPalette(dark);
    // The result is held in a local and checked only after the palette is restored. An ASSERT
    // placed here would return from the test on failure and leave the dark palette active.
    const std::optional<int> code = startWithFakes({"--data-dir", data});
    QGuiApplication::setPalette(before);
    ASSERT_EQ(code, std::nullopt);
    EXPECT_EQ(tray->icon, "assets/tray_icon_dark.png");
}

TEST_F(StartupEntryTest, NoUsableDataFolderEndsWithTheReasonOnStandardError) {
    // A plain file stands where a parent folder is needed, so creating anything below it fails
    // whatever rights the user has. Removing write permission would not stop an administrator
    // account.
    QFile blocker(root + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The executable folder is the same plain file and HOME is blank, so the fallback locations
    // fail as well and the requested path is not quietly replaced.
    env.executableDir = root + "/file";
    env.variables.insert("HOME", "");

    // Has to exist before start is called: the box blocks inside that call, and nothing after it
    // would run to close it.
    FailureBoxCloser box;
    testing::internal::CaptureStderr();
    std::optional<int> code = start({"--data-dir=" + root + "/file/data"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("no writable data directory; candidates: create failed, skipped: " + (root + "/file/data").toStdString()),
              std::string::npos)
        << err;
    EXPECT_FALSE(window.isVisible());

    // Started from a menu, the user sees the same reason in a window.
    const bool english = startupTextsInEnglish();
    ASSERT_EQ(box.seen, 1);
    // Expected texts are looked up in the language start-up itself would choose, so the test holds
    // on machines with other locales.
    EXPECT_EQ(box.title, startupText(StartupText::windowTitle, english));
    // rfind with position 0 is a starts-with test: standard error must begin with exactly the text
    // of the box, followed by a line break.
    EXPECT_EQ(err.rfind(box.text.toStdString() + "\n", 0), 0u) << err;
    EXPECT_EQ(box.informative, startupText(StartupText::dataFolder, english) + root + "/file/data");
}

TEST_F(StartupEntryTest, ADatabaseThatCannotBeOpenedIsShownAndTheInterfaceStillStarts) {
    const QString data = root + "/data";
    QDir().mkpath(data);
    QFile junk(data + "/zenplot.db");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The content must not be empty, since SQLite takes an empty file for a new database. 4096
    // bytes of x lack its header and give "file is not a database" when read.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    FailureBoxCloser box;
    // An unusable database is reported but is not fatal: the result is still empty and the window
    // comes up, unlike the case of no data folder, which returns 1.
    EXPECT_EQ(startWithFakes({"--data-dir", data}), std::nullopt);
    const bool english = startupTextsInEnglish();
    ASSERT_EQ(box.seen, 1);
    EXPECT_TRUE(box.text.startsWith(startupText(StartupText::databaseFailed, english))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("file is not a database")) << box.text.toStdString();
    EXPECT_EQ(box.informative, startupText(StartupText::dataFolder, english) + data);
    // Exactly one matching line, so the failed opening is logged once and not repeated by a later
    // step.
    EXPECT_TRUE(test::startupLogMessages(data).filter("openZenPlotDatabase FAIL ").size() == 1);
    EXPECT_TRUE(wm->visible);
}

TEST_F(StartupEntryTest, DiagnosticModesRunAfterTheMigrationAndInsteadOfTheInterface) {
    // A database of the old name: the modes still find it migrated.
    const QString legacy = root + "/home/.config/com.wenpad/wenpad";
    QDir().mkpath(legacy);
    QFile old(legacy + "/wenpad.db");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // No --data-dir is given, so the data folder becomes userdata beside the executable, and the
    // old file has to arrive there under its new name.
    const QString data = root + "/bin/userdata";

    testing::internal::CaptureStdout();
    std::optional<int> both = startWithFakes({"--toast-probe", "--selftest"});
    const std::string out = testing::internal::GetCapturedStdout();
    // The self test wins. The migrated file is no database, so its check fails.
    EXPECT_EQ(both, 1);
    EXPECT_NE(out.find("FAIL real_db_open "), std::string::npos) << out;
    // The three bytes written above serve as a marker: finding them here shows the old file was
    // carried over rather than a new database created.
    EXPECT_EQ(read(data + "/zenplot.db"), "old");
    EXPECT_TRUE(QFileInfo::exists(data + "/zenplot_selftest.log"));
    EXPECT_FALSE(QFileInfo::exists(data + "/zenplot_toast_probe.log"));

    std::optional<int> probe = start({"--toast-probe"});
    ASSERT_TRUE(probe.has_value());
    // Which of the three codes comes back is left open. The log file checked next is the evidence
    // that the probe ran.
    EXPECT_TRUE(*probe == 0 || *probe == 1 || *probe == 2);
    EXPECT_TRUE(QFileInfo::exists(data + "/zenplot_toast_probe.log"));

    // Checked after both runs: neither mode may write the start-up log or put a widget into the
    // window.
    EXPECT_FALSE(QFileInfo::exists(data + "/zenplot_startup.log"));
    EXPECT_FALSE(window.centralWidget());
}
