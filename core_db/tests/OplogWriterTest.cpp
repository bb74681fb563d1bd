/*
 * Checks that a change to a synced table and its oplog row are stored together or not at all, and
 * that each log row gets a device id and a growing lamport number. The tests write through an
 * OplogWriter, mostly as settings inserts, and then read oplog and sync_state back. The device id
 * and the counter live in sync_state, which is why several writers on one database agree on them.
 */
#include "core_db/OplogWriter.h"
#include "core_domain/Errors.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace zp;

namespace {

// The members depend on their order: the database needs the directory and the writer needs the
// database, and destruction in reverse closes the database before the directory goes. The clock is
// handed to neither of them, yet log rows are expected to carry its time.
class Writer : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock{1'750'000'000'000LL};
    std::unique_ptr<ZenPlotDatabase> db = openZenPlotDatabase(dir.file("zenplot.db"));
    OplogWriter writer{*db};

    // A settings insert through the writer, as a repository makes it.
    void writeSetting(OplogWriter& w, const std::string& id, const std::string& key, const std::string& value) {
        // The log payload comes from these fields alone and not from the inserted row, so both
        // have to be given the same key and value.
        ChangedFields fields;
        fields["key"] = key;
        fields["value"] = value;
        w.writeWithOplog(id, "settings", [&] {
            db->settings().insert(SettingsCompanion::insert({.id = id, .key = key, .value = value,
                .createdAt = clock.millis(), .updatedAt = clock.millis(), .originDeviceId = w.resolveDeviceId()}));
        }, {.changedFields = fields});
    }
    // Ordered by id, which is the order in which the rows were appended.
    std::vector<OplogData> log() { return db->oplog().select({.orderBy = "id"}); }
    std::optional<SyncStateData> state(const std::string& key) {
        return db->syncState().selectSingle({"key = ?", {key}});
    }
};

} // namespace

TEST_F(Writer, FirstWriteStoresDeviceIdCounterAndOneLogRow) {
    writeSetting(writer, "s1", "theme_mode", "dark");
    auto rows = log();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityTable, "settings");
    EXPECT_EQ(rows[0].entityId, "s1");
    EXPECT_EQ(rows[0].op, "upsert");
    EXPECT_EQ(rows[0].payload, R"({"key":"theme_mode","value":"dark"})");
    EXPECT_EQ(rows[0].lamport, 1);
    EXPECT_EQ(rows[0].synced, 0);
    EXPECT_EQ(rows[0].createdAt, clock.millis());

    auto device = state("device_id");
    ASSERT_TRUE(device);
    EXPECT_TRUE(std::regex_match(device->value, std::regex("dev-[0-9a-z]{10}"))) << device->value;
    // The row that stores the device id names that same id as its origin.
    EXPECT_EQ(device->originDeviceId, device->value);
    EXPECT_EQ(rows[0].deviceId, device->value);
    EXPECT_EQ(state("lamport")->value, "1");
}

TEST_F(Writer, LamportGrowsByOnePerRow) {
    for (int i = 0; i < 3; ++i) writeSetting(writer, "s" + std::to_string(i), "k" + std::to_string(i), "v");
    auto rows = log();
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[i].lamport, i + 1);
    EXPECT_LT(rows[0].id, rows[1].id);
    // The counter is a single row that is updated in place, so three writes leave its rev as well
    // as its value at 3.
    EXPECT_EQ(state("lamport")->rev, 3);
    EXPECT_EQ(state("lamport")->value, "3");
}

// The table name is checked first: the action does not run, and neither a device id nor a counter
// is stored. learning_plan is a real table that is not synced. The message lists the synced tables
// in order, so adding one changes this text.
TEST_F(Writer, RefusesTablesThatAreNotSyncedBeforeWritingAnything) {
    for (const char* table : {"oplog", "sync_state", "learning_plan"}) {
        bool ran = false;
        try {
            writer.writeWithOplog("x", table, [&] { ran = true; });
            FAIL() << table;
        } catch (const InvalidArgumentError& e) {
            EXPECT_EQ(e.message(), std::string("表 \"") + table +
                                       "\" 不参与同步，不得写入 oplog。可同步的表：settings, day_log, plan_item, todo, "
                                       "habit, habit_checkin, project, project_milestone, project_increment, "
                                       "reminder, recurring_task, recurring_occurrence, goal, goal_link, "
                                       "festival_pref, contact_event");
        }
        EXPECT_FALSE(ran);
    }
    EXPECT_EQ(db->oplog().count() + db->syncState().count(), 0);
}

TEST_F(Writer, FailingActionOrAppendLeavesNoTrace) {
    writeSetting(writer, "s1", "a", "1");
    // Here the action itself fails after its UPDATE, which has to be rolled back.
    EXPECT_THROW(writer.writeWithOplog("s2", "settings", [&] {
        db->execute("UPDATE settings SET value = 'changed'");
        throw StateError("boom");
    }), StateError);

    // Here the action succeeds and the append fails, because these bytes are not valid UTF-8 and
    // cannot go into the JSON payload. The UPDATE still has to vanish, which shows that both share
    // one transaction.
    ChangedFields invalid;
    invalid["value"] = std::string("\xff\xfe");
    EXPECT_ANY_THROW(writer.writeWithOplog("s1", "settings", [&] {
        db->execute("UPDATE settings SET value = 'changed'");
    }, {.changedFields = invalid}));

    EXPECT_EQ(db->oplog().count(), 1);
    // Still 1, so the failed writes used up no lamport number.
    EXPECT_EQ(state("lamport")->value, "1");
    EXPECT_EQ(db->settings().findById(std::string("s1"))->value, "1");
}

// Inside an outer transaction the writer's own success is not final: a later failure undoes the
// setting and its log row together.
TEST_F(Writer, OuterTransactionFailureTakesTheLogRowWithIt) {
    EXPECT_THROW(db->transaction([&] {
        writeSetting(writer, "s1", "a", "1");
        throw std::runtime_error("later step failed");
    }), std::runtime_error);
    EXPECT_EQ(db->settings().count() + db->oplog().count(), 0);
}

// Without deletedAt the payload takes the current time, while a given 42 is used as it is. A write
// that is no delete and names no fields logs an empty object. No setting s1 exists here, as the
// writer logs what it is told without looking at the row.
TEST_F(Writer, DeletePayloadCarriesTheDeletionInstant) {
    writer.writeWithOplog("s1", "settings", [] {}, {.isDelete = true});
    writer.writeWithOplog("s1", "settings", [] {}, {.deletedAt = 42, .isDelete = true});
    writer.writeWithOplog("s1", "settings", [] {});
    auto rows = log();
    EXPECT_EQ(rows[0].op, "delete");
    EXPECT_EQ(rows[0].payload, "{\"deleted_at\":" + std::to_string(clock.millis()) + "}");
    EXPECT_EQ(rows[1].payload, R"({"deleted_at":42})");
    EXPECT_EQ(rows[2].payload, "{}");
}

// "abc" is read as 0, so the next write gets 0 + 1 = 1 and puts a readable number back. The log
// then holds lamport 1 twice.
TEST_F(Writer, UnreadableCounterCountsAsZero) {
    writeSetting(writer, "s1", "a", "1");
    db->execute("UPDATE sync_state SET value = 'abc' WHERE key = 'lamport'");
    writeSetting(writer, "s2", "b", "1");
    EXPECT_EQ(log().back().lamport, 1);
    EXPECT_EQ(state("lamport")->value, "1");
}

// An id given to the constructor replaces the stored one everywhere, including as the origin of
// the counter row.
TEST_F(Writer, FixedDeviceIdIsUsedAndNothingIsStoredForIt) {
    OplogWriter selftest(*db, "selftest");
    writeSetting(selftest, "s1", "a", "1");
    EXPECT_EQ(log().back().deviceId, "selftest");
    EXPECT_FALSE(state("device_id"));
    EXPECT_EQ(state("lamport")->originDeviceId, "selftest");
    EXPECT_EQ(db->settings().findById(std::string("s1"))->originDeviceId, "selftest");
}

// The second writer has to read the counter from the database: with a count of its own it would
// give 1 again instead of 2.
TEST_F(Writer, TwoWritersShareDeviceIdAndCounter) {
    OplogWriter other(*db);
    writeSetting(writer, "s1", "a", "1");
    writeSetting(other, "s2", "b", "1");
    auto rows = log();
    EXPECT_EQ(rows[0].deviceId, rows[1].deviceId);
    EXPECT_EQ(rows[1].lamport, 2);
}

// An empty stored id counts as none, so a new one is made and saved, and the second call returns
// that same id.
TEST_F(Writer, EmptyStoredDeviceIdIsReplaced) {
    db->execute("INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id) "
                "VALUES ('device_id', 'device_id', '', 1, 1, '')");
    std::string id = writer.resolveDeviceId();
    EXPECT_EQ(id.rfind("dev-", 0), 0u);
    EXPECT_EQ(state("device_id")->value, id);
    EXPECT_EQ(writer.resolveDeviceId(), id);
}

// The counter becomes the larger of its own value and the one observed: 1 goes to 10, then 4
// leaves it at 10, and the next number is 11.
TEST_F(Writer, ObservedLamportOnlyRaisesTheCounter) {
    writeSetting(writer, "s1", "a", "1");
    writer.observeLamport(10);
    writer.observeLamport(4);
    EXPECT_EQ(state("lamport")->value, "10");
    EXPECT_EQ(writer.nextLamport(), 11);
}
