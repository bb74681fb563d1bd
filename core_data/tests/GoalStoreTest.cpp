/*
 * Checks GoalStore and the views built on it: creating, updating, deleting and linking goals, the
 * lists and their order, execution statistics, weekly drafts and the year view. Writes go through
 * the store, and the tests then compare the row, its rev and the newest log payload, as other
 * devices learn of a change from the log. Rows that the store would never write are planted with
 * raw SQL, to show how unknown kinds, statuses and link codes are read. The store, the database,
 * the log and the clock belong to one fixture, so a test has to move the clock itself when
 * creation order matters.
 */
#include "core_data/stores/GoalStore.h"
#include "core_data/stores/GoalYearView.h"
#include "core_data/tests/RepositoryFixture.h"

#include "tests/support/LocalZone.h"

#include <QTimeZone>

using namespace zp;
using zp::test::RepositoryTest;

namespace {

// Milliseconds since the epoch for a UTC date and time, whatever the local zone of the machine is.
std::int64_t utcMillis(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

class GoalStoreTest : public RepositoryTest {
protected:
    GoalStore store{repos};
    const GoalPeriod week = GoalPeriod::week(2025, 23); // Mon 2025-06-02 .. Sun 2025-06-08

    // Reads the table directly, so it also finds soft-deleted goals, which findGoal hides. The id
    // must exist, as the result is dereferenced unchecked.
    GoalData row(const std::string& id) { return *db->goal().findById(id); }
    // The payload of the newest log row.
    std::string lastPayload() { return log().back().payload.value_or(""); }

    // Each goal a millisecond after the one before, so that list order is known.
    std::string make(GoalKind kind, const std::string& title, const NewGoal& fields = {}) {
        clock.advanceMillis(1);
        return store.createGoal(kind, title, fields);
    }
    std::string weekly(const std::string& title, std::int64_t periodStart) {
        return make(GoalKind::weekly, title, {.periodStart = periodStart});
    }
    // Writes the plan item with raw SQL, which leaves no log row and lets a test use a status
    // outside the known ones, such as 'someday'.
    void planItem(const std::string& id, const std::string& date, const std::string& status) {
        unchecked("INSERT INTO plan_item (id, date, title, status, created_at, updated_at, origin_device_id) "
                  "VALUES (?, ?, 'item', ?, 0, 0, 'dev-b')",
                  {id, date, status});
    }
    // Rows only another program could have written: the table's checks are off meanwhile.
    void unchecked(const std::string& sql, const Params& params = {}) {
        db->execute("PRAGMA ignore_check_constraints = ON");
        db->execute(sql, params);
        db->execute("PRAGMA ignore_check_constraints = OFF");
    }
    // The kind is stored as given, known or not. With created_at at 1 a planted goal sorts before
    // those made at the fixture's clock, unless a test changes the stamp.
    void plantGoal(const std::string& id, const std::string& kind, std::int64_t periodStart = 0) {
        unchecked("INSERT INTO goal (id, kind, title, period_start, created_at, updated_at, origin_device_id) "
                  "VALUES (?, ?, 'planted', ?, 1, 1, 'dev-b')",
                  {id, kind, periodStart});
    }
};

} // namespace

TEST_F(GoalStoreTest, CreateLogsItsKeysThenWhatDiffersFromTheDefaults) {
    const std::string id = store.createGoal(GoalKind::weekly, "  Run ",
                                            {.note = "5 km", .periodStart = week.startMillis(),
                                             .periodEnd = week.endMillis()});
    const GoalData stored = row(id);
    EXPECT_EQ(stored.title, "Run");
    EXPECT_EQ(stored.status, "active");
    EXPECT_EQ(stored.rev, 1);
    EXPECT_EQ(stored.originDeviceId, "dev-a");
    EXPECT_EQ(stored.createdAt, start);
    // Kind, title, period_start and status are logged in any case; the other columns follow only
    // if they differ from their defaults. The period runs from Monday 00:00 UTC to 604799999 ms
    // later, the last millisecond of Sunday.
    EXPECT_EQ(lastPayload(), R"({"kind":"weekly","title":"Run","period_start":1748822400000,"status":"active",)"
                             R"("note":"5 km","period_end":1749427199999})");
    EXPECT_EQ(log().back().op, "upsert");
    EXPECT_EQ(log().back().entityId, id);

    store.createGoal(GoalKind::brand, "Me", {.status = GoalStatus::draft});
    // The zero period_start is a default and is logged all the same, as it is one of the fixed
    // keys.
    EXPECT_EQ(lastPayload(), R"({"kind":"brand","title":"Me","period_start":0,"status":"draft"})");
}

// One goal through a run of updates; each step logs exactly what it changed, or nothing.
TEST_F(GoalStoreTest, UpdatesLogExactlyTheChangedColumns) {
    const std::string id = store.createGoal(GoalKind::monthly, "Run", {.note = "n", .periodStart = 100});
    struct Step {
        const char* name;
        GoalUpdate update;
        const char* payload; // nullptr: nothing written
        // Lets a step change the row behind the store's back. It runs before the row and the log
        // size are noted, so its own change isn't counted as the update's.
        std::function<void()> before = [] {};
    };
    // The steps build on each other, so their order matters. Each moves the clock by a second: the
    // third one, which closes the goal, gets the stamp 1750000003000, and closing it again keeps
    // that stamp. Clearing a field wins over a value given for it in the same update. A stored
    // quadrant of 7 is out of range and is reset to null by the next real write. Clearing domain
    // and parentId logs nothing in the last step, since both are already null.
    const std::vector<Step> steps = {
        {"stored values", {.title = "Run", .note = "n", .periodStart = 100, .status = GoalStatus::active}, nullptr},
        {"blank-padded stored title", {.title = "  Run "}, nullptr},
        {"to done", {.status = GoalStatus::done}, R"({"status":"done","archived_at":1750000003000})"},
        {"done again keeps the stamp", {.status = GoalStatus::done}, nullptr},
        {"back to active", {.status = GoalStatus::active}, R"({"status":"active","archived_at":null})"},
        {"given and cleared", {.note = "new", .clear = {GoalField::note}}, R"({"note":null})"},
        {"title trimmed", {.title = " Walk "}, R"({"title":"Walk"})"},
        {"quadrant out of range",
         {.title = "Swim"},
         R"({"title":"Swim","quadrant":null})",
         [&] { unchecked("UPDATE goal SET quadrant = 7 WHERE id = ?", {id}); }},
        {"period and clear together",
         {.horizon = GoalHorizon::mid, .periodEnd = 200, .clear = {GoalField::domain, GoalField::parentId}},
         R"({"horizon":3,"period_end":200})"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        clock.advanceMillis(1000);
        step.before();
        const GoalData held = row(id);
        const std::size_t rows = log().size();
        store.updateGoal(id, step.update);
        if (!step.payload) {
            // An update without effect leaves rev and updatedAt alone too, as the whole row is
            // compared.
            EXPECT_EQ(log().size(), rows);
            EXPECT_EQ(row(id), held);
            continue;
        }
        // Must hold before the payload is read, or lastPayload would show the row of an earlier
        // step.
        ASSERT_EQ(log().size(), rows + 1);
        EXPECT_EQ(lastPayload(), step.payload);
        EXPECT_EQ(row(id).rev, held.rev + 1);
        EXPECT_EQ(row(id).updatedAt, clock.millis());
    }
    const GoalData last = row(id);
    EXPECT_EQ(last.title, "Swim");
    EXPECT_EQ(last.note, std::nullopt);
    EXPECT_EQ(last.quadrant, std::nullopt);
    EXPECT_EQ(last.archivedAt, std::nullopt);
}

TEST_F(GoalStoreTest, RefusalsChangeNothing) {
    const std::string id = store.createGoal(GoalKind::yearly, "Year", {.periodStart = 100});
    const std::string gone = store.createGoal(GoalKind::yearly, "Gone");
    store.deleteGoal(gone);
    EXPECT_EQ(log().back().op, "delete");
    // Deletion is soft: the row stays, gets the stamp of the clock, which hasn't moved, and its
    // rev goes from 1 to 2.
    EXPECT_EQ(row(gone).deletedAt, start);
    EXPECT_EQ(row(gone).rev, 2);
    EXPECT_FALSE(store.findGoal(gone));

    // Each entry pairs a call with the text of the exception it must raise. The update to an end
    // of 99 is refused because it is checked against the stored start of 100, though the update
    // itself names no start. A deleted goal and an id that never existed are refused in the same
    // way.
    expectRefusals({
        {"blank title", [&] { store.createGoal(GoalKind::yearly, "  "); }, "DomainValidationException: title 不能为空"},
        {"blank title on update", [&] { store.updateGoal(id, {.title = " "}); },
         "DomainValidationException: title 不能为空"},
        {"end before start", [&] { store.createGoal(GoalKind::yearly, "Y", {.periodStart = 10, .periodEnd = 9}); },
         "DomainValidationException: period_end 不能早于 period_start"},
        {"end before start on update", [&] { store.updateGoal(id, {.periodEnd = 99}); },
         "DomainValidationException: period_end 不能早于 period_start"},
        {"linked to itself", [&] { store.link(id, GoalTargetType::goal, id, GoalRelation::serves); },
         "DomainValidationException: 目标不能关联自己"},
        {"update of a deleted goal", [&] { store.updateGoal(gone, {.title = "x"}); },
         "GoalMissingException(id: " + gone + ")"},
        {"delete of a deleted goal", [&] { store.deleteGoal(gone); }, "GoalMissingException(id: " + gone + ")"},
        {"unknown id", [&] { store.deleteGoal("nope"); }, "GoalMissingException(id: nope)"},
    });
}

TEST_F(GoalStoreTest, ALinkKeepsOneRowPerTarget) {
    const std::string goal = weekly("Week", week.startMillis());
    const std::string month = store.createGoal(GoalKind::monthly, "Month");

    const std::string first = store.link(goal, GoalTargetType::goal, month, GoalRelation::serves);
    EXPECT_EQ(lastPayload(), R"({"goal_id":")" + goal + R"(","target_type":"goal","target_id":")" + month +
                                 R"(","relation":"serves"})");
    clock.advanceMillis(5);
    // Linking again returns the same id but still counts as a write: relation is logged and rev
    // goes up, unlike an update of a goal with equal values.
    EXPECT_EQ(store.link(goal, GoalTargetType::goal, month, GoalRelation::serves), first);
    EXPECT_EQ(lastPayload(), R"({"relation":"serves"})");
    EXPECT_EQ(db->goalLink().findById(first)->rev, 2);
    EXPECT_EQ(db->goalLink().findById(first)->updatedAt, clock.millis());

    // Soft-deletes the link with raw SQL. Linking once more must revive this row under its old id,
    // and the payload must carry the null deleted_at so that peers revive it as well.
    db->execute("UPDATE goal_link SET deleted_at = 7 WHERE id = ?", {first});
    EXPECT_TRUE(store.servedGoals(goal).empty());
    EXPECT_EQ(store.link(goal, GoalTargetType::goal, month, GoalRelation::serves), first);
    EXPECT_EQ(lastPayload(), R"({"relation":"serves","deleted_at":null})");
    EXPECT_EQ(db->goalLink().findById(first)->deletedAt, std::nullopt);

    // The relation isn't part of what identifies a link, so tracks replaces serves in the same row
    // and the goal no longer serves the month.
    EXPECT_EQ(store.link(goal, GoalTargetType::goal, month, GoalRelation::tracks), first);
    EXPECT_EQ(db->goalLink().count(), 1);
    EXPECT_EQ(store.listLinks(goal), (std::vector<GoalLinkRow>{{GoalTargetType::goal, month, GoalRelation::tracks}}));
    EXPECT_TRUE(store.listLinks(goal, GoalRelation::serves).empty());
    EXPECT_TRUE(store.servedGoals(goal).empty());
}

// Copies of one link can arrive from two devices into a file without the unique key.
TEST_F(GoalStoreTest, CopiesOfALinkFromPeersAreFoldedIntoTheOldest) {
    std::string sql = db->goalLink().createTableStatement();
    const std::string unique = ", CONSTRAINT goal_link_target_unique UNIQUE (goal_id, target_type, target_id)";
    // Erasing at npos would throw, so a changed wording of the constraint stops the test here with
    // a clearer message.
    ASSERT_NE(sql.find(unique), std::string::npos);
    sql.erase(sql.find(unique), unique.size());
    // Rebuilds the table without the unique key before the test has made any link, so no rows are
    // lost.
    db->executeScript("DROP TABLE goal_link; " + sql);

    const std::string goal = weekly("Week", week.startMillis());
    const std::string month = store.createGoal(GoalKind::monthly, "Month");
    // The copy inserted first is the younger one: peer-a has 200 and peer-b has 100. Neither
    // insertion order nor id order would therefore pick the right survivor.
    for (const auto& [id, created] : {std::pair<std::string, std::int64_t>{"peer-a", 200}, {"peer-b", 100}})
        db->execute("INSERT INTO goal_link (id, goal_id, target_type, target_id, relation, created_at, updated_at, "
                    "origin_device_id) VALUES (?, ?, 'goal', ?, 'serves', ?, ?, 'dev-b')",
                    {id, goal, month, created, created});
    // Reading already shows the target once, while both copies are still live.
    ASSERT_EQ(store.servedGoals(goal).size(), 1u);

    const std::size_t rows = log().size();
    EXPECT_EQ(store.link(goal, GoalTargetType::goal, month, GoalRelation::serves), "peer-b");
    EXPECT_EQ(db->goalLink().findById("peer-b")->deletedAt, std::nullopt);
    EXPECT_EQ(db->goalLink().findById("peer-a")->deletedAt, clock.millis());
    const auto written = log();
    // One call writes two log rows: the surviving link first, then the deletion of the other copy,
    // so that peers fold their copies too.
    ASSERT_EQ(written.size(), rows + 2);
    EXPECT_EQ(written[rows].entityId, "peer-b");
    EXPECT_EQ(written[rows + 1].entityId, "peer-a");
    EXPECT_EQ(written[rows + 1].op, "delete");
    EXPECT_EQ(store.servedGoals(goal).size(), 1u);
}

TEST_F(GoalStoreTest, RowsOfAnUnknownKindAreLeftOutAndReportedOnce) {
    std::vector<std::string> lines;
    // Keeps the diagnostic lines, so that the end of the test can count the reports.
    db->setDiagnosticSink([&](const std::string& line) { lines.push_back(line); });
    plantGoal("g-vision", "vision", week.startMillis());
    const std::string goal = weekly("Week", week.startMillis());
    // The link can be made although the store can't read the kind of its target.
    store.link(goal, GoalTargetType::goal, "g-vision", GoalRelation::serves);

    EXPECT_EQ(store.listGoals().size(), 1u);
    EXPECT_EQ(store.listGoals({.period = week}).size(), 1u);
    EXPECT_FALSE(store.findGoal("g-vision"));
    const GoalWeekView view = store.weekView(week);
    ASSERT_EQ(view.items.size(), 1u);
    EXPECT_EQ(view.items[0].servedGoal, std::nullopt);
    // The stats go by the link and not by its target, so the goal counts as placed even though
    // servedGoal is empty.
    EXPECT_FALSE(view.items[0].stats.unplaced); // the link is there, its target unreadable
    EXPECT_TRUE(loadGoalServesIndex(store, store.listGoals()).children.empty());
    // To the writing calls such a goal is missing, which keeps this program from changing a row it
    // doesn't understand.
    EXPECT_THROW(store.updateGoal("g-vision", {.title = "x"}), GoalMissingException);
    EXPECT_THROW(store.deleteGoal("g-vision"), GoalMissingException);
    // Several of the reads above meet the same row, yet it is reported a single time.
    EXPECT_EQ(lines, std::vector<std::string>{"goal.kind.unknown=g-vision:vision"});
}

TEST_F(GoalStoreTest, ListsAndTheWeekViewOrder) {
    const std::int64_t monday = week.startMillis();
    // Two days after Monday, which is inside the week but not at its start.
    const std::int64_t wednesday = monday + 2 * 86'400'000LL;
    const std::string late = weekly("Midweek", wednesday);
    const GoalPeriod june = GoalPeriod::month(2025, 6);
    const std::string month = make(GoalKind::monthly, "June", {.periodStart = june.startMillis()});
    make(GoalKind::monthly, "Mid-June", {.periodStart = june.startMillis() + 1});
    // Sets quadrant and letter with raw SQL after creation; an empty optional or a null pointer
    // becomes SQL NULL.
    auto planted = [&](const std::string& title, std::optional<int> quadrant, const char* abc) {
        const std::string id = weekly(title, monday);
        db->execute("UPDATE goal SET quadrant = ?, priority_abc = ? WHERE id = ?",
                    {quadrant ? SqlValue(std::int64_t{*quadrant}) : SqlValue(),
                     abc ? SqlValue(std::string(abc)) : SqlValue(), id});
        clock.advanceMillis(1);
        return id;
    };
    // Made in an order that no sort key follows.
    const std::string none = planted("a none", std::nullopt, nullptr);
    const std::string lower = planted("b", 2, "A");
    const std::string q3a = planted("c", 3, "A");
    const std::string upper = planted("B", 2, "A");
    const std::string q2 = planted("z", 2, nullptr);
    weekly("Next week", GoalPeriod::week(2025, 24).startMillis());

    std::vector<std::string> listed;
    for (const auto& g : store.listGoals({.kind = GoalKind::weekly, .period = week})) listed.push_back(g.id);
    // The list keeps creation order and takes a goal that starts anywhere in the period, so the
    // midweek one is included and comes first.
    EXPECT_EQ(listed, (std::vector<std::string>{late, none, lower, q3a, upper, q2}));

    std::vector<std::string> order;
    std::vector<int> numbers;
    for (const auto& item : store.weekView(week).items) {
        order.push_back(item.goal.id);
        numbers.push_back(item.order);
    }
    // The week view takes only goals that start exactly at the start of the week, so the midweek
    // one is gone. It sorts by quadrant, then by letter, then by title, with missing values last:
    // B and b share quadrant 2 and letter A, and the capital goes first; z has no letter and
    // follows them; c has an A but quadrant 3; the goal without a quadrant ends the list although
    // its title would sort first.
    EXPECT_EQ(order, (std::vector<std::string>{upper, lower, q2, q3a, none}));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(store.weekView(GoalPeriod::week(2025, 22)).items.empty());
    const auto monthGoals = store.monthView(june).goals;
    // The month view has the same rule: a goal that starts one millisecond into June is left out.
    ASSERT_EQ(monthGoals.size(), 1u);
    EXPECT_EQ(monthGoals[0].id, month);
}

TEST_F(GoalStoreTest, OpenGoalsAreTheLiveOnesNotDoneNorArchivedOfAnyPeriod) {
    const std::string past = make(GoalKind::monthly, "past", {.periodStart = utcMillis(2021, 3, 1)});
    const std::string draft = make(GoalKind::monthly, "draft", {.status = GoalStatus::draft});
    // Cancelled still counts as open here; what closes a goal is the status done or an archive
    // stamp.
    const std::string cancelled = make(GoalKind::monthly, "cancelled", {.status = GoalStatus::cancelled});
    make(GoalKind::monthly, "done", {.status = GoalStatus::done});
    make(GoalKind::yearly, "other kind");
    const std::string gone = make(GoalKind::monthly, "deleted");
    store.deleteGoal(gone);
    // What another device may send: an archive stamp on an open goal, a status of a newer version.
    const std::string stamped = make(GoalKind::monthly, "stamped");
    unchecked("UPDATE goal SET archived_at = 5 WHERE id = ?", {stamped});
    plantGoal("g-newer", "monthly");
    // An unknown status keeps the goal in the list. The far-off created_at puts it last, where the
    // planted stamp of 1 would have put it first.
    unchecked("UPDATE goal SET status = 'paused', created_at = 999999999999999 WHERE id = 'g-newer'");

    std::vector<std::string> ids;
    for (const GoalRow& g : store.openGoals(GoalKind::monthly)) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::string>{past, draft, cancelled, "g-newer"}));
    // The same goals the full list gives once the closed ones are dropped.
    std::vector<std::string> filtered;
    for (const GoalRow& g : store.listGoals({.kind = GoalKind::monthly}))
        if (g.status != GoalStatus::done && !g.archivedAt) filtered.push_back(g.id);
    EXPECT_EQ(ids, filtered);
    // The titles-only read gives the same goals in the same order.
    std::vector<GoalTitleRow> full;
    for (const GoalRow& g : store.openGoals(GoalKind::monthly)) full.push_back({g.id, g.title, g.createdAt});
    EXPECT_EQ(store.openGoalTitles(GoalKind::monthly), full);
    // No weekly goal was made, so the kind filter must leave nothing.
    EXPECT_EQ(store.openGoalTitles(GoalKind::weekly), std::vector<GoalTitleRow>{});
}

// A rail reads the first of many open goals: each page is the head of the whole list, also where
// goals of one moment have ids the database orders otherwise than the list does.
TEST_F(GoalStoreTest, AFirstPageOfOpenTitlesIsTheHeadOfTheList) {
    // Four open goals and the three planted below make seven; the closed one must not count.
    for (int i = 0; i < 4; ++i) make(GoalKind::weekly, "week " + std::to_string(i));
    make(GoalKind::weekly, "closed", {.status = GoalStatus::done});
    // U+1F600 before U+FF21 by code units, after it by bytes; "g-a" before both either way.
    for (const char* id : {"g-\xEF\xBC\xA1", "g-\xF0\x9F\x98\x80", "g-a"}) plantGoal(id, "weekly");
    // One stamp for the three planted goals leaves the id to decide their order, and 7 puts them
    // before the goals made at the clock.
    unchecked("UPDATE goal SET created_at = 7 WHERE id LIKE 'g-%'");
    const std::vector<GoalTitleRow> full = store.openGoalTitles(GoalKind::weekly);
    ASSERT_EQ(full.size(), 7u);
    // The list orders ids by UTF-16 code units, where the emoji begins with D83D and so precedes
    // FF21. By bytes it begins with F0 and follows EF, so a plain LIMIT 2 in the database would
    // return the wrong second row.
    ASSERT_EQ(full[1].id, "g-\xF0\x9F\x98\x80");
    // Covers the edges: 0 gives no rows but still reports more, 7 gives the whole list with
    // nothing more, and 8 asks for more than there is.
    for (std::size_t limit = 0; limit <= full.size() + 1; ++limit) {
        const GoalStore::TitlePage page = store.openGoalTitlesUpTo(GoalKind::weekly, limit);
        const std::size_t n = std::min(limit, full.size());
        EXPECT_EQ(page.rows, std::vector<GoalTitleRow>(full.begin(), full.begin() + std::ptrdiff_t(n))) << limit;
        EXPECT_EQ(page.more, limit < full.size()) << limit;
    }
    std::string plan;
    for (const auto& row : db->select("EXPLAIN QUERY PLAN SELECT id, title, created_at FROM goal WHERE deleted_at IS NULL "
                                      "AND kind = ?1 AND status <> 'done' AND archived_at IS NULL "
                                      "ORDER BY created_at, id LIMIT 9",
                                      {std::string("weekly")}))
        plan += row.text("detail") + "\n";
    // A covering index answers the query without visiting the table. SQLite names a temporary
    // B-tree when it has to sort, so its absence shows that the rows leave the index already in
    // order.
    EXPECT_NE(plan.find("COVERING INDEX zp_goal_open_order"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

// Years of closed weekly goals stay out of the read the rails make at start.
TEST_F(GoalStoreTest, OpenGoalsComeThroughTheOpenGoalIndex) {
    std::string plan;
    for (const auto& row : db->select("EXPLAIN QUERY PLAN SELECT * FROM goal WHERE deleted_at IS NULL AND kind = ? "
                                      "AND status <> 'done' AND archived_at IS NULL",
                                      {std::string("weekly")}))
        plan += row.text("detail") + "\n";
    // The plan is taken for the statement written out here. It selects whole rows, so the index
    // only has to find them and needn't cover them.
    EXPECT_NE(plan.find("zp_goal_open_kind"), std::string::npos) << plan;
}

TEST_F(GoalStoreTest, ExecutionStatisticsCountTrackedPlanItemsOfThePeriod) {
    const std::string goal = weekly("Week", week.startMillis());
    // The items probe the edges of the week: 2 June is its first day and 8 June its last, both
    // inside, while 9 June is already outside.
    planItem("p-pending", "2025-06-02", "pending");
    planItem("p-done", "2025-06-08", "done");
    planItem("p-cancelled", "2025-06-04", "cancelled");
    planItem("p-next", "2025-06-09", "done");
    planItem("p-odd", "2025-06-05", "someday");
    for (const char* id : {"p-pending", "p-done", "p-cancelled", "p-next"})
        store.link(goal, GoalTargetType::planItem, id, GoalRelation::tracks);
    // A target type of a newer device reads as a plan item: p-done is tracked twice.
    unchecked("INSERT INTO goal_link (id, goal_id, target_type, target_id, relation, created_at, updated_at, "
              "origin_device_id) VALUES ('l-dup', ?, 'gadget', 'p-done', 'tracks', 1, 1, 'dev-b')",
              {goal});
    // Five links are live. The cancelled item and the one of the next week don't count, and the
    // second link to p-done adds nothing, which leaves p-pending and p-done: planned 2, done 1.
    EXPECT_EQ(store.statsOf(goal, week), (GoalExecutionStats{.planned = 2, .done = 1, .unplaced = false}));
    store.link(goal, GoalTargetType::planItem, "p-odd", GoalRelation::tracks);
    // A status the program doesn't know counts as planned but not as done, so planned rises to 3.
    EXPECT_EQ(store.statsOf(goal, week), (GoalExecutionStats{.planned = 3, .done = 1, .unplaced = false}));

    const std::string onlyTodo = weekly("Todo", week.startMillis());
    store.link(onlyTodo, GoalTargetType::todo, "t1", GoalRelation::tracks);
    // A tracked to-do makes the goal placed but adds nothing to the counts, which come from plan
    // items.
    EXPECT_EQ(store.statsOf(onlyTodo, week), (GoalExecutionStats{.planned = 0, .done = 0, .unplaced = false}));

    const std::string month = store.createGoal(GoalKind::monthly, "Month");
    const std::string onlyServes = weekly("Serves", week.startMillis());
    store.link(onlyServes, GoalTargetType::goal, month, GoalRelation::serves);
    // Serving another goal is enough to be placed, even when nothing is tracked.
    EXPECT_FALSE(store.statsOf(onlyServes, week).unplaced);

    const std::string loose = weekly("Loose", week.startMillis());
    store.link(loose, GoalTargetType::project, "pr", GoalRelation::serves);
    store.link(loose, GoalTargetType::goal, month, GoalRelation::references);
    // Neither serving a project nor merely referencing a goal places it.
    EXPECT_TRUE(store.statsOf(loose, week).unplaced);

    for (const auto& item : store.weekView(week).items)
        if (item.goal.id == onlyServes) {
            EXPECT_EQ(item.servedGoal->id, month);
        }
}

TEST_F(GoalStoreTest, LinksWithUnknownCodesReadAsTheirDefaults) {
    const std::string goal = weekly("Week", week.startMillis());
    planItem("p1", "2025-06-03", "pending");
    store.link(goal, GoalTargetType::planItem, "p1", GoalRelation::tracks);
    // The link was stored as tracks, so reading serves afterwards shows the default for an unknown
    // relation and not a left-over value.
    unchecked("UPDATE goal_link SET target_type = 'gadget', relation = 'inspires' WHERE goal_id = ?", {goal});
    EXPECT_EQ(store.listLinks(goal),
              (std::vector<GoalLinkRow>{{GoalTargetType::planItem, "p1", GoalRelation::serves}}));
}

TEST_F(GoalStoreTest, SavingDraftsMakesAGoalAndItsLinksTogether) {
    const std::string year = store.createGoal(GoalKind::yearly, "Year");
    const std::string month = store.createGoal(GoalKind::monthly, "Month", {.note = "n", .domain = "health"});
    // Parent and source are the same goal here, so a single serves link is expected and no derives
    // link beside it.
    const GoalDraft same{.kind = GoalKind::weekly,
                         .title = "Month",
                         .periodStart = week.startMillis(),
                         .periodEnd = week.endMillis(),
                         .parentId = month,
                         .domain = "health",
                         .note = "n",
                         .sourceId = month};
    // The result is the number of goals saved, and an empty list is allowed.
    EXPECT_EQ(store.saveWeeklyDrafts({}), 0);
    EXPECT_EQ(store.saveWeeklyDrafts({same}), 1);
    const auto saved = store.listGoals({.kind = GoalKind::weekly});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].status, GoalStatus::draft);
    EXPECT_EQ(saved[0].domain, "health");
    EXPECT_EQ(row(saved[0].id).parentId, month);
    EXPECT_EQ(store.listLinks(saved[0].id), (std::vector<GoalLinkRow>{{GoalTargetType::goal, month, GoalRelation::serves}}));

    GoalDraft derived = same;
    // A source other than the parent adds a derives link next to the serves link.
    derived.sourceId = year;
    derived.title = "From the year";
    // The lists go by creation time, so the new goal has to be younger for back() to find it.
    clock.advanceMillis(1);
    EXPECT_EQ(store.saveWeeklyDrafts({derived}), 1);
    const std::string id = store.listGoals({.kind = GoalKind::weekly}).back().id;
    EXPECT_EQ(store.listLinks(id), (std::vector<GoalLinkRow>{{GoalTargetType::goal, month, GoalRelation::serves},
                                                             {GoalTargetType::goal, year, GoalRelation::derives}}));

    // The second draft's link fails: its goal goes with it, the first draft stays.
    db->execute("CREATE TRIGGER fault BEFORE INSERT ON goal_link WHEN NEW.target_id = 'parent-2' "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    GoalDraft first = same, second = same;
    first.title = "First";
    second.title = "Second";
    // The trigger fires for this target alone, so saving gets through the first draft and the goal
    // of the second before it fails.
    second.parentId = second.sourceId = "parent-2";
    clock.advanceMillis(1);
    EXPECT_THROW(store.saveWeeklyDrafts({first, second}), std::exception);
    std::vector<std::string> titles;
    for (const auto& g : store.listGoals({.kind = GoalKind::weekly})) titles.push_back(g.title);
    // Each draft is saved as a unit of its own. Second is missing although its goal was inserted
    // before the failing link, while First stays although the call as a whole threw.
    EXPECT_EQ(titles, (std::vector<std::string>{"Month", "From the year", "First"}));
}

TEST_F(GoalStoreTest, YearViewAndServesIndex) {
    const GoalPeriod year = GoalPeriod::year(2025);
    const std::string first = make(GoalKind::yearly, "First", {.periodStart = year.startMillis()});
    // Both ends of the year belong to it. Unlike the week and month views, the year view takes any
    // start within the period; the next two goals miss it by one millisecond on either side.
    const std::string last = make(GoalKind::yearly, "Last", {.periodStart = year.endMillis()});
    make(GoalKind::yearly, "Before", {.periodStart = year.startMillis() - 1});
    make(GoalKind::yearly, "After", {.periodStart = year.endMillis() + 1});
    make(GoalKind::monthly, "Month", {.periodStart = year.startMillis()});
    std::vector<std::string> ids;
    for (const auto& g : loadGoalYearView(store, year).goals) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::string>{first, last}));
    EXPECT_TRUE(loadGoalYearView(store, GoalPeriod::year(2030)).goals.empty());

    const std::string gone = make(GoalKind::yearly, "Gone");
    // Made before a on purpose: the children must come in the order of the input list, where a
    // stands first, and not by age.
    const std::string b = make(GoalKind::monthly, "b");
    const std::string a = make(GoalKind::monthly, "a");
    store.link(a, GoalTargetType::goal, first, GoalRelation::serves);
    store.link(a, GoalTargetType::goal, gone, GoalRelation::serves);
    store.link(b, GoalTargetType::goal, first, GoalRelation::serves);
    // Only serves links enter the index, so this derives link must leave last without children.
    store.link(b, GoalTargetType::goal, last, GoalRelation::derives);
    // Deleted after the link was made, so a live link now points to a dead goal, which must not
    // become a key of the index.
    store.deleteGoal(gone);

    const std::vector<GoalRow> input = {*store.findGoal(a), *store.findGoal(b), *store.findGoal(first)};
    const GoalServesIndex index = loadGoalServesIndex(store, input);
    EXPECT_EQ(index.children.size(), 1u);
    ASSERT_EQ(index.childrenOf(first).size(), 2u);
    EXPECT_EQ(index.childrenOf(first)[0].id, a);
    EXPECT_EQ(index.childrenOf(first)[1].id, b);
    EXPECT_TRUE(index.childrenOf(last).empty());
    EXPECT_TRUE(index.childrenOf("no-such-goal").empty());

    // Served goals read for the whole list at once are each goal's own: targets outside the list,
    // a goal of an unknown kind and a link to a to-do.
    const std::string c = make(GoalKind::weekly, "c");
    store.link(c, GoalTargetType::goal, last, GoalRelation::serves);
    store.link(c, GoalTargetType::todo, first, GoalRelation::serves);
    plantGoal("g-newer", "quarterly");
    store.link(c, GoalTargetType::goal, "g-newer", GoalRelation::serves);
    store.link(c, GoalTargetType::goal, b, GoalRelation::serves);
    const std::vector<GoalRow> wider = {*store.findGoal(c), *store.findGoal(a), *store.findGoal(b)};
    const auto all = store.servedGoalsOfAll(wider);
    for (const GoalRow& g : wider) {
        auto it = all.find(g.id);
        // A goal that serves nothing may be absent from the map, which must equal an empty answer
        // from the single read.
        EXPECT_EQ(it == all.end() ? std::vector<GoalRow>{} : it->second, store.servedGoals(g.id)) << g.title;
    }
    std::vector<std::string> served;
    for (const GoalRow& g : all.at(c)) served.push_back(g.title);
    // Four links give two goals: the to-do and the goal of an unknown kind are left out.
    EXPECT_EQ(served, (std::vector<std::string>{"Last", "b"}));
    // The goals served need not be in the list themselves: neither first nor last is in wider, yet
    // both get their children.
    const GoalServesIndex widerIndex = loadGoalServesIndex(store, wider);
    ASSERT_EQ(widerIndex.childrenOf(last).size(), 1u);
    EXPECT_EQ(widerIndex.childrenOf(last)[0].id, c);
    ASSERT_EQ(widerIndex.childrenOf(first).size(), 2u);
    EXPECT_EQ(widerIndex.childrenOf(first)[0].id, a);

    // An empty list asks nothing: not even a closed database is touched.
    db->close();
    EXPECT_TRUE(loadGoalServesIndex(store, {}).children.empty());
    EXPECT_EQ(loadGoalBalanceData(store, GoalPeriod::month(2025, 6)), GoalBalanceData{});
}

TEST(GoalCalendarDate, TakesTheValuesOwnFields) {
    EXPECT_EQ(calendarDate(QDateTime(QDate(2025, 3, 7), QTime(9, 0))), "2025-03-07");
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        SCOPED_TRACE(zone);
        // Has to come before the date is built, because a QDateTime in local time is resolved
        // against the zone in force.
        test::LocalZone local(zone);
        const QDateTime evening(QDate(2024, 12, 31), QTime(23, 30));
        EXPECT_EQ(calendarDate(evening), "2024-12-31");
        // 23:30 in New York is 04:30 UTC on the next day, in Shanghai 15:30 UTC on the same day.
        // calendarDate reads the fields of the value it gets and doesn't convert it back to local
        // time.
        EXPECT_EQ(calendarDate(evening.toUTC()), std::string(zone) == "America/New_York" ? "2025-01-01" : "2024-12-31");
    }
}
