/*
 * Checks what the engine does with operations from a peer, and how it reads and marks its own op
 * log. Most tests put rows and local log entries in place, hand a batch straight to
 * applyRemoteOps, and compare the returned counts with the rows, the conflicts and the sync_state
 * bookkeeping. Two orders are at work: the Lamport number with the device id tells whether an
 * operation was applied before, while createdAt with the device id decides which value of a field
 * wins. Failures are provoked with triggers that abort chosen writes, to show that one operation
 * is undone without its neighbours.
 */
#include "core_sync/SyncEngine.h"

#include "core_data/tests/RepositoryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zp {
namespace {

// The database, repositories and clock come from RepositoryTest. The members below are built in
// order, since the peer store and the engine take the writer made first.
class SyncEngineApplyTest : public test::RepositoryTest {
protected:
    std::shared_ptr<OplogWriter> writer = std::make_shared<OplogWriter>(*db, "dev-a");
    PeerStore peers{*db, writer};
    // The last two arguments, transports and session keys, are null: these tests call the apply
    // and op-log methods and start no run.
    SyncEngine engine{*db, [] { return std::string("CODE"); }, writer, peers, nullptr, nullptr};

    // Lamport number and createdAt are separate arguments so that a test can set arrival order and
    // field stamp against each other.
    static SyncOp op(const std::string& table, const std::string& id, SyncJson payload, std::int64_t lamport,
                     const std::string& device, std::int64_t createdAt, const std::string& kind = "upsert") {
        return {table, id, kind, std::move(payload), lamport, device, createdAt};
    }

    // A todo row written before any sync, so its fields carry the stamp of its insert.
    void todoRow(const std::string& id, std::int64_t at, const std::string& title = "old",
                 std::int64_t minutes = 5) {
        // Plain SQL goes past the writer, so no op-log entry arises and the row does not count as
        // a pending local change. Tests that want one add it with recordUpsert or recordDelete.
        db->execute("INSERT INTO todo (id, title, est_minutes, created_at, updated_at, origin_device_id, rev) "
                    "VALUES (?1, ?2, ?3, ?4, ?4, 'dev-a', 1)",
                    {id, title, minutes, at});
    }

    // The row must exist, as the optional is dereferenced unchecked; tests that expect no row
    // query for it themselves.
    Row todo(const std::string& id) { return *db->selectFirst("SELECT * FROM todo WHERE id = ?1", {id}); }

    // An absent entry gives nullopt, which keeps it apart from an entry with an empty value.
    std::optional<std::string> state(const std::string& key) {
        auto row = db->selectFirst("SELECT value FROM sync_state WHERE id = ?1", {key});
        if (!row) return std::nullopt;
        return row->text("value");
    }
};

// Each case gets its own row, stamped 100 by dev-a, and one remote operation against it.
TEST_F(SyncEngineApplyTest, FieldMergeCases) {
    // For a change to an existing row, applied and conflicts count fields and not operations: one
    // operation with two differing fields gives 2.
    struct Case {
        const char* what;
        SyncJson payload;
        std::int64_t createdAt;
        std::string device;
        bool pendingLocal;
        std::int64_t applied, conflicts;
        std::string title;
        std::int64_t minutes;
    };
    // Stamps compare by time, then by device id as text: at time 100, "dev-b" beats the stored
    // "dev-a" and "dev-0" loses to it. In the first case the empty detail equals what the row
    // already holds, so three fields in the payload make only two applied.
    const std::vector<Case> cases = {
        {"later remote stamp writes the differing fields", {{"title", "new"}, {"est_minutes", 9}, {"detail", ""}},
         200, "dev-b", false, 2, 0, "new", 9},
        {"pending local change keeps local values", {{"title", "new"}, {"est_minutes", 9}}, 200, "dev-b", true, 0, 2,
         "old", 5},
        {"equal stamp changes nothing", {{"title", "new"}}, 100, "dev-a", false, 0, 0, "old", 5},
        {"equal time, later device wins", {{"title", "new"}}, 100, "dev-b", false, 1, 0, "new", 5},
        {"equal time, earlier device loses", {{"title", "new"}}, 100, "dev-0", false, 0, 0, "old", 5},
        {"older remote stamp loses", {{"title", "new"}}, 50, "dev-z", false, 0, 0, "old", 5},
        {"true equals a stored 1", {{"est_minutes", true}}, 200, "dev-b", false, 0, 0, "old", 1},
        {"text 5 differs from a stored 5", {{"est_minutes", "5"}}, 200, "dev-b", false, 1, 0, "old", 5},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "t" + std::to_string(++n);
        // The boolean case needs a stored 1 to compare true with; the others start from 5.
        // contains is asked first because some payloads have no est_minutes.
        todoRow(id, 100, "old", c.payload.contains("est_minutes") && c.payload["est_minutes"].is_boolean() ? 1 : 5);
        // Logs the values the row already has: it is the unsent entry, not a new value, that makes
        // the fields pending.
        if (c.pendingLocal) writer->recordUpsert("todo", id, {{"title", "old"}, {"est_minutes", 5}});
        // A number of its own for each case, 101 for the first, so the held cursor and the applied
        // version can be traced to it.
        const std::int64_t lamport = 100 + n;
        auto result = engine.applyRemoteOps({op("todo", id, c.payload, lamport, c.device, c.createdAt)}, "peer");
        const Row row = todo(id);
        EXPECT_EQ(result.applied, c.applied) << c.what;
        EXPECT_EQ(result.conflicts, c.conflicts) << c.what;
        EXPECT_EQ(row.text("title"), c.title) << c.what;
        EXPECT_EQ(row.integer("est_minutes"), c.minutes) << c.what;
        // A written row takes over the remote stamp and goes up one revision; a row that kept its
        // values must look untouched.
        if (result.applied > 0) {
            EXPECT_EQ(row.integer("updated_at"), c.createdAt) << c.what;
            EXPECT_EQ(row.text("origin_device_id"), c.device) << c.what;
            EXPECT_EQ(row.integer("rev"), 2) << c.what;
        } else {
            EXPECT_EQ(row.integer("updated_at"), 100) << c.what;
            EXPECT_EQ(row.integer("rev"), 1) << c.what;
        }
        // The held cursor has an empty device id, which sorts before any real one at that Lamport
        // number. For the second case that is 102 with "", so a read after it brings the operation
        // of dev-b at 102 again.
        if (c.conflicts) EXPECT_EQ(result.heldCursor, (SyncCursor{lamport, ""})) << c.what;
        else EXPECT_EQ(result.heldCursor, std::nullopt) << c.what;
        // Every reached row has its applied version, also when local values were kept.
        EXPECT_EQ(state("sync_applied|todo|" + id), std::to_string(lamport) + "|" + c.device) << c.what;
    }
    // Just the second case had a pending change, and it left one conflict for each of its two
    // fields.
    auto conflicts = engine.listConflicts();
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].entityId, "t2");
    EXPECT_EQ(conflicts[0].peerId, "peer");
    std::set<std::string> fields{conflicts[0].fieldName, conflicts[1].fieldName};
    EXPECT_EQ(fields, (std::set<std::string>{"title", "est_minutes"}));
    // Values are kept as JSON text, so the quotes are part of them. The two times are the row's
    // stamp of 100 and the operation's 200.
    auto stored = db->selectFirst("SELECT * FROM sync_conflict WHERE field_name = 'title'");
    EXPECT_EQ(stored->text("local_value"), "\"old\"");
    EXPECT_EQ(stored->text("remote_value"), "\"new\"");
    EXPECT_EQ(stored->integer("local_updated_at"), 100);
    EXPECT_EQ(stored->integer("remote_updated_at"), 200);
    EXPECT_EQ(stored->text("remote_device_id"), "dev-b");
}

TEST_F(SyncEngineApplyTest, RepeatedConflictCountsButIsNotRewritten) {
    todoRow("t1", 100);
    // Leaves title pending, so the remote title becomes a conflict although its stamp is later.
    writer->recordUpsert("todo", "t1", {{"title", "mine"}});
    const SyncOp change = op("todo", "t1", {{"title", "theirs"}}, 7, "dev-b", 200);
    EXPECT_EQ(engine.applyRemoteOps({change}, "peer").conflicts, 1);
    const Row first = *db->selectFirst("SELECT * FROM sync_conflict");
    // With the clock moved on, a rewrite of the conflict row would show in updated_at as well as
    // in rev.
    clock.advanceMillis(1000);
    // The applied version would pass over the operation; the open conflict does not.
    EXPECT_EQ(engine.applyRemoteOps({change}, "peer").conflicts, 1);
    const Row second = *db->selectFirst("SELECT * FROM sync_conflict");
    EXPECT_EQ(second.integer("rev"), first.integer("rev"));
    EXPECT_EQ(second.integer("updated_at"), first.integer("updated_at"));
    // An operation already applied, on a row without a conflict, is passed over uncounted.
    todoRow("t2", 100);
    const SyncOp other = op("todo", "t2", {{"title", "x"}}, 8, "dev-b", 200);
    EXPECT_EQ(engine.applyRemoteOps({other}, "peer").applied, 1);
    EXPECT_EQ(engine.applyRemoteOps({other}, "peer"), (RemoteApplyResult{}));
}

// Two devices made the same setting under different ids; the table may hold the key once, so the
// remote row has to land on the local one.
TEST_F(SyncEngineApplyTest, NaturalKeyMatchUpdatesTheLocalRowAndRemembersTheAlias) {
    // The repository logs this insert. Unless the delivered mark set below covers it, "light"
    // would still be pending and be kept as a conflict.
    repos.settings.set("theme", "light");
    const std::string localId = db->settings().select({}).front().id;
    // The peer has taken the local insert.
    db->execute("INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id) "
                "VALUES ('sync_delivered|peer', 'sync_delivered|peer', '1|dev-a', 0, 0, 'dev-a')");
    const auto result = engine.applyRemoteOps(
        {op("settings", "remote-id", {{"key", "theme"}, {"value", "dark"}}, 3, "dev-b", start + 10)}, "peer");
    EXPECT_EQ(result.applied, 1);
    ASSERT_EQ(db->settings().count(), 1);
    EXPECT_EQ(db->settings().select({}).front().value, "dark");
    EXPECT_EQ(db->settings().select({}).front().id, localId);
    // The applied version is filed under the id the peer uses, though the row written has the
    // local one.
    EXPECT_EQ(state("sync_applied|settings|remote-id"), "3|dev-b");
    // A later change without the key still reaches the local row.
    engine.applyRemoteOps({op("settings", "remote-id", {{"value", "system"}}, 4, "dev-b", start + 20)}, "peer");
    // Without a key in the payload, the remembered alias is the one link from remote-id to the
    // local row.
    EXPECT_EQ(db->settings().select({}).front().value, "system");
    EXPECT_EQ(db->settings().count(), 1);
}

TEST_F(SyncEngineApplyTest, FailedOperationTakesItsBookkeepingAlong) {
    repos.settings.set("theme", "light");
    db->execute("INSERT INTO sync_state (id, key, value, created_at, updated_at, origin_device_id) "
                "VALUES ('sync_delivered|peer', 'sync_delivered|peer', '1|dev-a', 0, 0, 'dev-a')");
    // Aborts the update after the key match has been found, which is the moment when bookkeeping
    // has been written but the row has not.
    db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    // The key match is remembered before the update fails; the next operation of the batch is
    // also a write of the same bookkeeping row.
    const auto result = engine.applyRemoteOps(
        {op("settings", "remote-id", {{"key", "theme"}, {"value", "dark"}}, 3, "dev-b", start + 10),
         op("todo", "t1", {{"title", "a"}}, 4, "dev-b", start + 10),
         op("todo", "t1", {{"title", "b"}}, 5, "dev-b", start + 20)},
        "peer");
    // The two to-do operations: the first inserts t1, the second changes its title.
    EXPECT_EQ(result.applied, 2);
    EXPECT_EQ(result.skipped, 1);
    // A surviving alias or applied version would describe a change that never reached the table,
    // and a later try would be passed over.
    EXPECT_FALSE(state("sync_alias|settings|remote-id"));
    EXPECT_FALSE(state("sync_applied|settings|remote-id"));
    // The operation itself is kept, filed by peer, table and remote id, so that it can be tried
    // again.
    EXPECT_TRUE(state("sync_refused|peer|settings|remote-id"));
    EXPECT_EQ(db->settings().select({}).front().value, "light");
    EXPECT_EQ(state("sync_applied|todo|t1"), "5|dev-b");
    // Each write counts, as if written one by one.
    EXPECT_EQ(db->selectFirst("SELECT rev FROM sync_state WHERE id = 'sync_applied|todo|t1'")->integer("rev"), 2);
}

TEST_F(SyncEngineApplyTest, RefusalsAndDeadLetters) {
    // In order: a deletion of a row that is not here, a table that takes no part in sync, an empty
    // id, an unknown kind, and a good insert. The first four are skipped, but only the deletion is
    // kept and reported as a conflict; the others could not apply later either.
    const auto result = engine.applyRemoteOps(
        {op("todo", "gone", {{"deleted_at", 500}}, 2, "dev-b", 400, "delete"),
         op("learning_material", "x", SyncJson::object(), 3, "dev-b", 400),
         op("todo", "", SyncJson::object(), 4, "dev-b", 400), op("todo", "y", SyncJson::object(), 5, "dev-b", 400, "move"),
         op("todo", "ok", {{"title", "fine"}}, 6, "dev-b", 400)},
        "peer");
    EXPECT_EQ(result.applied, 1);
    EXPECT_EQ(result.skipped, 4);
    EXPECT_EQ(result.conflicts, 1);
    // A refusal does not hold the cursor back. The kept copy makes pulling the operation again
    // unnecessary.
    EXPECT_EQ(result.heldCursor, std::nullopt);
    auto conflicts = engine.listConflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].fieldName, "__missing_columns__");
    EXPECT_EQ(conflicts[0].entityId, "gone");
    // The local value lists the columns an insert would have needed: a to-do cannot be made
    // without a title.
    EXPECT_EQ(conflicts[0].localValue, "[\"title\"]");
    EXPECT_EQ(conflicts[0].remoteValue, "null");
    EXPECT_TRUE(state("sync_refused|peer|todo|gone").has_value());
    EXPECT_FALSE(todo("ok").isNull("detail")); // absent columns take their defaults
    EXPECT_EQ(todo("ok").text("status"), "open");
}

TEST_F(SyncEngineApplyTest, DeadLettersApplyOnceWhatTheyLackedArrives) {
    // A check-in before its habit; a change of a to-do before the to-do, behind a refused
    // deletion of another.
    engine.applyRemoteOps({op("habit_checkin", "k1", {{"habit_id", "h1"}, {"date", "2025-06-16"}}, 2, "dev-b", 400),
                           op("todo", "t1", {{"est_minutes", 9}}, 3, "dev-b", 400),
                           op("todo", "gone", {{"deleted_at", 500}}, 4, "dev-b", 400, "delete")},
                          "peer");
    // One conflict for each kept letter, so the user can see what is waiting.
    ASSERT_EQ(engine.listConflicts().size(), 3u);
    // Lists the waiting letters by key, sorted so that they can be compared as a whole.
    auto refused = [&] {
        std::vector<std::string> keys;
        for (const auto& row : db->select("SELECT id FROM sync_state WHERE id LIKE 'sync_refused|%' ORDER BY id"))
            keys.push_back(row.text("id"));
        return keys;
    };
    using Keys = std::vector<std::string>;
    const Keys all = {"sync_refused|peer|habit_checkin|k1", "sync_refused|peer|todo|gone", "sync_refused|peer|todo|t1"};
    EXPECT_EQ(refused(), all);

    // Rows that none of them lacked: all stay.
    engine.applyRemoteOps({op("todo", "other", {{"title", "x"}}, 5, "dev-b", 400)}, "peer");
    EXPECT_EQ(refused(), all);
    EXPECT_EQ(engine.listConflicts().size(), 3u);

    // The habit, and the to-do in another peer's batch: each letter applies in its row's order.
    const auto withHabit = engine.applyRemoteOps(
        {op("habit", "h1", {{"name", "Run"}, {"start_date", "2025-06-01"}}, 6, "dev-c", 300)}, "other-peer");
    // The habit and the check-in it released. The letter was kept for "peer" and the habit came
    // from "other-peer", so who brings the missing row makes no difference.
    EXPECT_EQ(withHabit.applied, 2);
    EXPECT_EQ(db->selectFirst("SELECT habit_id FROM habit_checkin WHERE id = 'k1'")->text("habit_id"), "h1");
    EXPECT_EQ(refused(), (Keys{"sync_refused|peer|todo|gone", "sync_refused|peer|todo|t1"}));
    // The insert has Lamport 1 and stamp 300, the waiting change 3 and 400. The insert comes first
    // and the letter's est_minutes of 9 lands on top of it.
    engine.applyRemoteOps({op("todo", "t1", {{"title", "first"}}, 1, "dev-c", 300)}, "other-peer");
    EXPECT_EQ(todo("t1").text("title"), "first");
    EXPECT_EQ(todo("t1").integer("est_minutes"), 9);
    // The deletion stays, since the row "gone" has still not arrived; its conflict stays with it,
    // while those of the applied letters are cleared.
    EXPECT_EQ(refused(), (Keys{"sync_refused|peer|todo|gone"}));
    ASSERT_EQ(engine.listConflicts().size(), 1u);
    EXPECT_EQ(engine.listConflicts()[0].entityId, "gone");
}

TEST_F(SyncEngineApplyTest, DatabaseErrorRollsBackOnlyThatOperation) {
    db->executeScript("CREATE TRIGGER refuse BEFORE INSERT ON todo WHEN NEW.title = 'bad' "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    const auto result = engine.applyRemoteOps({op("todo", "a", {{"title", "bad"}}, 2, "dev-b", 400),
                                               op("todo", "b", {{"title", "good"}}, 3, "dev-b", 400)},
                                              "peer");
    EXPECT_EQ(result.applied, 1);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_FALSE(db->selectFirst("SELECT id FROM todo WHERE id = 'a'"));
    auto conflicts = engine.listConflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    // An error raised by the database gets its own marker, with the message from the trigger as
    // the local value.
    EXPECT_EQ(conflicts[0].fieldName, "__apply_failed__");
    EXPECT_EQ(conflicts[0].localValue, "disk full");
    // The entry is a JSON list of whole operations, so the payload is still there for another try.
    EXPECT_EQ(SyncOp::fromJson(parseSyncJson(*state("sync_refused|peer|todo|a")).at(0)).payload["title"], "bad");
    // With an applied version recorded, the retry would be passed over as already done.
    EXPECT_FALSE(state("sync_applied|todo|a"));
}

TEST_F(SyncEngineApplyTest, FailedWriteTakesBackOnlyItsOwnOperation) {
    // One operation writes conflicts and then fails its update; the operations around it,
    // on the same row and table, stay.
    todoRow("t1", 100);
    todoRow("t2", 100);
    // Makes the title of t1 a conflict, so the failing operation below has written something
    // before its update aborts.
    writer->recordUpsert("todo", "t1", {{"title", "mine"}});
    // Fires for the value 13 alone, which lets the changes to 7 and 8 through on the same table.
    db->executeScript("CREATE TRIGGER refuse BEFORE UPDATE ON todo WHEN NEW.est_minutes = 13 "
                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    const auto result = engine.applyRemoteOps({op("todo", "t2", {{"est_minutes", 7}}, 2, "dev-b", 200),
                                               op("todo", "t1", {{"title", "theirs"}, {"est_minutes", 13}}, 3, "dev-b", 200),
                                               op("todo", "t1", {{"est_minutes", 8}}, 4, "dev-b", 300)},
                                              "peer");
    EXPECT_EQ(result.applied, 2);
    EXPECT_EQ(result.skipped, 1);
    // The title conflict would have held the cursor at Lamport 3. It was undone with its
    // operation, so nothing is held.
    EXPECT_EQ(result.heldCursor, std::nullopt);
    EXPECT_EQ(todo("t2").integer("est_minutes"), 7);
    EXPECT_EQ(todo("t1").integer("est_minutes"), 8);
    EXPECT_EQ(todo("t1").text("title"), "old");
    auto conflicts = engine.listConflicts();
    // Just the failure is reported; the title conflict written before it must be gone.
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].fieldName, "__apply_failed__");
    EXPECT_EQ(conflicts[0].entityId, "t1");
    // The third operation counts as applied although the one before it on the same row failed.
    EXPECT_EQ(state("sync_applied|todo|t1"), "4|dev-b");
}

// The local counter must pass the numbers seen, or a later local write would sort before changes
// it was made on top of.
TEST_F(SyncEngineApplyTest, LamportCounterRisesToTheBatch) {
    writer->observeLamport(12);
    engine.applyRemoteOps({op("todo", "a", {{"title", "x"}}, 40, "dev-b", 400),
                           op("todo", "b", {{"title", "y"}}, 30, "dev-b", 400)},
                          "peer");
    // The highest number of the batch counts, not the last: 40 came before 30, so the next local
    // number is 41.
    EXPECT_EQ(writer->nextLamport(), 41);
    // The table is unknown and the operation is skipped, yet its number still raises the counter.
    engine.applyRemoteOps({op("nothing", "a", SyncJson::object(), 90, "dev-b", 400)}, "peer");
    EXPECT_EQ(state("lamport"), "90");
    EXPECT_EQ(engine.applyRemoteOps({}, "peer"), (RemoteApplyResult{}));
}

// A deletion is merged like a change of the field deleted_at, so both the stamp and a pending
// local change weigh in.
TEST_F(SyncEngineApplyTest, RemoteDeleteFollowsTheFieldStamp) {
    todoRow("t1", 100);
    todoRow("t2", 100);
    // Logs a local deletion that is still unsent; the row itself is changed by the statement after
    // it. The remote time 300 then differs from the pending 150, which makes a conflict and keeps
    // 150.
    writer->recordDelete("todo", "t2", 150);
    db->execute("UPDATE todo SET deleted_at = 150 WHERE id = 't2'");
    const auto result = engine.applyRemoteOps({op("todo", "t1", {{"deleted_at", 300}}, 5, "dev-b", 300, "delete"),
                                               op("todo", "t2", {{"deleted_at", 300}}, 6, "dev-b", 300, "delete")},
                                              "peer");
    EXPECT_EQ(result.applied, 1);
    EXPECT_EQ(result.conflicts, 1);
    EXPECT_EQ(todo("t1").integer("deleted_at"), 300);
    EXPECT_EQ(todo("t1").integer("rev"), 2);
    EXPECT_EQ(todo("t2").integer("deleted_at"), 150);
}

// A first sync writes into tables with nothing in them, where operations skip looking for
// their rows and bookkeeping: what the batch itself wrote must still be found, and what is
// stored still counts.
TEST_F(SyncEngineApplyTest, EmptyTablesStillFindWhatTheBatchWroteAndWhatIsStored) {
    // The result column goes by the text of its expression, hence the name read back.
    auto count = [&](const std::string& table) {
        return db->selectFirst("SELECT count(*) FROM " + table)->integer("count(*)");
    };
    ASSERT_EQ(count("todo"), 0);
    ASSERT_EQ(count("settings"), 0);
    // Four writes count: t1 inserted, t1 retitled "b", s1 inserted, and s2 landing on s1 because
    // both hold key "k". The third operation repeats Lamport 1 after 2 was applied, so it is
    // passed over without counting.
    const auto result = engine.applyRemoteOps({op("todo", "t1", {{"title", "a"}}, 1, "dev-b", 100),
                                               op("todo", "t1", {{"title", "b"}}, 2, "dev-b", 200),
                                               op("todo", "t1", {{"title", "a"}}, 1, "dev-b", 100),
                                               op("settings", "s1", {{"key", "k"}, {"value", "1"}}, 3, "dev-b", 300),
                                               op("settings", "s2", {{"key", "k"}, {"value", "2"}}, 4, "dev-c", 400)},
                                              "peer");
    EXPECT_EQ(result, (RemoteApplyResult{4, 0, 0, std::nullopt}));
    EXPECT_EQ(todo("t1").text("title"), "b");
    EXPECT_EQ(todo("t1").integer("rev"), 2);
    ASSERT_EQ(count("settings"), 1);
    EXPECT_EQ(db->settings().select({}).front().id, "s1");
    EXPECT_EQ(db->settings().select({}).front().value, "2");
    // The match was made against a row this same batch had inserted.
    EXPECT_EQ(state("sync_alias|settings|s2"), "s1");

    // The row is gone, its applied version stays: the table is empty, the old write stays out.
    db->execute("DELETE FROM todo");
    // Inserting here would bring back a row from an operation that was already applied, so an
    // empty table alone must not shortcut the check of applied versions.
    EXPECT_EQ(engine.applyRemoteOps({op("todo", "t1", {{"title", "b"}}, 2, "dev-b", 200)}, "peer"),
              (RemoteApplyResult{}));
    EXPECT_EQ(count("todo"), 0);
}

// A value the column's declared type cannot read back would make every typed read of the
// table fail; a value against a rule of the table would never apply. Both are set aside.
TEST_F(SyncEngineApplyTest, ValuesThatDoNotFitTheTableAreRefused) {
    struct Case {
        const char* what;
        SyncJson month;
        bool fits;
    };
    // What matters is whether the value is a whole number within signed 64 bits, not its JSON
    // type: 7.0, "3" and true pass as 7, 3 and 1, while 3.5 fails both as a number and as text.
    // The unsigned case is the largest 64-bit value, about twice the signed maximum.
    const std::vector<Case> cases = {
        {"whole number", 12, true},
        {"whole real", 7.0, true},
        {"integer text", "3", true},
        {"boolean", true, true},
        {"text", "May", false},
        {"fraction", 3.5, false},
        {"beyond 64 bits", 3.7e49, false},
        {"unsigned beyond 64 bits", std::uint64_t(18446744073709551615ull), false},
        {"object", {{"m", 5}}, false},
        {"list", {5}, false},
        {"null in a non-null column", nullptr, false},
        {"real text", "3.5", false},
    };
    // Raised twice per case, so that neither the insert nor the change is taken for an operation
    // already applied.
    std::int64_t lamport = 10;
    for (const auto& c : cases) {
        // Naming the row after the case lets the reasons be looked up by it further down.
        const std::string id = std::string("c-") + c.what;
        const SyncJson payload = {{"contact_key", id}, {"contact_name", "Li"}, {"event_type", "birthday"},
                                  {"month", c.month}, {"day", 3}};
        const auto result = engine.applyRemoteOps({op("contact_event", id, payload, ++lamport, "dev-b", 400)}, "peer");
        EXPECT_EQ(result, (c.fits ? RemoteApplyResult{1, 0, 0, std::nullopt} : RemoteApplyResult{0, 1, 1, std::nullopt}))
            << c.what << ": " << result.toString();
        // A change of a row already here is weighed the same way.
        ++lamport;
        // Aims at the row the first case inserted, so that case must fit and stay first. Adding
        // the Lamport number to the time gives each change a later stamp than the one before.
        const auto change = engine.applyRemoteOps(
            {op("contact_event", "c-whole number", {{"month", c.month}}, lamport, "dev-b", 400 + lamport)}, "peer");
        // Only skipped is compared, because the first change writes 12 over 12 and so applies
        // nothing.
        EXPECT_EQ(change.skipped, c.fits ? 0 : 1) << c.what;
        EXPECT_NO_THROW(db->contactEvent().select()) << c.what;
    }
    // One row for each of the four values that fit.
    EXPECT_EQ(db->contactEvent().count(), 4);

    // Rules of the table, also one that weighs the row's other columns.
    db->execute("INSERT INTO goal (id, kind, title, status, archived_at, created_at, updated_at, origin_device_id, "
                "rev) VALUES ('g1', 'yearly', 'Run', 'done', 500, 100, 100, 'dev-a', 1)");
    // The change of g1 carries just a status, but the stored row has archived_at 500, and the two
    // together break the rule. A horizon of 9 is refused for a yearly goal, while 2 for a weekly
    // one passes.
    const auto ruled = engine.applyRemoteOps(
        {op("todo", "t-status", {{"title", "x"}, {"status", "someday"}}, ++lamport, "dev-b", 400),
         op("goal", "g2", {{"kind", "yearly"}, {"title", "y"}, {"horizon", 9}}, ++lamport, "dev-b", 400),
         op("goal", "g1", {{"status", "active"}}, ++lamport, "dev-b", 400),
         op("goal", "g3", {{"kind", "weekly"}, {"title", "z"}, {"horizon", 2}}, ++lamport, "dev-b", 400)},
        "peer");
    EXPECT_EQ(ruled, (RemoteApplyResult{1, 3, 3, std::nullopt}));
    EXPECT_EQ(db->goal().findById("g1")->status, "done");
    EXPECT_FALSE(db->selectFirst("SELECT id FROM todo WHERE id = 't-status'"));

    std::map<std::string, std::string> reasons;
    // Keeps one reason per entity; for the row changed repeatedly above, that is whichever
    // conflict is read last.
    for (const auto& row : db->select("SELECT entity_id, field_name, local_value FROM sync_conflict"))
        reasons[row.text("entity_id")] = row.text("field_name") + ": " + row.text("local_value");
    EXPECT_EQ(reasons["c-text"], "__refused__: column month of contact_event takes an integer, not \"May\"");
    // The message ends with the offending value as JSON text, which for a null repeats the word.
    EXPECT_EQ(reasons["c-null in a non-null column"], "__refused__: column month of contact_event takes no null, not null");
    EXPECT_EQ(reasons["g1"], "__refused__: breaks the rule goal_archived_at_check of goal");
    EXPECT_EQ(reasons["g2"], "__refused__: breaks the rule goal_horizon_check of goal");
    // Set aside for good: nothing is kept to be tried again.
    EXPECT_FALSE(db->selectFirst("SELECT id FROM sync_state WHERE id LIKE 'sync_refused|%'"));
}

// An operation whose Lamport number no honest device reaches would raise the counter to where
// no local write gets a number any more.
TEST_F(SyncEngineApplyTest, ImplausibleLamportNumbersAreRefused) {
    // The lead is measured from the current counter, so the highest acceptable number here is 1000
    // plus lamportLead.
    writer->observeLamport(1000);
    const std::int64_t limit = SyncEngine::lamportLimit;
    struct Case {
        std::int64_t lamport;
        bool plausible;
    };
    // The order matters. The refused numbers come first and must leave the counter at 1000, or the
    // one exactly at the lead would not be a boundary any more. The 5 shows that a number below
    // the counter is still welcome.
    const std::vector<Case> cases = {
        {std::numeric_limits<std::int64_t>::max(), false},
        {limit + 1, false},
        {1000 + SyncEngine::lamportLead + 1, false},
        {1000 + SyncEngine::lamportLead, true},
        {5, true},
    };
    for (const auto& c : cases) {
        const std::string id = "t" + std::to_string(c.lamport);
        const auto result = engine.applyRemoteOps({op("todo", id, {{"title", "x"}}, c.lamport, "dev-b", 400)}, "peer");
        EXPECT_EQ(result, (c.plausible ? RemoteApplyResult{1, 0, 0, std::nullopt} : RemoteApplyResult{0, 1, 1, std::nullopt}))
            << c.lamport << ": " << result.toString();
        EXPECT_EQ(db->selectFirst("SELECT id FROM todo WHERE id = ?1", {id}).has_value(), c.plausible) << c.lamport;
    }
    // Raised by the accepted operation alone; the refused ones left no trace in the counter.
    EXPECT_EQ(writer->currentLamport(), 1000 + SyncEngine::lamportLead);
    EXPECT_NO_THROW(writer->recordUpsert("todo", "mine", {{"title", "still writable"}}));
    // Near the limit the lead no longer counts; the limit does.
    writer->observeLamport(limit - 10);
    // The limit itself is still accepted, one more is not, so the counter ends exactly on it.
    EXPECT_EQ(engine.applyRemoteOps({op("todo", "near", {{"title", "x"}}, limit, "dev-b", 400)}, "peer").applied, 1);
    EXPECT_EQ(engine.applyRemoteOps({op("todo", "over", {{"title", "x"}}, limit + 1, "dev-b", 400)}, "peer").skipped, 1);
    EXPECT_EQ(writer->currentLamport(), limit);
}

// A first sync in full batches: each batch finds the rows it inserted itself among those the
// table had, and the connection gets its cache, log and temporary-store settings back after the
// run's last batch, with the log emptied.
TEST_F(SyncEngineApplyTest, FullBatchesFindTheirOwnRowsAndTheLastRestoresTheConnection) {
    auto pragma = [&](const char* name) { return db->selectFirst(std::string("PRAGMA ") + name)->at(0); };
    // Taken before the first batch, as the values to be found again at the end.
    const SqlValue cache = pragma("cache_size"), interval = pragma("wal_autocheckpoint"), temp = pragma("temp_store");
    // Makes the table non-empty from the start, so the batch cannot rely on it holding only what
    // it wrote itself.
    todoRow("before", 100);
    std::vector<SyncOp> full;
    // The first half inserts rows and the second half retitles them with later stamps and higher
    // numbers. Every operation writes one thing, so the applied count equals the batch size, which
    // needs an even limit.
    const int half = SyncEngine::batchLimit / 2;
    for (int i = 0; i < half; ++i) full.push_back(op("todo", "t" + std::to_string(i), {{"title", "a"}}, i + 1, "dev-b", 400));
    for (int i = 0; i < half; ++i)
        full.push_back(op("todo", "t" + std::to_string(i), {{"title", "b"}}, half + i + 1, "dev-b", 500));
    EXPECT_EQ(engine.applyRemoteOps(full, "peer"), (RemoteApplyResult{SyncEngine::batchLimit, 0, 0, std::nullopt}));
    EXPECT_EQ(db->selectFirst("SELECT count(*) FROM todo WHERE title = 'b'")->integer("count(*)"), half);
    EXPECT_EQ(todo("t7").integer("rev"), 2);
    // A full batch suggests that more will follow, so the run's settings are still in place.
    EXPECT_NE(pragma("cache_size"), cache);
    EXPECT_NE(pragma("temp_store"), temp);

    // A batch below the limit ends the run. Its number 900 has to exceed the one t1 was last
    // changed with, or the operation would be passed over.
    EXPECT_EQ(engine.applyRemoteOps({op("todo", "t1", {{"title", "c"}}, 900, "dev-b", 600)}, "peer").applied, 1);
    EXPECT_EQ(pragma("cache_size"), cache);
    EXPECT_EQ(pragma("wal_autocheckpoint"), interval);
    EXPECT_EQ(pragma("temp_store"), temp);
    // A run that brings nothing after a full batch ends it too.
    engine.applyRemoteOps(full, "peer");
    // When the operations come out at an exact multiple of the limit, the last full batch is
    // followed by an empty one, and that must restore the settings too.
    EXPECT_EQ(engine.applyRemoteOps({}, "peer"), RemoteApplyResult{});
    EXPECT_EQ(pragma("cache_size"), cache);
    // The longer log of the run is copied back and gives its room back.
    EXPECT_EQ(std::filesystem::file_size(db->path().string() + "-wal"), 0u);
}

// ---- op-log reads ----

TEST_F(SyncEngineApplyTest, OplogReadsAndMarksAroundACursor) {
    // Direct inserts allow what the writer would not produce: foreign device ids and payloads that
    // are not JSON objects.
    auto logRow = [&](std::int64_t lamport, const std::string& device, const std::string& payload) {
        db->execute("INSERT INTO oplog (entity_table, entity_id, op, payload, lamport, device_id, created_at) "
                    "VALUES ('todo', 'x', 'upsert', ?1, ?2, ?3, 9)",
                    {payload, lamport, device});
    };
    logRow(4, "A", "{\"title\":\"a\"}");
    logRow(5, "A", "not json");
    logRow(5, "B", "[1]");
    logRow(5, "C", "{}");
    logRow(6, "A", "{}");
    // An entry for a table that takes no part in sync; it must be missing from the reads below.
    db->execute("INSERT INTO oplog (entity_table, entity_id, op, payload, lamport, device_id, created_at) "
                "VALUES ('learning_material', 'x', 'upsert', '{}', 7, 'A', 9)");

    // Reduces operations to their positions in the log, the pair of Lamport number and device id
    // that a cursor also consists of.
    auto positions = [](const std::vector<SyncOp>& ops) {
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const auto& o : ops) out.emplace_back(o.lamport, o.deviceId);
        return out;
    };
    using P = std::vector<std::pair<std::int64_t, std::string>>;
    // Reading starts strictly after the cursor, with the device id deciding between equal numbers:
    // after 5 and "B" come 5 and "C", then 6 and "A".
    EXPECT_EQ(positions(engine.readLocalOps({5, "B"})), (P{{5, "C"}, {6, "A"}}));
    const auto all = engine.readLocalOps({});
    EXPECT_EQ(positions(all), (P{{4, "A"}, {5, "A"}, {5, "B"}, {5, "C"}, {6, "A"}}));
    EXPECT_EQ(all[0].payload, (SyncJson{{"title", "a"}}));
    // A payload that does not parse, or is a list, reads as an empty object, so one bad entry does
    // not stop the rest from being read.
    EXPECT_EQ(all[1].payload, SyncJson::object());
    EXPECT_EQ(all[2].payload, SyncJson::object());

    // The empty cursor stands before the whole log, so nothing is marked.
    engine.markSyncedUpTo({});
    EXPECT_EQ(db->selectFirst("SELECT COUNT(*) FROM oplog WHERE synced = 1")->integer("COUNT(*)"), 0);
    // Marking includes the cursor's own position: 4 "A", 5 "A" and 5 "B" are sent, and the two
    // after them remain.
    engine.markSyncedUpTo({5, "B"});
    EXPECT_EQ(positions(engine.collectUnsentOps()), (P{{5, "C"}, {6, "A"}}));
    // Reading ignores the sent flag.
    EXPECT_EQ(engine.readLocalOps({}).size(), 5u);
}

TEST_F(SyncEngineApplyTest, ReadsAtMostOneBatch) {
    // One entry more than a batch holds, numbered 1 to 501.
    for (int i = 1; i <= 501; ++i) writer->recordUpsert("todo", "x", {{"title", std::to_string(i)}});
    EXPECT_EQ(engine.readLocalOps({}).size(), 500u);
    // The oldest entries come first, so the batch ends at 500 and a read from that cursor would
    // find the last one.
    EXPECT_EQ(engine.readLocalOps({}).back().lamport, 500);
    EXPECT_EQ(engine.collectUnsentOps().size(), 500u);
}

// Needs no database, hence a plain test without the fixture.
TEST(SyncEngineTexts, ResultAndFailureForms) {
    EXPECT_EQ((RemoteApplyResult{1, 2, 3, std::nullopt}).toString(), "RemoteApplyResult(applied: 1, conflicts: 2, skipped: 3)");
    // The cursor's part is taken from its own toString, so this test does not fix that format.
    EXPECT_EQ((SyncRunResult{1, 2, 3, 4, 5, {6, "d"}}).toString(),
              "SyncRunResult(applied: 1, conflicts: 2, skipped: 3, pulled: 4, pushed: 5, cursor: " +
                  (SyncCursor{6, "d"}).toString() + ")");
    EXPECT_STREQ(SyncRunException("bad_request", "m").what(), "SyncRunException(bad_request): m");
}

} // namespace
} // namespace zp
