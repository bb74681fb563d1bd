/*
 * Runs the built programs as child processes and judges them by exit code, log files and windows
 * on the screen. The probe and self-test runs need no display. The phone program gets a network
 * namespace of its own and is ended once its log shows it ready. The tray test works in two
 * stages: the outer test starts a virtual X server and runs this same test program again inside
 * it, and that child starts a window manager and the real program and clicks through the tray menu
 * with xdotool. Tests whose tools are missing are skipped.
 */
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A code of -1 means that the program did not start or did not finish in time, -2 that it crashed;
// other values are its own exit code.
struct ProgramRun {
    int code = -1;
    QString err;
};

// The built program as a child process, without a display.
ProgramRun runProgram(const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Inserted last, so a caller's values win over the offscreen platform set above.
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(ZENPLOT_EXECUTABLE, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardError())};
}

// A file that is missing gives an empty text, so callers can poll a log before the program has
// created it.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Failures are not reported: a search without a match, or a tool that did not start, gives empty
// output, and callers simply try again.
QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A visible window of the program whose size is within the limits; empty when there is none.
QString programWindow(int minW, int maxW, int minH, int maxH) {
    for (const QString& id : xdotool({"search", "--onlyvisible", "--classname", "^zenplot$"}).split('\n', Qt::SkipEmptyParts)) {
        const QString shell = xdotool({"getwindowgeometry", "--shell", id});
        // If the window vanished since the search, nothing matches and the size becomes 0, which
        // is below the minimum that callers pass.
        const int w = QRegularExpression("WIDTH=(\\d+)").match(shell).captured(1).toInt();
        const int h = QRegularExpression("HEIGHT=(\\d+)").match(shell).captured(1).toInt();
        if (w >= minW && w <= maxW && h >= minH && h <= maxH) return id;
    }
    return {};
}

// Tells the second run of this test program that it is the child on the virtual display.
const char* const kTrayChildVariable = "ZENPLOT_TRAY_CHILD";

// The phone program answers device discovery on every interface from its start: it runs in a
// network of its own, where nothing on the machine's networks can reach it or be answered.
bool ownNetworkAvailable() {
    // Asked once per process by running a command that does nothing under unshare; it fails where
    // the system does not let users create such namespaces.
    static const bool available = [] {
        QProcess p;
        p.start(QStringLiteral("unshare"), {"-rn", "true"});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return available;
}

// Starts the phone program offscreen on the folder and ends it once its ready line is in the
// start-up log or the deadline has passed; the log as it was then.
QString phoneStartupLog(const QString& data) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // unshare runs the program in its own place, so ending the process ends the program.
    p.start(QStringLiteral("unshare"), {"-rn", ZENPLOT_PHONE_EXECUTABLE, "--data-dir", data});
    const QString log = data + "/zenplot_startup.log";
    // Also stops waiting when the program has ended by itself. ADD_FAILURE is used because the
    // ASSERT macros need a function that returns void.
    if (!QTest::qWaitFor(
            [&] { return readAll(log).contains("b58.mobile.ready=") || p.state() == QProcess::NotRunning; }, 30000))
        ADD_FAILURE() << "the phone program neither got ready nor ended within 30 s";
    const QString text = readAll(log);
    p.kill();
    p.waitForFinished(5000);
    return text;
}

} // namespace

// The tray menu's quit is chosen with the pointer in the real program, under a window manager
// with a notification area.
TEST(RunnerProcessTest, QuitFromTheTrayMenuEndsTheProgramWithZero) {
    if (!zp::test::XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    for (const char* tool : {"fluxbox", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed (package " << tool << ")";
    zp::test::TempDir home;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert(kTrayChildVariable, "1");
    // The window manager and the program inherit this, so their settings and files land in the
    // temporary folder and not in the user's home.
    env.insert("HOME", QString::fromStdString(home.path().string()));
    // Larger than the window, so the window manager's toolbar covers none of it.
    zp::test::XvfbServer x("1600x1000x24");
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    env.insert("DISPLAY", x.display());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same executable again, narrowed to the child test, which skips itself in an ordinary run
    // because the variable is not set.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RunnerTrayChild.*"});
    // Must be longer than the child's own waits, which add up to 15 + 15 + 3 x (10 + 5 + 5) + 10 +
    // 5 = 105 seconds, not counting the xdotool calls.
    ASSERT_TRUE(child.waitForFinished(120000)) << child.readAll().toStdString();
    const QString log = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    // A skipped test also ends with code 0, so the exit code alone would not show that the child
    // really did its work.
    EXPECT_FALSE(log.contains("[  SKIPPED ]")) << log.toStdString();
}

// Runs only inside the Xvfb child started above.
TEST(RunnerTrayChild, QuitFromTheTrayMenu) {
    if (qEnvironmentVariable(kTrayChildVariable).isEmpty()) GTEST_SKIP() << "started by RunnerProcessTest only";
    zp::test::TempDir dir;
    const QString root = QString::fromStdString(dir.path().string());
    const QString rc = root + "/fluxbox-init";
    {
        // The block closes the file, so its text is on disk before the window manager reads it.
        QFile r(rc);
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        r.write("session.screen0.toolbar.tools: systemtray, clock\n");
    }
    QProcess wm;
    wm.setStandardOutputFile(QProcess::nullDevice());
    wm.setStandardErrorFile(QProcess::nullDevice());
    wm.start(QStringLiteral("fluxbox"), {"-rc", rc});
    // The notification area belongs to the window manager, so the program is started only after it
    // is there.
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000));

    const QString data = root + "/data";
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(ZENPLOT_EXECUTABLE, {"--data-dir", data});
    const QString startupLog = data + "/zenplot_startup.log";
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(startupLog).contains("preventClose on"); }, 15000))
        << readAll(startupLog).toStdString();

    // A click that comes before the menu is ready for it is lost; a user would try again.
    for (int attempt = 0; attempt < 3 && program.state() != QProcess::NotRunning; ++attempt) {
        // Closes a menu that an earlier attempt may have left open, so this attempt starts afresh.
        xdotool({"key", "Escape"});
        QString icon;
        // The icon is told from the program's other windows by its size alone: at most 48 pixels
        // each way, while a menu is looked for from 60 pixels of width.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(icon = programWindow(1, 48, 1, 48)).isEmpty(); }, 10000));
        xdotool({"mousemove", "--window", icon, "5", "5", "click", "3"});
        // Three entries: show, hide, quit.
        QString menu;
        if (!QTest::qWaitFor([&] { return !(menu = programWindow(60, 400, 40, 200)).isEmpty(); }, 5000)) continue;
        const QString geometry = xdotool({"getwindowgeometry", "--shell", menu});
        const int height = QRegularExpression("HEIGHT=(\\d+)").match(geometry).captured(1).toInt();
        // Five sixths of the height is the middle of the last of three equal entries: in a menu 90
        // high, y = 75 lies in the entry from 60 to 90.
        xdotool({"mousemove", "--window", menu, "30", QString::number(height * 5 / 6)});
        xdotool({"click", "1"});
        program.waitForFinished(5000);
    }
    if (program.state() != QProcess::NotRunning) program.waitForFinished(10000);
    ASSERT_EQ(program.state(), QProcess::NotRunning);
    const std::string output = program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;
    // Exit code 0 could have another cause; this line ties the end to the menu entry.
    EXPECT_TRUE(readAll(startupLog).contains("tray menu quit"));
    wm.terminate();
    wm.waitForFinished(5000);
}

TEST(RunnerProcessTest, PhoneProgramLogsItsReadyLineAndABrokenDatabase) {
    if (!ownNetworkAvailable())
        GTEST_SKIP() << "needs a network namespace of its own (unshare -rn, package util-linux)";
    zp::test::TempDir dir;
    const QString root = QString::fromStdString(dir.path().string());
    const QString good = phoneStartupLog(root + "/good");
    // Without the multiline option ^ matches only at the start of the log, so this has to be its
    // first line. The path is escaped because it may hold characters that mean something in a
    // pattern.
    EXPECT_TRUE(good.contains(QRegularExpression("^\\S+ data\\.layout=explicit dir=" + QRegularExpression::escape(root + "/good"))))
        << good.toStdString();
    EXPECT_TRUE(good.contains(QRegularExpression(
        "\\n\\S+ b58\\.mobile\\.ready=OK screens=6 tabs=today,habits,learning,todo,sync,more db=ok\\n")))
        << good.toStdString();

    const QString broken = root + "/broken";
    QDir().mkpath(broken);
    QFile db(broken + "/zenplot.db");
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    // Nothing a database could be read from. The program must still get ready with the same
    // screens and tabs and differ only in db=err.
    db.write(QByteArray(4096, 'x'));
    db.close();
    const QString bad = phoneStartupLog(broken);
    EXPECT_TRUE(bad.contains(" b58.mobile.ready=OK screens=6 tabs=today,habits,learning,todo,sync,more db=err\n"))
        << bad.toStdString();
}

TEST(RunnerProcessTest, ToastProbeWritesItsReportAndEndsWithItsCode) {
    zp::test::TempDir dir;
    const QString data = QString::fromStdString(dir.path().string()) + "/data";
    ProgramRun run = runProgram({"--toast-probe", "--data-dir", data});
    QFile report(data + "/zenplot_toast_probe.log");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << run.err.toStdString();
    // Empty parts are kept here, because the checks below go by line position.
    const QStringList lines = QString::fromUtf8(report.readAll()).split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("zenplot toast probe "));
    EXPECT_EQ(lines[2], "marker = P1-TOAST-PROBE-20261107");
    EXPECT_EQ(lines[3], "aumid  = com.zenplot.app");
    // Whether libnotify exists here decides the outcome; each has its own report.
    switch (run.code) {
    case 0:
        EXPECT_EQ(lines[1], "result = OK");
        EXPECT_TRUE(lines.contains("show = called"));
        break;
    case 2:
        EXPECT_EQ(lines[1], "result = FAIL initialize returned false");
        break;
    case 1:
        EXPECT_TRUE(lines[1].startsWith("result = FAIL "));
        EXPECT_TRUE(lines.filter(QRegularExpression("^error = ")).size() == 1);
        break;
    // Also reached with -1 or -2 when the program hung or crashed.
    default:
        ADD_FAILURE() << "exit code " << run.code << ": " << run.err.toStdString();
    }
    // The probe run must end without leaving the start-up log of a normal run.
    EXPECT_FALSE(QFile::exists(data + "/zenplot_startup.log"));
}

TEST(RunnerProcessTest, SelfTestWithoutATrayReportsItAndFails) {
    zp::test::TempDir dir;
    const QString data = QString::fromStdString(dir.path().string());
    // The offscreen platform has no system tray; everything else answers.
    ProgramRun run = runProgram({"--selftest", "--data-dir", data});
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    QFile report(data + "/zenplot_selftest.log");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << run.err.toStdString();
    const QStringList lines = QString::fromUtf8(report.readAll()).split('\n', Qt::SkipEmptyParts);
    // Skipping empty parts drops the one after the final newline. Fourteen lines are expected, ten
    // of them checks: nine pass and the tray fails, which gives 9/10 and exit code 1.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines[0].startsWith("ZenPlot selftest "));
    EXPECT_EQ(lines[1], "db=" + data + "/zenplot.db");
    const QStringList failed = lines.filter(QRegularExpression("^FAIL "));
    EXPECT_EQ(failed, QStringList({"FAIL tray_setup no system tray available"}));
    EXPECT_EQ(lines.filter(QRegularExpression("^OK   (window_visibility|prevent_close) ")).size(), 2);
    EXPECT_EQ(lines.last(), "RESULT FAIL (9/10)");
    // The self-test may not leave a database of its own beside the real one.
    EXPECT_FALSE(QFile::exists(data + "/zenplot_selftest.db"));
    EXPECT_FALSE(QFile::exists(data + "/zenplot_startup.log"));
}
