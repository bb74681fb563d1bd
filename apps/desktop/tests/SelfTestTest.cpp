/*
 * Runs the self-test against a fake window and tray in a temporary folder, then checks its exit
 * code, printed output and the report left on disk. The fixture's run() makes one pass, and the
 * helpers reread the report from whatever folder is set at that moment. They rely on a fixed
 * shape: three header lines, ten check lines and a closing line. The cases cover a clean pass, a
 * repeated run, single failures and a report read in mid-run.
 */
#include "apps/desktop/src/app/SelfTest.h"
#include "apps/desktop/tests/FakeShellPlatform.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

class SelfTestTest : public ::testing::Test {
public:
    SelfTestTest() : folder(QString::fromStdString(dir.path().string())), database(folder + "/zenplot.db") {}

    int run() {
        // GoogleTest allows one stdout capture at a time, so the capture is closed below before a
        // test can call run() again.
        testing::internal::CaptureStdout();
        const int code = runSelfTest(database, folder, wm, tray, {.closeEventWait = std::chrono::milliseconds(20)});
        out = QString::fromStdString(testing::internal::GetCapturedStdout());
        return code;
    }
    QString report() const {
        QFile f(folder + "/zenplot_selftest.log");
        // A report that can't be opened reads as a null string, so it shows up as a failed
        // comparison.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList results() const {
        QStringList lines = report().split('\n', Qt::SkipEmptyParts);
        // With 14 lines this is mid(3, 10): the three header lines and the closing line are
        // dropped.
        return lines.mid(3, lines.size() - 4);
    }
    QString resultOf(const QString& name) const {
        for (const QString& line : results())
            if (line.split(' ', Qt::SkipEmptyParts).value(1) == name) return line;
        return {};
    }

    // The declaration order matters: folder is built from dir's path and database from folder, and
    // members are initialized in this order.
    TempDir dir;
    QString folder, database;
    FakeWindowManager wm;
    FakeTray tray;
    QString out;
};

} // namespace

TEST_F(SelfTestTest, EveryCheckPassesWithAWorkingWindowAndTray) {
    EXPECT_EQ(run(), 0);
    const QStringList lines = report().split('\n', Qt::SkipEmptyParts);
    // Stops the test here on a short report, because the checks below index into the lines. Three
    // headers, ten checks and one result make 14.
    ASSERT_EQ(lines.size(), 14) << report().toStdString();
    EXPECT_TRUE(QRegularExpression("^ZenPlot selftest \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "db=" + database);
    EXPECT_EQ(lines[2], "scratch=" + folder + "/zenplot_selftest.db");
    EXPECT_EQ(results(), QStringList({
                             "OK   real_db_open rows=0",
                             "OK   scratch_migration day_log ok",
                             "OK   plan_item_write_read rows=1",
                             "OK   habit_checkin_write_read status=done",
                             "OK   soft_delete_isolation plan_rows=0 checkin_kept=true",
                             "OK   settings_roundtrip mode=PriorityDisplayMode.abc restored=PriorityDisplayMode.quadrant",
                             "OK   window_title_utf8 title=\"ZenPlot\"",
                             "OK   tray_setup icon+tooltip+menu ok",
                             "OK   window_visibility before=false hidden=false shown=true",
                             "OK   prevent_close preventClose=true onWindowClose=true",
                         }));
    EXPECT_EQ(lines.last(), "RESULT PASS (10/10)");
    // The printed text equals the finished report exactly, so no progress line may reach stdout.
    EXPECT_EQ(out, report());

    EXPECT_EQ(tray.labels(), QStringList({"显示窗口", "隐藏到托盘", "退出"}));
    EXPECT_TRUE(tray.destroyed);
    EXPECT_FALSE(wm.preventClose);
    EXPECT_TRUE(wm.listeners.empty());
    for (const char* f : {"/zenplot_selftest.db", "/zenplot_selftest.db-wal", "/zenplot_selftest.db-shm"})
        EXPECT_FALSE(QFileInfo::exists(folder + f)) << f;
}

TEST_F(SelfTestTest, ASecondRunStartsFromAFreshScratchDatabase) {
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(run(), 0);
    // A row left over from the first run would raise this count above 1.
    EXPECT_EQ(resultOf("plan_item_write_read"), "OK   plan_item_write_read rows=1");
}

TEST_F(SelfTestTest, FailuresAreReportedAndTheOtherChecksStillRun) {
    struct Case {
        const char* what;
        std::function<void(SelfTestTest&)> arrange;
        QString failedLinePrefix;
        int passed;
    };
    // Each case breaks one thing, so nine of ten checks pass. A directory created at the database
    // path is what makes the database unopenable.
    const Case cases[] = {
        {"unopenable database", [](SelfTestTest& t) { QDir().mkpath(t.database); }, "FAIL real_db_open ", 9},
        {"no tray", [](SelfTestTest& t) { t.tray.available = false; }, "FAIL tray_setup no system tray available", 9},
        {"close never reported", [](SelfTestTest& t) { t.wm.reportsClose = false; },
         "FAIL prevent_close preventClose=true onWindowClose=false", 9},
        {"window refuses", [](SelfTestTest& t) { t.wm.failing = {"hide"}; }, "FAIL window_visibility hide refused", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir other;
        // The folder and both fakes are replaced before arrange() runs, so one case's fault can't
        // leak into the next.
        folder = QString::fromStdString(other.path().string());
        database = folder + "/zenplot.db";
        wm = FakeWindowManager();
        tray = FakeTray();
        c.arrange(*this);

        EXPECT_EQ(run(), 1);
        const QStringList r = results();
        ASSERT_EQ(r.size(), 10) << report().toStdString();
        EXPECT_EQ(r.filter(QRegularExpression("^FAIL ")).size(), 1) << report().toStdString();
        EXPECT_EQ(r.filter(c.failedLinePrefix).size(), 1) << report().toStdString();
        EXPECT_TRUE(report().endsWith(QString("RESULT FAIL (%1/10)\n").arg(c.passed)));
        // Only a tray that was set up is removed again.
        EXPECT_EQ(tray.destroyed, tray.available);
    }
}

TEST_F(SelfTestTest, ReportOnDiskSaysHowFarTheRunGot) {
    QString seen;
    // Reads the report from inside the tray check, the eighth in order, when the seven before it
    // are already on disk.
    tray.duringSetIcon = [&] { seen = report(); };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(seen.endsWith("IN PROGRESS (7 checks done so far)\n")) << seen.toStdString();
    EXPECT_TRUE(report().endsWith("RESULT PASS (10/10)\n"));
}
