/*
 * Runs whole syncs between three paired devices on one in-process network and checks the rows,
 * counts, conflicts and cursors they leave. In a.syncWith(b), a is the client: it pushes its
 * unsent operations, b applies them and answers with its own, and a then applies that answer and
 * moves its cursors. Where a test needs a peer that refuses, holds back or answers late, it builds
 * a second engine on a's database with a small transport of its own. Results depend on the order
 * of writes and runs, because stamps come from a shared fake clock that moves only when told.
 */
#include "core_sync/tests/SyncDevices.h"

#include "tests/support/FakeClock.h"

#include <QPromise>

#include <gtest/gtest.h>

namespace zp {
namespace {

using test::SyncDevice;

class SyncEngineRunTest : public ::testing::Test {
protected:
    static constexpr std::int64_t start = 1'750'000'000'000LL;
    // Members are built from the top down and destroyed in reverse, so the clock and the network
    // exist before the devices and outlive them. Keep this order when adding members.
    test::FakeClock clock{start};
    test::SyncNetwork net;
    SyncDevice a{net, "dev-a"};
    SyncDevice b{net, "dev-b"};
    SyncDevice c{net, "dev-c"};

    // Calls pairWith in both directions for the three devices, six calls in all. The tests
    // dereference findById without a check, so they rely on these peer rows.
    void SetUp() override {
        for (SyncDevice* x : {&a, &b, &c})
            for (SyncDevice* y : {&a, &b, &c})
                if (x != y) x->pairWith(*y);
    }

    // Each write a millisecond later than the last, so stamps order as written.
    std::string write(SyncDevice& d, const std::string& table, const std::string& id, SyncJson fields) {
        clock.advanceMillis(1);
        return d.write(table, id, std::move(fields));
    }

    // Gives a marker for an absent row instead of dereferencing an empty result, so "not there"
    // can be compared like a value.
    std::string text(SyncDevice& d, const std::string& table, const std::string& id, const std::string& column) {
        auto row = d.row(table, id);
        return row ? describe(row->at(column)) : "<none>";
    }
};

TEST_F(SyncEngineRunTest, LanPeerWithoutAddressFailsBeforeAnything) {
    SyncPeerRow peer = *a.peers.findById("dev-b");
    // Only this local copy loses its port; the stored peer row keeps its address.
    peer.lastPort = 0;
    write(a, "todo", "t1", {{"title", "x"}});
    try {
        a.engine.syncWithPeer(peer).result();
        FAIL() << "no error";
    } catch (const SyncRunException& e) {
        EXPECT_EQ(e.code(), "bad_request");
        EXPECT_EQ(e.message(), "peer \"dev-b\" has no known address; pair or rediscover first");
    }
    EXPECT_EQ(net.exchanges, 0);
    // The port is still 0, yet the run succeeds, because only the LAN transport needs an address.
    // A push count of 1 also shows that the failed attempt left t1 unsent.
    peer.transport = "webdav";
    EXPECT_EQ(a.engine.syncWithPeer(peer).result().pushed, 1);
    EXPECT_EQ(net.exchanges, 1);
}

TEST_F(SyncEngineRunTest, EmptyRunStillStampsThePeer) {
    clock.advanceMillis(500);
    // With nothing to send or fetch, the counts stay 0 and the pull cursor stays at its default,
    // but lastSyncAt still becomes the clock's time, start + 500.
    const SyncRunResult result = a.syncWith(b);
    EXPECT_EQ(result, (SyncRunResult{0, 0, 0, 0, 0, {}}));
    const SyncPeerRow peer = *a.peers.findById("dev-b");
    EXPECT_EQ(peer.lastSyncAt, start + 500);
    EXPECT_EQ(peer.pullCursor(), SyncCursor{});
}

TEST_F(SyncEngineRunTest, LostReplyMovesNothingAndTheRepeatIsRecognised) {
    write(a, "todo", "t1", {{"title", "from a"}});
    write(b, "todo", "t2", {{"title", "from b"}});
    // The server handles the request and the client then gets a timeout instead of the answer, so
    // the two sides disagree about what happened.
    net.dropReply = true;
    try {
        a.syncWith(b);
        FAIL() << "no error";
    } catch (const SyncRunException& e) {
        EXPECT_EQ(e.code(), "internal_error");
        EXPECT_EQ(e.message(), "sync with peer \"dev-b\" failed (timeout): reply lost");
    }
    // On the client nothing may have moved: not the row, the pull cursor, the delivered position,
    // the unsent list or the time of the last sync. If one of them moved here, t2 would be missed
    // or t1 taken as confirmed.
    EXPECT_EQ(text(a, "todo", "t2", "title"), "<none>");
    EXPECT_EQ(a.peers.findById("dev-b")->pullCursor(), SyncCursor{});
    EXPECT_EQ(a.engine.deliveredTo("dev-b"), SyncCursor{});
    EXPECT_EQ(a.engine.collectUnsentOps().size(), 1u);
    EXPECT_EQ(a.peers.findById("dev-b")->lastSyncAt, 0);
    EXPECT_EQ(text(b, "todo", "t1", "title"), "from a"); // the server had applied it

    net.dropReply = false;
    const SyncRunResult again = a.syncWith(b);
    // The operation for t1 goes out again because its delivery was never confirmed. The server
    // already holds it and records no conflict for the repeat; the one applied operation is t2
    // arriving at the client.
    EXPECT_EQ(again.pushed, 1);
    EXPECT_EQ(again.pulled, 1);
    EXPECT_EQ(again.applied, 1);
    EXPECT_EQ(text(a, "todo", "t2", "title"), "from b");
    EXPECT_TRUE(a.engine.collectUnsentOps().empty());
    EXPECT_EQ(b.engine.listConflicts().size(), 0u);
    // Now both sides know each other's positions: the next run moves nothing.
    EXPECT_EQ(a.syncWith(b), (SyncRunResult{0, 0, 0, 0, 0, {a.engine.readLocalOps({}).back().lamport, "dev-a"}}));
}

TEST_F(SyncEngineRunTest, UnnamedCallerIsAnsweredWithoutSavingACursor) {
    write(b, "todo", "t0", {{"title", "server row"}});
    // The operation comes from dev-z, which is not among b's paired devices, and the request
    // carries an empty caller name.
    const SyncOp op{"todo", "t1", "upsert", {{"title", "x"}}, 7, "dev-z", start + 50};
    const SyncResponse reply = b.engine.handleIncoming({1, {}, {op}}, "");
    EXPECT_TRUE(reply.ok);
    // The reply acknowledges the operation at its own position, 7 and dev-z, and carries one
    // operation back although b now holds two rows: what the caller has just sent is not echoed.
    EXPECT_EQ(reply.cursor, (SyncCursor{7, "dev-z"}));
    EXPECT_EQ(reply.applied, 1);
    EXPECT_EQ(reply.ops.size(), 1u);
    // A second unnamed request starts from an empty cursor again, so position 7 was used for the
    // first reply and not kept. The loop below checks that no paired peer's cursor took it either.
    EXPECT_EQ(b.engine.handleIncoming({1, {}, {}}, "").cursor, SyncCursor{});
    for (const auto& peer : b.peers.listPeers()) EXPECT_EQ(peer.pullCursor(), SyncCursor{}) << peer.id;
}

TEST_F(SyncEngineRunTest, RejectedBatchMovesNothing) {
    struct Refusing : SyncTransport {
        QFuture<SyncResult> sync(const SyncCursor&, const std::vector<SyncOp>&) override {
            // The exchange itself succeeds and the refusal is in the value: ok is false and the
            // error text becomes the code of the run's exception. A channel failure, by contrast,
            // is reported as internal_error.
            return QtFuture::makeReadyFuture(SyncResult{false, {}, std::nullopt, {}, std::string("unauthorized")});
        }
    };
    // This engine works on a's own database, writer and peers, so the state read through a.engine
    // afterwards is what this run left behind.
    SyncEngine engine(*a.db, [] { return std::string("CODE"); }, a.writer, a.peers,
                      [](const SyncPeerRow&, const std::string&, const std::string&, const Bytes&) {
                          return std::make_unique<Refusing>();
                      },
                      nullptr);
    write(a, "todo", "t1", {{"title", "x"}});
    try {
        engine.syncWithPeer(*a.peers.findById("dev-b")).result();
        FAIL() << "no error";
    } catch (const SyncRunException& e) {
        EXPECT_EQ(e.code(), "unauthorized");
        EXPECT_EQ(e.message(), "peer \"dev-b\" rejected the batch");
    }
    EXPECT_EQ(a.engine.deliveredTo("dev-b"), SyncCursor{});
    EXPECT_EQ(a.peers.findById("dev-b")->lastSyncAt, 0);
}

// A transport that could not read everything holds the saved pull cursor at its limit, and
// hears that the answer was applied only when it was.
TEST_F(SyncEngineRunTest, PullLimitHoldsTheCursorAndOnlyAnAppliedAnswerIsReported) {
    struct Limited : SyncTransport {
        // The engine owns the transport, so the counter lives in the test and is reached by
        // pointer; it can still be read once the transport is gone.
        SyncResult reply;
        int* applied;
        Limited(SyncResult r, int* a) : reply(std::move(r)), applied(a) {}
        QFuture<SyncResult> sync(const SyncCursor&, const std::vector<SyncOp>&) override {
            return QtFuture::makeReadyFuture(reply);
        }
        void exchangeApplied() override { ++*applied; }
    };
    for (const char* id : {"t1", "t2", "t3"}) write(b, "todo", id, {{"title", id}});
    const std::vector<SyncOp> fromB = b.engine.readLocalOps({});
    ASSERT_EQ(fromB.size(), 3u);
    // The limit is the position of the first of the three operations, so the answer reaches
    // further than the cursor may go.
    const SyncCursor limit{fromB[0].lamport, fromB[0].deviceId};
    // The rejected pass has to come first. It applies nothing, so the accepted pass still finds
    // all three operations new and can count 3.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "accepted" : "rejected");
        int applied = 0;
        SyncResult reply{ok, {}, SyncCursor{}, fromB, std::nullopt, limit};
        SyncEngine engine(*a.db, [] { return std::string("CODE"); }, a.writer, a.peers,
                          [&](const SyncPeerRow&, const std::string&, const std::string&, const Bytes&) {
                              return std::make_unique<Limited>(reply, &applied);
                          },
                          nullptr);
        QFuture<SyncRunResult> run = engine.syncWithPeer(*a.peers.findById("dev-b"));
        // The transport returns a ready future, so the run is complete when syncWithPeer returns
        // and no event loop is needed.
        ASSERT_TRUE(run.isFinished());
        if (!ok) {
            EXPECT_THROW(run.result(), SyncRunException);
            EXPECT_EQ(applied, 0);
            continue;
        }
        EXPECT_EQ(run.result().applied, 3);
        EXPECT_EQ(applied, 1);
        // All three rows were applied, yet the cursor stops at the first operation. A later pull
        // therefore asks again from there and cannot miss what the transport failed to read.
        EXPECT_EQ(a.peers.findById("dev-b")->pullCursor(), limit);
    }
}

// A network transport answers later, on the event loop: the run must not wait for it, and
// its transport must live until the answer has been handled.
TEST_F(SyncEngineRunTest, RunFinishesWhenTheLateAnswerArrives) {
    // Reports its own lifetime through alive, which the constructor sets and the destructor
    // clears. The promise belongs to the test, so the test decides when the answer comes.
    struct Late : SyncTransport {
        QPromise<SyncResult>* promise;
        bool* alive;
        Late(QPromise<SyncResult>* p, bool* a) : promise(p), alive(a) { *alive = true; }
        ~Late() override { *alive = false; }
        QFuture<SyncResult> sync(const SyncCursor&, const std::vector<SyncOp>&) override {
            promise->start();
            return promise->future();
        }
    };
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "channel failure" : "answer");
        // The promise and the flag are declared before the engine because the transport keeps
        // pointers to both; they must outlive it.
        QPromise<SyncResult> promise;
        bool alive = false;
        SyncEngine engine(*a.db, [] { return std::string("CODE"); }, a.writer, a.peers,
                          [&](const SyncPeerRow&, const std::string&, const std::string&, const Bytes&) {
                              return std::make_unique<Late>(&promise, &alive);
                          },
                          nullptr);
        // Each pass writes a new row, since the first pass gets t1 acknowledged and would leave
        // the second with nothing to push.
        write(a, "todo", fails ? "t2" : "t1", {{"title", "x"}});
        QFuture<SyncRunResult> run = engine.syncWithPeer(*a.peers.findById("dev-b"));
        EXPECT_FALSE(run.isFinished());
        EXPECT_TRUE(alive);
        if (fails) {
            promise.setException(std::make_exception_ptr(
                SyncChannelException(SyncErrorKind::timeout, "no answer in 5000 ms")));
        } else {
            // The acknowledgement names the newest local operation, which is what lets deliveredTo
            // advance to it below.
            const SyncOp last = engine.readLocalOps({}).back();
            const SyncCursor ack{last.lamport, last.deviceId};
            promise.addResult(SyncResult{true, ack, std::nullopt, {}, std::nullopt});
        }
        // In both branches finish() completes the future. The rest of the run happens inside this
        // call, so the checks can follow directly without spinning an event loop.
        promise.finish();
        ASSERT_TRUE(run.isFinished());
        EXPECT_FALSE(alive);
        if (fails) {
            try {
                run.result();
                FAIL() << "no error";
            } catch (const SyncRunException& e) {
                EXPECT_EQ(e.code(), "internal_error");
                EXPECT_EQ(e.message(), "sync with peer \"dev-b\" failed (timeout): no answer in 5000 ms");
            }
        } else {
            EXPECT_EQ(run.result().pushed, 1);
            const SyncOp last = engine.readLocalOps({}).back();
            EXPECT_EQ(engine.deliveredTo("dev-b"), (SyncCursor{last.lamport, last.deviceId}));
        }
    }
}

TEST_F(SyncEngineRunTest, CheckinWaitsForItsHabit) {
    // The habit reaches A from C; A's check-in reaches B before the habit does.
    write(c, "habit", "h1", {{"name", "Run"}, {"start_date", "2025-06-01"}});
    a.syncWith(c);
    write(a, "habit_checkin", "k1", {{"habit_id", "h1"}, {"date", "2025-06-16"}});
    write(a, "todo", "t1", {{"title", "also"}});
    const SyncRunResult first = b.syncWith(a);
    // The counts cover the to-do and the check-in only. A does not pass on the habit it took from
    // C, so B has no h1 for the check-in to refer to.
    EXPECT_EQ(first.applied, 1);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(text(b, "todo", "t1", "title"), "also");
    EXPECT_EQ(text(b, "habit_checkin", "k1", "date"), "<none>");
    ASSERT_EQ(b.engine.listConflicts().size(), 1u);
    // A refused operation is listed as a conflict under this reserved name instead of a real
    // column.
    EXPECT_EQ(b.engine.listConflicts()[0].fieldName, "__apply_failed__");
    // The pull cursor went past the check-in all the same.
    EXPECT_EQ(b.peers.findById("dev-a")->pullCursor(), (SyncCursor{a.engine.readLocalOps({}).back().lamport, "dev-a"}));

    // C brings the habit, and B then retries the check-in from what it had stored itself. A would
    // not send it again, because B's cursor for A is already past it. Success clears both the
    // conflict and the stored refusal.
    b.syncWith(c);
    EXPECT_EQ(text(b, "habit_checkin", "k1", "habit_id"), "h1");
    EXPECT_TRUE(b.engine.listConflicts().empty());
    EXPECT_FALSE(b.db->selectFirst("SELECT id FROM sync_state WHERE id LIKE 'sync_refused|%'"));
}

TEST_F(SyncEngineRunTest, ConcurrentEditsOfTwoFieldsBothSurvive) {
    write(a, "todo", "t1", {{"title", "first"}, {"detail", ""}});
    a.syncWith(b);
    write(a, "todo", "t1", {{"title", "title by a"}});
    write(b, "todo", "t1", {{"detail", "detail by b"}});
    // One run settles both sides: the push carries a's title and the answer carries b's detail.
    // Fields are merged one by one, so neither edit counts as a conflict.
    const SyncRunResult result = a.syncWith(b);
    EXPECT_EQ(result.conflicts, 0);
    for (SyncDevice* d : {&a, &b}) {
        EXPECT_EQ(text(*d, "todo", "t1", "title"), "title by a") << d->id;
        EXPECT_EQ(text(*d, "todo", "t1", "detail"), "detail by b") << d->id;
    }
}

TEST_F(SyncEngineRunTest, ServerTakesTheClientsChangeOfItsOwnRow) {
    write(b, "todo", "t1", {{"title", "server"}});
    a.syncWith(b);
    // The client edits after taking the server's value, so this is a successor of that value and
    // not a concurrent edit. It must win without a conflict on either side.
    write(a, "todo", "t1", {{"title", "client"}});
    const SyncRunResult result = a.syncWith(b);
    EXPECT_EQ(result.conflicts, 0);
    EXPECT_EQ(text(b, "todo", "t1", "title"), "client");
    EXPECT_TRUE(b.engine.listConflicts().empty());
    EXPECT_TRUE(a.engine.listConflicts().empty());
}

TEST_F(SyncEngineRunTest, DayLogMadeOnBothDevicesTakesTheLaterReview) {
    write(a, "day_log", "log-a", {{"date", "2025-06-16"}});
    write(b, "day_log", "log-b", {{"date", "2025-06-16"}});
    // Two rows with different ids share one date. They become one row, and each device keeps its
    // own id: a change to log-a lands in log-b on the other side, which is why the count on b
    // stays 1.
    a.syncWith(b);
    write(a, "day_log", "log-a", {{"good", "ran 5 km"}});
    a.syncWith(b);
    EXPECT_EQ(text(b, "day_log", "log-b", "good"), "ran 5 km");
    EXPECT_EQ(b.db->selectFirst("SELECT COUNT(*) AS n FROM day_log")->integer("n"), 1);
    // The other way round: B reviews its row, A gets it through the alias.
    write(b, "day_log", "log-b", {{"improve", "sleep"}});
    a.syncWith(b);
    EXPECT_EQ(text(a, "day_log", "log-a", "improve"), "sleep");
}

TEST_F(SyncEngineRunTest, OneFieldEditedOnBothEndsWithTheLaterStampOnBoth) {
    write(a, "todo", "t1", {{"title", "base"}});
    a.syncWith(b);
    // The stamps are start + 2 for a's edit and start + 3 for b's, both made on the base value
    // from start + 1. The later one wins on both devices.
    write(a, "todo", "t1", {{"title", "older by a"}});
    write(b, "todo", "t1", {{"title", "newer by b"}});
    const SyncRunResult first = a.syncWith(b);
    EXPECT_EQ(first.conflicts, 1);
    // The repeated run must not add a second conflict; the size check below expects exactly one on
    // each device.
    a.syncWith(b);
    for (SyncDevice* d : {&a, &b}) {
        EXPECT_EQ(text(*d, "todo", "t1", "title"), "newer by b") << d->id;
        auto conflicts = d->engine.listConflicts();
        ASSERT_EQ(conflicts.size(), 1u) << d->id;
        EXPECT_EQ(conflicts[0].fieldName, "title");
    }
    // Each side records the value the other one sent, whether it won or lost. The values are kept
    // as JSON text, hence the inner quotes.
    EXPECT_EQ(a.engine.listConflicts()[0].remoteValue, "\"newer by b\"");
    EXPECT_EQ(b.engine.listConflicts()[0].remoteValue, "\"older by a\"");
    // A third run changes nothing further.
    const std::string before = text(a, "todo", "t1", "rev") + text(b, "todo", "t1", "rev");
    a.syncWith(b);
    EXPECT_EQ(text(a, "todo", "t1", "rev") + text(b, "todo", "t1", "rev"), before);
}

// A overwrites B's value in the millisecond B wrote it, after taking it: the overwrite comes
// later, though B's device id sorts after A's.
TEST_F(SyncEngineRunTest, OverwriteInTheSameMillisecondAfterTakingTheValueWinsOnBoth) {
    write(a, "todo", "t1", {{"title", "base"}});
    a.syncWith(b);
    write(b, "todo", "t1", {{"title", "by b"}});
    a.syncWith(b);
    ASSERT_EQ(text(a, "todo", "t1", "title"), "by b");
    // Calls the device directly, because the fixture's write would advance the clock by a
    // millisecond and there would be no tie.
    a.write("todo", "t1", {{"title", "by a"}}); // same millisecond
    a.syncWith(b);
    b.syncWith(a);
    for (SyncDevice* d : {&a, &b}) EXPECT_EQ(text(*d, "todo", "t1", "title"), "by a") << d->id;
}

// C's first change of the setting names no key, so A refuses it until some later insert
// retries it; by then C's later write of the value is A's conflict and must stay so. A's own
// write lies between C's two.
TEST_F(SyncEngineRunTest, RetriedOlderChangeLeavesThePeersLaterConflict) {
    write(b, "settings", "s-b", {{"key", "lang"}, {"value", "omega"}});
    b.syncWith(c);
    // A has no row s-b, so without the key it cannot tell which setting this value belongs to. The
    // stamps run omega 1, gamma 2, alpha 3, beta 4, counted in milliseconds after start.
    write(c, "settings", "s-b", {{"value", "gamma"}});
    write(a, "settings", "s-a", {{"key", "lang"}, {"value", "alpha"}});
    write(c, "settings", "s-b", {{"key", "lang"}, {"value", "beta"}});
    // C loses both replies, so A's write stays unsent to C while A takes C's changes.
    net.dropReply = true;
    EXPECT_THROW(c.syncWith(a), SyncRunException);
    // Confirms that A has stored the refused change; without it there would be nothing to retry
    // and the test would prove nothing.
    ASSERT_TRUE(a.db->selectFirst("SELECT id FROM sync_state WHERE id LIKE 'sync_refused|%'"));
    // The to-do has nothing to do with settings. Its insert on A is what sets off the retry of
    // gamma, after beta has already been taken.
    write(c, "todo", "t1", {{"title", "retries the refused change"}});
    EXPECT_THROW(c.syncWith(a), SyncRunException);
    net.dropReply = false;
    // Replies arrive again, and two rounds in both directions let the two devices settle on beta,
    // the latest of the stamps.
    for (int i = 0; i < 2; ++i) {
        a.syncWith(c);
        c.syncWith(a);
    }
    EXPECT_EQ(text(a, "settings", "s-a", "value"), "beta");
    EXPECT_EQ(text(c, "settings", "s-b", "value"), "beta");
}

TEST_F(SyncEngineRunTest, SecondPeerReceivesWhatTheFirstTook) {
    write(a, "todo", "t1", {{"title", "for everyone"}});
    EXPECT_EQ(a.syncWith(b).pushed, 1);
    // Delivery is tracked for each peer: the push to b leaves the operation unsent for c, and the
    // last run finds nothing more for b.
    EXPECT_EQ(a.syncWith(c).pushed, 1);
    EXPECT_EQ(text(c, "todo", "t1", "title"), "for everyone");
    EXPECT_EQ(a.syncWith(b).pushed, 0);
}

// A faulty peer's operation with the largest Lamport number: refused, it neither stops this
// device's writes nor moves a cursor past the peer's later operations, on either side.
TEST_F(SyncEngineRunTest, ImplausibleLamportNeitherStopsWritesNorSkipsLaterOperations) {
    write(b, "todo", "t1", {{"title", "first"}});
    // Goes straight into the log, past the writer. One more than this Lamport number overflows, so
    // a device that adopted it could not number its next write.
    b.db->execute("INSERT INTO oplog (entity_table, entity_id, op, payload, lamport, device_id, created_at) "
                  "VALUES ('todo', 'bad', 'upsert', '{\"title\":\"bad\"}', ?1, 'dev-b', ?2)",
                  {std::numeric_limits<std::int64_t>::max(), start + 5});
    const SyncRunResult first = a.syncWith(b);
    EXPECT_EQ(first.pulled, 2);
    EXPECT_EQ(first.applied, 1);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(text(a, "todo", "bad", "title"), "<none>");
    // The cursor stays at the first operation. Had it moved to the maximum, t2 would sort before
    // it and would not be fetched.
    EXPECT_EQ(a.peers.findById("dev-b")->pullCursor().lamport, 1);
    EXPECT_NO_THROW(write(a, "todo", "mine", {{"title", "a writes on"}}));
    EXPECT_LT(a.writer->currentLamport(), SyncEngine::lamportLimit);

    write(b, "todo", "t2", {{"title", "later"}});
    a.syncWith(b);
    EXPECT_EQ(text(a, "todo", "t2", "title"), "later");

    // The same operation sent to a server.
    const SyncOp bad{"todo", "bad2", "upsert", {{"title", "bad"}}, std::numeric_limits<std::int64_t>::max(), "dev-a",
                     start + 9};
    // The server side keeps the same rule: the operation is not acknowledged in the reply and the
    // saved cursor for dev-a stays empty.
    const SyncResponse reply = c.engine.handleIncoming({1, {}, {bad}}, "dev-a");
    EXPECT_EQ(reply.cursor, SyncCursor{});
    EXPECT_EQ(c.peers.findById("dev-a")->pullCursor(), SyncCursor{});
    EXPECT_NO_THROW(write(c, "todo", "own", {{"title", "c writes on"}}));
}

} // namespace
} // namespace zp
