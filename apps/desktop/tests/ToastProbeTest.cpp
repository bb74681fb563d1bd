/*
 * Runs the toast probe without a real notification service and checks its three results: the exit
 * code, the report file and the notification handed to the library. A fake library records what it
 * is given and can refuse, throw while loading or throw while showing. Clock and time zone are
 * fixed for each test, so the whole report can be compared as text. The data folder receives the
 * report, and the program folder is where the icon is looked for.
 */
#include "apps/desktop/src/platform/ToastProbe.h"
#include "core_domain/Clock.h"
#include "tests/support/LocalZone.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zp;

namespace {

class FakeToastLibrary : public ToastLibrary {
public:
    enum class Init { yes, no, fails };
    Init init = Init::yes;
    bool showFails = false;
    std::optional<ToastIdentity> identity;
    std::optional<ToastNotification> shown;

    bool initialize(const ToastIdentity& id) override {
        // Recorded before the outcome is decided, so the identity is there even when initialising
        // fails.
        identity = id;
        if (init == Init::fails) throw ToastProbeError("cannot load the library");
        return init == Init::yes;
    }
    void show(const ToastNotification& n) override {
        // Throwing before the assignment leaves shown empty, which tells a failed call from a
        // successful one.
        if (showFails) throw ToastProbeError("no notification service");
        shown = n;
    }
};

class ToastProbeTest : public ::testing::Test {
protected:
    // data and exe are declared after the two folders and so are initialised once those exist.
    // Swapping the declarations would read unconstructed objects.
    ToastProbeTest()
        : data(QString::fromStdString(dataDir.path().string())), exe(QString::fromStdString(exeDir.path().string())) {
        // Microseconds since 1970: 00:09:10.250 UTC, which the Shanghai zone turns into the
        // 08:09:10.250 of the expected header. The LL keeps the product from overflowing an int.
        setClockSource([] { return 1794010150LL * 1000000 + 250000; });
    }
    // The clock source is global, so the fixed time must not leak into other tests.
    ~ToastProbeTest() override { setClockSource({}); }

    QStringList report() const {
        QFile f(data + "/zenplot_toast_probe.log");
        if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
        // A final newline yields one empty last element, which the expected list matches with its
        // closing "".
        return QString::fromUtf8(f.readAll()).split('\n');
    }

    test::ShanghaiTime zone;  // the report's time is local
    test::TempDir dataDir, exeDir;
    QString data, exe;
};

// The empty second entry is a slot that each case fills with its own result line.
const QStringList kHeader{"zenplot toast probe 2026-11-07T08:09:10.250", "", "marker = P1-TOAST-PROBE-20261107",
                          "aumid  = com.zenplot.app"};

} // namespace

TEST_F(ToastProbeTest, OutcomesGiveTheirExitCodeAndReport) {
    struct Case {
        const char* name;
        FakeToastLibrary::Init init;
        bool showFails;
        int code;
        QString result;
        QStringList lines;
    };
    const Case cases[] = {
        {"shown", FakeToastLibrary::Init::yes, false, 0, "OK", {"iconPath = (none)", "initialize = true", "show = called"}},
        {"refused", FakeToastLibrary::Init::no, false, 2, "FAIL initialize returned false",
         {"iconPath = (none)", "initialize = false"}},
        {"library missing", FakeToastLibrary::Init::fails, false, 1, "FAIL cannot load the library",
         {"iconPath = (none)", "error = cannot load the library"}},
        {"show failed", FakeToastLibrary::Init::yes, true, 1, "FAIL no notification service",
         {"iconPath = (none)", "initialize = true", "error = no notification service"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeToastLibrary library;
        library.init = c.init;
        library.showFails = c.showFails;
        EXPECT_EQ(runToastProbe(data, library, exe), c.code);
        QStringList expected = kHeader;
        expected[1] = "result = " + c.result;
        expected << c.lines << "";
        EXPECT_EQ(report().join("\n").toStdString(), expected.join("\n").toStdString());  // each run replaces the previous report
        // Only exit code 0 goes with a notification that was really shown.
        EXPECT_EQ(library.shown.has_value(), c.code == 0);
    }
}

TEST_F(ToastProbeTest, IdentityNotificationAndIconBesideTheProgram) {
    // Both icons exist, though empty, so the test also fixes which one is preferred: app_icon.ico.
    for (const char* name : {"zenplot.ico", "app_icon.ico"}) {
        QFile f(exe + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FakeToastLibrary library;
    EXPECT_EQ(runToastProbe(data, library, exe), 0);
    // Both optionals are dereferenced below, so an empty one has to stop the test here.
    ASSERT_TRUE(library.identity && library.shown);
    EXPECT_EQ(library.identity->appName, "ZenPlot");
    EXPECT_EQ(library.identity->aumid, "com.zenplot.app");
    EXPECT_EQ(library.identity->activatorId, "9F1E2D3C-4B5A-6C7D-8E9F-0A1B2C3D4E5F");
    EXPECT_EQ(library.identity->iconPath, exe + "/app_icon.ico");
    EXPECT_EQ(report().value(4), "iconPath = " + exe + "/app_icon.ico");
    EXPECT_EQ(library.shown->id, 20261107);
    EXPECT_EQ(library.shown->title, "ZenPlot toast probe");
    EXPECT_EQ(library.shown->body, QString::fromUtf8("P1-TOAST-PROBE-20261107 通知中心可见性探针"));
    EXPECT_EQ(library.shown->attribution, "P1 section 16.5");
    EXPECT_EQ(library.shown->payload, "P1-TOAST-PROBE-20261107");
}

TEST_F(ToastProbeTest, AMissingLibraryAndAnUnwritableReportStillGiveTheExitCode) {
    // The factory still returns an object for a library that doesn't exist. The failure shows only
    // in the run, as exit code 1.
    std::unique_ptr<ToastLibrary> missing = makePlatformToastLibrary("libzenplot-no-such-notify.so.9");
    EXPECT_EQ(runToastProbe(data, *missing, exe), 1);
    EXPECT_TRUE(report().value(1).startsWith("result = FAIL notification library not available: "));

    FakeToastLibrary library;
    // The report has nowhere to go, yet the code stays 0 because it reflects the toast alone.
    EXPECT_EQ(runToastProbe(data + "/no/such/folder", library, exe), 0);
}
