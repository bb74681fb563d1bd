/*
 * Pins how start-up options are read from arguments and environment variables, and how start-up
 * log lines are stamped and appended. The option tests are tables of cases that pass in a
 * hand-built environment, so the machine's own variables play no part. The log tests fix the time
 * zone, and where lines are written also the clock, so timestamps can be compared as exact text.
 */
#include "apps/desktop/src/foundation/StartupLog.h"
#include "apps/desktop/src/app/StartupOptions.h"
#include "core_domain/Clock.h"
#include "tests/support/LocalZone.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace zp;

namespace {

// Starts from an empty environment, not the system one, so a case sees just the variables it
// lists. With a repeated name the last value wins.
QProcessEnvironment envOf(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [k, v] : vars) env.insert(k, QString::fromUtf8(v));
    return env;
}

} // namespace

// Arguments are searched first, then ZENPLOT, WENPAD and QUIMBAROW in that order. A blank value
// counts as absent at every stage and the search moves on; a value that is found is trimmed.
TEST(StartupOptionsTest, DataDirOverrideFollowsArgumentsThenTheThreeVariables) {
    struct Case {
        const char* name;
        QStringList args;
        QProcessEnvironment env;
        std::optional<QString> expected;
    };
    // In the third case "--data-dir=  " is blank, "x" is no option, and the later pair gives "/c".
    // In the sixth, the argument after "--data-dir" is taken as it stands, so the result is the
    // whole text "--data-dir=/d" and not "/d".
    const Case cases[] = {
        {"joined form", {"--data-dir=/a"}, {}, "/a"},
        {"separate form, trimmed", {"--data-dir", "  /b "}, {}, "/b"},
        {"blank joined value, later separate", {"--data-dir=  ", "x", "--data-dir", "/c"}, {}, "/c"},
        {"last place ignored, environment used", {"--data-dir"}, envOf({{"ZENPLOT_DATA_DIR", "/env"}}), "/env"},
        {"blank value then a plain argument", {"--data-dir", "  ", "/e"}, {}, std::nullopt},
        {"the value is not checked for being an option", {"--data-dir", "--data-dir=/d"}, {}, "--data-dir=/d"},
        {"case matters", {"--DATA-DIR=/x", "--data-dir-x=/y"}, {}, std::nullopt},
        {"arguments before environment", {"--data-dir=/arg"}, envOf({{"ZENPLOT_DATA_DIR", "/env"}}), "/arg"},
        {"blank first name falls through",
         {},
         envOf({{"ZENPLOT_DATA_DIR", "   "}, {"WENPAD_DATA_DIR", " /w "}}),
         "/w"},
        {"order of the names",
         {},
         envOf({{"QUIMBAROW_DATA_DIR", "/q"}, {"WENPAD_DATA_DIR", "/w"}, {"ZENPLOT_DATA_DIR", "/z"}}),
         "/z"},
        {"oldest name alone", {}, envOf({{"QUIMBAROW_DATA_DIR", "/q"}}), "/q"},
        {"nothing", {"--selftest"}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dataDirOverrideFromArgs(c.args, c.env), c.expected);
    }
}

// An option counts by its exact name, and anything after = is ignored, so "--selftest=no" still
// turns the mode on. A variable counts only as 1, true or yes, trimmed and in any case; another
// value passes the decision to the next name.
TEST(StartupOptionsTest, ModeSwitchesFromArgumentsOrVariables) {
    struct Case {
        const char* name;
        QStringList args;
        QProcessEnvironment env;
        bool selftest;
        bool probe;
    };
    const Case cases[] = {
        {"none", {"--data-dir", "/x"}, {}, false, false},
        {"selftest option", {"--selftest"}, {}, true, false},
        {"value after = is not read", {"--selftest=no", "--toast-probe=0"}, {}, true, true},
        {"exact names only", {"--selftests", "--Toast-probe", "-selftest"}, {}, false, false},
        {"probe option", {"--toast-probe"}, {}, false, true},
        {"no is skipped, the next name counts",
         {},
         envOf({{"ZENPLOT_SELFTEST", "no"}, {"QUIMBAROW_SELFTEST", "  YES "}}),
         true,
         false},
        {"true in any case", {}, envOf({{"WENPAD_SELFTEST", "True"}}), true, false},
        {"other values do not count", {}, envOf({{"ZENPLOT_SELFTEST", "2"}, {"WENPAD_SELFTEST", "on"}}), false, false},
        {"probe variable", {}, envOf({{"WENPAD_TOAST_PROBE", "1"}}), false, true},
        {"probe by the oldest name", {}, envOf({{"ZENPLOT_TOAST_PROBE", "0"}, {"QUIMBAROW_TOAST_PROBE", "yes"}}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions run on every row, so a switch that also turned on the other mode would be
        // caught.
        EXPECT_EQ(selftestRequested(c.args, c.env), c.selftest);
        EXPECT_EQ(toastProbeRequested(c.args, c.env), c.probe);
    }
}

// Unlike the data folder, the first variable that is set decides, even when it is empty or
// unreadable: "abc" in the first name gives 1.0 although the second holds 1.5. Zero, negative and
// non-finite numbers also give 1.0, so a caller gets a usable positive factor.
TEST(StartupOptionsTest, TextScaleTakesTheFirstVariableThatIsSet) {
    struct Case {
        const char* name;
        QProcessEnvironment env;
        double expected;
    };
    const Case cases[] = {
        {"unset", {}, 1.0},
        {"bad first value does not fall through", envOf({{"ZENPLOT_TEXT_SCALE", "abc"}, {"WENPAD_TEXT_SCALE", "1.5"}}), 1.0},
        {"empty first value does not fall through", envOf({{"ZENPLOT_TEXT_SCALE", ""}, {"WENPAD_TEXT_SCALE", "2"}}), 1.0},
        {"trimmed", envOf({{"ZENPLOT_TEXT_SCALE", " 1.25 "}}), 1.25},
        {"second name when the first is unset", envOf({{"WENPAD_TEXT_SCALE", "2"}}), 2.0},
        {"exponent", envOf({{"QUIMBAROW_TEXT_SCALE", "8e-1"}}), 0.8},
        {"zero", envOf({{"ZENPLOT_TEXT_SCALE", "0"}}), 1.0},
        {"negative", envOf({{"ZENPLOT_TEXT_SCALE", "-2"}}), 1.0},
        {"infinity", envOf({{"ZENPLOT_TEXT_SCALE", "Infinity"}}), 1.0},
        {"inf", envOf({{"ZENPLOT_TEXT_SCALE", "inf"}}), 1.0},
        {"not a number", envOf({{"ZENPLOT_TEXT_SCALE", "NaN"}}), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(resolveTextScaleFromEnvironment(c.env), c.expected);
    }
}

TEST(StartupLogTest, LocalTimeWithMillisecondsAndMicrosecondsOnlyWhenPresent) {
    // Must live across the calls below; otherwise the expected hours would depend on the machine's
    // zone.
    test::ShanghaiTime zone;
    // 2026-11-07T00:09:10Z.
    const std::int64_t base = 1794010150LL * 1000000;
    EXPECT_EQ(startupLogTimestamp(base), "2026-11-07T08:09:10.000");
    // 123000 microseconds are whole milliseconds, so three digits are enough. 123456 leaves a
    // remainder of 456 and needs six, and 7 is padded to .000007.
    EXPECT_EQ(startupLogTimestamp(base + 123000), "2026-11-07T08:09:10.123");
    EXPECT_EQ(startupLogTimestamp(base + 123456), "2026-11-07T08:09:10.123456");
    EXPECT_EQ(startupLogTimestamp(base + 7), "2026-11-07T08:09:10.000007");
}

TEST(StartupLogTest, LinesAppendInCallOrderAndFailuresAreDropped) {
    test::ShanghaiTime zone;
    test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    std::int64_t now = 1794010150LL * 1000000 + 5000;
    // The clock reads now by reference, so raising it by 1000 microseconds moves the next stamp
    // from .005 to .006.
    setClockSource([&] { return now; });

    logStartup(folder, "first");
    now += 1000;
    logStartup(folder, "第二行");
    logStartup(std::nullopt, "dropped: no folder");
    // Logging must not disturb start-up: with no folder, or one that does not exist, the line is
    // lost without an exception. The comparison below also shows that it does not end up in
    // another log.
    logStartup(folder + "/missing/sub", "dropped: no such folder");
    // Removes the clock before now goes out of scope, since the lambda would otherwise refer to a
    // dead variable in later tests.
    setClockSource({});

    QFile log(folder + "/zenplot_startup.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              QString::fromUtf8("2026-11-07T08:09:10.005 first\n2026-11-07T08:09:10.006 第二行\n"));
}
