#include "tests/support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int code = -1;
    QString err;
};

// The built program as a child process, without a display.
ProgramRun runProgram(const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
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

} // namespace

TEST(RunnerProcessTest, ToastProbeWritesItsReportAndEndsWithItsCode) {
    zp::test::TempDir dir;
    const QString data = QString::fromStdString(dir.path().string()) + "/data";
    ProgramRun run = runProgram({"--toast-probe", "--data-dir", data});
    QFile report(data + "/zenplot_toast_probe.log");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << run.err.toStdString();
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
    default:
        ADD_FAILURE() << "exit code " << run.code << ": " << run.err.toStdString();
    }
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
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines[0].startsWith("ZenPlot selftest "));
    EXPECT_EQ(lines[1], "db=" + data + "/zenplot.db");
    const QStringList failed = lines.filter(QRegularExpression("^FAIL "));
    EXPECT_EQ(failed, QStringList({"FAIL tray_setup no system tray available"}));
    EXPECT_EQ(lines.filter(QRegularExpression("^OK   (window_visibility|prevent_close) ")).size(), 2);
    EXPECT_EQ(lines.last(), "RESULT FAIL (9/10)");
    EXPECT_FALSE(QFile::exists(data + "/zenplot_selftest.db"));
    EXPECT_FALSE(QFile::exists(data + "/zenplot_startup.log"));
}
