#include "apps/desktop/src/platform/XdgSystemIntegration.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>

namespace zp {
namespace {

// Reads a desktop entry the way a launcher does: the string escapes first, then the quoting
// of the first Exec argument and the "%%" field code.
std::map<QString, QString> readEntry(const QString& path) {
    // A file that can't be opened gives an empty map, and a later at() then throws and fails the
    // test.
    std::map<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return values;
    QTextStream in(&file);
    bool main = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u'[')) {
            // Any other group header switches collecting off, so a key of the same name elsewhere
            // can't replace the main one.
            main = line == QLatin1String("[Desktop Entry]");
        } else if (main && line.contains(u'=')) {
            // Splits at the first '=' only: "Exec=/a=b" gives the key "Exec" and the value "/a=b".
            values[line.section(u'=', 0, 0)] = line.section(u'=', 1);
        }
    }
    return values;
}

QString unescapeString(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to pair with and is kept as it is.
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar e = v[++i];
        // Any other escaped character stands for itself, so a doubled backslash becomes a single
        // one.
        out += e == u's' ? QChar(u' ') : e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e;
    }
    return out;
}

QString firstExecArgument(const QString& exec) {
    // A backslash in a path is escaped at both levels: four in the file become two here, and the
    // loop below turns those into one.
    const QString v = unescapeString(exec);
    // The bracketed results can't equal an absolute path, so the comparison fails and its message
    // says why.
    if (!v.startsWith(u'"')) return QStringLiteral("<unquoted>");
    QString arg;
    for (qsizetype i = 1; i < v.size(); ++i) {
        // Skipping the escaped character keeps \" from ending the argument. The first bare quote
        // ends it, and whatever follows is ignored.
        if (v[i] == u'\\' && i + 1 < v.size()) arg += v[++i];
        else if (v[i] == u'"') return arg.replace(QLatin1String("%%"), QLatin1String("%"));
        else arg += v[i];
    }
    return QStringLiteral("<unterminated>");
}

class SystemIntegrationTest : public ::testing::Test {
protected:
    SystemIntegrationTest() {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing. The destructor needs that difference to restore either state.
        for (const char* name : kVars) saved_[name] = qgetenv(name);
        home = QString::fromStdString((tmp.path() / "home").string());
        QDir().mkpath(home);
        qputenv("HOME", home.toUtf8());
        // Values from the user's own session would send the files outside the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DESKTOP_DIR");
    }
    ~SystemIntegrationTest() override {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
    }

    XdgSystemIntegration integration(const QString& exe = QStringLiteral("/opt/zenplot/zenplot")) {
        // The opener captures the fixture, so the integration must not outlive the test.
        return XdgSystemIntegration(exe, DesktopOpener([this](const QUrl& url) {
                                        opened.push_back(url);
                                        return true;
                                    }));
    }

    static constexpr const char* kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR"};
    std::map<const char*, QByteArray> saved_;
    test::TempDir tmp;
    QString home;
    std::vector<QUrl> opened;
};

TEST_F(SystemIntegrationTest, LaunchOnBootOnOffAndReadBack) {
    auto si = integration(QStringLiteral("/opt/Zen Plot/zenplot"));
    const QString file = home + QStringLiteral("/.config/autostart/zenplot.desktop");

    EXPECT_EQ(si.readLaunchOnBoot().result(), std::nullopt);

    EXPECT_TRUE(si.setLaunchOnBoot(true).result());
    EXPECT_TRUE(si.setLaunchOnBoot(true).result()); // overwrites
    EXPECT_TRUE(QFileInfo::exists(file));
    // The command comes back with its quotes, which the space in the path makes necessary.
    EXPECT_EQ(si.readLaunchOnBoot().result(), QStringLiteral("\"/opt/Zen Plot/zenplot\""));
    const auto entry = readEntry(file);
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(firstExecArgument(entry.at("Exec")), "/opt/Zen Plot/zenplot");

    EXPECT_TRUE(si.setLaunchOnBoot(false).result());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(si.readLaunchOnBoot().result(), std::nullopt);
    // Switching off with no entry on disk still counts as success.
    EXPECT_TRUE(si.setLaunchOnBoot(false).result()); // already off
}

TEST_F(SystemIntegrationTest, LaunchOnBootFollowsXdgConfigHome) {
    const QString config = QString::fromStdString((tmp.path() / "cfg").string());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    auto si = integration();
    ASSERT_TRUE(si.setLaunchOnBoot(true).result());
    EXPECT_TRUE(QFileInfo::exists(config + QStringLiteral("/autostart/zenplot.desktop")));
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.config/autostart/zenplot.desktop")));

    // autostartFile() is static and sees the new value at once, so the variable is read at each
    // call.
    qputenv("XDG_CONFIG_HOME", "relative/cfg"); // not absolute: ignored
    EXPECT_EQ(XdgSystemIntegration::autostartFile(), home + QStringLiteral("/.config/autostart/zenplot.desktop"));
}

TEST_F(SystemIntegrationTest, EntryHiddenByTheDesktopCountsAsOff) {
    auto si = integration();
    ASSERT_TRUE(si.setLaunchOnBoot(true).result());
    QFile file(XdgSystemIntegration::autostartFile());
    ASSERT_TRUE(file.open(QIODevice::Append | QIODevice::Text));
    // Autostart entries with Hidden=true count as deleted, so the file stays on disk but reads as
    // off.
    file.write("Hidden=true\n");
    file.close();
    EXPECT_EQ(si.readLaunchOnBoot().result(), std::nullopt);
}

TEST_F(SystemIntegrationTest, ShortcutKeepsAwkwardPathsExact) {
    // The third path holds the four characters that need a backslash inside quotes, plus a percent
    // sign and a space; the last one is not ASCII.
    const QString paths[] = {
        QStringLiteral("/opt/zenplot/zenplot"),
        QStringLiteral("/opt/it's here/zenplot"),
        QStringLiteral("/opt/a\"b$c`d\\e%f/zen plot"),
        QStringLiteral("/opt/禅/zenplot"),
    };
    const QString desktop = home + QStringLiteral("/Desktop");
    for (const QString& exe : paths) {
        auto si = integration(exe);
        // Each pass writes the same file name, so the later ones also check that an old shortcut
        // is replaced.
        ASSERT_TRUE(si.createDesktopShortcut().result()) << exe.toStdString();
        const QString file = desktop + QStringLiteral("/zenplot.desktop");
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ExeOwner);
        const auto entry = readEntry(file);
        EXPECT_EQ(firstExecArgument(entry.at("Exec")), exe);
        // Path is a plain string without quoting or field codes, so only the string escapes are
        // undone.
        EXPECT_EQ(unescapeString(entry.at("Path")), QFileInfo(exe).absolutePath());
    }
}

TEST_F(SystemIntegrationTest, ShortcutGoesToTheUsersDesktopFolder) {
    auto si = integration();
    // user-dirs.dirs names a localised folder under $HOME.
    QDir().mkpath(home + QStringLiteral("/.config"));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Text));
    // The download line comes first, so taking the first folder in the file would fail. $HOME has
    // to be expanded.
    dirs.write("# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    dirs.close();
    ASSERT_TRUE(si.createDesktopShortcut().result());
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/桌面/zenplot.desktop")));

    // The environment wins over the file.
    const QString env = QString::fromStdString((tmp.path() / "envdesk").string());
    qputenv("XDG_DESKTOP_DIR", env.toUtf8());
    ASSERT_TRUE(si.createDesktopShortcut().result());
    EXPECT_TRUE(QFileInfo::exists(env + QStringLiteral("/zenplot.desktop")));
}

TEST_F(SystemIntegrationTest, OpensOnlyHttpsAddresses) {
    auto si = integration();
    EXPECT_TRUE(si.openUrl(QStringLiteral("https://example.org/releases")).result());
    // Besides other schemes, the list has an https address without a host, a bare path and an
    // empty string.
    const char* refused[] = {
        "http://example.org/", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/x",
        "https://", "/usr/bin/xterm", "", "zenplot://pair?x=1",
    };
    for (const char* url : refused) EXPECT_FALSE(si.openUrl(QString::fromUtf8(url)).result()) << url;
    // Only the accepted address may reach the opener, and the index below needs that one element.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/releases")));
}

} // namespace
} // namespace zp
