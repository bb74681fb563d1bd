#include "apps/desktop/src/app/ZenPlotAppMain.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zp;

namespace {

class StartupEntryTest : public ::testing::Test {
protected:
    StartupEntryTest() : root(QString::fromStdString(dir.path().string())) {
        QDir().mkpath(root + "/bin");
        env.executableDir = root + "/bin";
        env.variables.insert("HOME", root + "/home");
    }

    std::optional<int> start(const QStringList& args) { return zenplotAppMain(messenger, window, args, env); }

    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    test::TempDir dir;
    QString root;
    AppEnvironment env;
    embedding::BinaryMessenger messenger;
    QMainWindow window;
};

} // namespace

TEST_F(StartupEntryTest, NormalStartLogsTheLayoutAndShowsTheWindow) {
    const QString data = root + "/data";
    EXPECT_EQ(start({"--data-dir", data}), std::nullopt);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.centralWidget(), nullptr);
    const QString log = read(data + "/zenplot_startup.log");
    const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? (.*)\n$");
    QRegularExpressionMatch m = line.match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    EXPECT_EQ(m.captured(2), "data.layout=explicit dir=" + data + " notes=selected explicit: " + data);
}

TEST_F(StartupEntryTest, NoUsableDataFolderEndsWithTheReasonOnStandardError) {
    QFile blocker(root + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.executableDir = root + "/file";
    env.variables.insert("HOME", "");

    testing::internal::CaptureStderr();
    std::optional<int> code = start({"--data-dir=" + root + "/file/data"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("no writable data directory; candidates: create failed, skipped: " + (root + "/file/data").toStdString()),
              std::string::npos)
        << err;
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StartupEntryTest, DiagnosticModesRunAfterTheMigrationAndInsteadOfTheInterface) {
    // A database of the old name: the modes still find it migrated.
    const QString legacy = root + "/home/.config/com.wenpad/wenpad";
    QDir().mkpath(legacy);
    QFile old(legacy + "/wenpad.db");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString data = root + "/bin/userdata";

    testing::internal::CaptureStderr();
    std::optional<int> both = start({"--toast-probe", "--selftest"});
    const std::string err = testing::internal::GetCapturedStderr();
    // The self test wins, and it is honest about not existing yet.
    EXPECT_EQ(both, 1);
    EXPECT_TRUE(err.find("the self test is not available yet") != std::string::npos ||
                err.find("自检功能尚未提供") != std::string::npos)
        << err;
    EXPECT_FALSE(QFileInfo::exists(data + "/zenplot_toast_probe.log"));
    EXPECT_EQ(read(data + "/zenplot.db"), "old");

    std::optional<int> probe = start({"--toast-probe"});
    ASSERT_TRUE(probe.has_value());
    EXPECT_TRUE(*probe == 0 || *probe == 1 || *probe == 2);
    EXPECT_TRUE(QFileInfo::exists(data + "/zenplot_toast_probe.log"));

    EXPECT_FALSE(QFileInfo::exists(data + "/zenplot_startup.log"));
    EXPECT_FALSE(window.isVisible());
}
