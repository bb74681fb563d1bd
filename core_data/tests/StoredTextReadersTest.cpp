// Stored texts as another device, an older version or a hand edit may have left them: every
// reader gives its default or a clear error, never a throw from inside the read.
#include "core_data/preferences/AppPreferences.h"
#include "core_data/repositories/SettingsRepository.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include "core_domain/Errors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zp;

namespace {

class StoredTexts : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock{1'750'000'000'000LL};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("data") / "zenplot.db");
    OplogWriter writer{*db, std::string("dev-test")};
    SettingsRepository settings{*db, writer};

    // Written beside the repository, as a synced row or a hand edit would arrive.
    void store(const std::string& table, const std::string& key, const SqlValue& value) {
        db->execute("DELETE FROM " + table + " WHERE key = ?", {key});
        db->execute("INSERT INTO " + table +
                        " (id, key, value, created_at, updated_at, origin_device_id) VALUES (?, ?, ?, 1, 1, 'other')",
                    {key, key, value});
    }
};

} // namespace

TEST_F(StoredTexts, MalformedHoursTakeTheDefaultOrTheNearestBound) {
    struct Case {
        const char* stored;
        int start;
    };
    const Case cases[] = {
        {"", 6},          {"   ", 6},        {"+", 6},      {"-", 6},          {"+-3", 6},
        {"++7", 6},       {"7.0", 6},        {"7h", 6},     {"0x7", 6},        {"1e1", 6},
        {"07", 7},        {"\t8\n", 8},      {"+9", 9},     {"-0", 0},         {"-99999", 0},
        {"99999999999999999999", 6},  // beyond 64 bits: no number, not the largest one
        {"-99999999999999999999", 6},
        {"\xd9\xa7", 6},  // an Arabic-Indic seven
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store("settings", "daily_start_hour", std::string(c.stored));
        const AppPreferences p = loadAppPreferences(settings);
        EXPECT_EQ(p.dailyStartHour, c.start);
        EXPECT_GT(p.dailyEndHour, p.dailyStartHour);
    }
}

TEST_F(StoredTexts, ValuesThatAreNotTextReadAsTheirDefaults) {
    // Bytes in a text column (SQLite keeps them as they came) and texts with a NUL inside.
    const SqlValue values[] = {Bytes{0x00, 0xff, 0xfe}, Bytes{}, std::string("dark\0", 5),
                               std::string("\xff\xfe"), std::string(100000, 'x')};
    const char* keys[] = {"theme_mode", "locale", "launch_on_boot", "daily_start_hour", "daily_end_hour",
                          "density", "goals_tab", "accent", "priority_display_mode"};
    for (const auto& v : values) {
        SCOPED_TRACE(describe(v).substr(0, 20));
        for (const char* key : keys) store("settings", key, v);
        EXPECT_EQ(loadAppPreferences(settings), AppPreferences::defaults());
        EXPECT_EQ(settings.priorityDisplayMode(), PriorityDisplayMode::quadrant);
    }
}

TEST_F(StoredTexts, ALamportValueThatIsNoNumberCountsAsZero) {
    struct Case {
        SqlValue stored;
        std::int64_t next;
    };
    const Case cases[] = {
        {std::string(""), 1},   {std::string("abc"), 1},  {std::string("1.5"), 1},  {std::string("0x10"), 1},
        {std::string("+"), 1},  {std::string("41"), 42}, {std::string("+41"), 42},
        {std::string("+-4"), 1}, {std::string("-4"), -3},
        {std::string("99999999999999999999"), 1}, {Bytes{0x34, 0x32}, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.stored));
        store("sync_state", "lamport", c.stored);
        EXPECT_EQ(writer.nextLamport(), c.next);
        EXPECT_EQ(db->syncState().selectSingle({"key = ?", {std::string("lamport")}})->value,
                  std::to_string(c.next));
    }
}

TEST_F(StoredTexts, ALamportCounterAtItsLimitRefusesTheWriteAndStaysPut) {
    const std::string top = std::to_string(std::numeric_limits<std::int64_t>::max());
    store("sync_state", "lamport", top);
    EXPECT_THROW(writer.nextLamport(), StateError);
    EXPECT_EQ(db->syncState().selectSingle({"key = ?", {std::string("lamport")}})->value, top);
}
