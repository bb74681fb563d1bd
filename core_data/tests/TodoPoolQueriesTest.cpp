#include "core_data/tests/RepositoryFixture.h"

#include "core_data/repositories/TodoPoolQueries.h"

using namespace zp;

namespace {

class PoolQueries : public test::RepositoryTest {
protected:
    TodoPoolQueries queries{*db};

    std::string todo(const std::string& title) {
        clock.advanceMillis(10);
        return repos.todo.create(title);
    }
    static std::vector<std::string> ids(const std::vector<PoolTodo>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.todo.id);
        return out;
    }
};

} // namespace

TEST_F(PoolQueries, PagesWalkThePoolInOrderAndSkipWhatIsNotLive) {
    const std::string a = todo("a"), b = todo("b"), c = todo("c"), d = todo("d"), e = todo("e");
    repos.todo.markDone(b);
    repos.todo.softDelete(c);
    // Two to-dos made in the same millisecond keep their order by id.
    db->execute("UPDATE todo SET created_at = (SELECT created_at FROM todo WHERE id = ?) WHERE id = ?", {d, e});
    EXPECT_EQ(ids(queries.after(std::nullopt, 2)), (std::vector<std::string>{a, b}));
    const PoolTodo second = queries.after(std::nullopt, 2).back();
    EXPECT_EQ(second.todo.status, TodoStatus::done);
    EXPECT_EQ(ids(queries.after(second.key(), 10)), (std::vector<std::string>{d, e}));
    const PoolTodo atD = *queries.find(d);
    EXPECT_EQ(ids(queries.after(atD.key(), 10)), std::vector<std::string>{e});
    EXPECT_EQ(ids(queries.through(atD.key(), 10)), (std::vector<std::string>{a, b, d}));
    EXPECT_EQ(ids(queries.through(atD.key(), 1)), std::vector<std::string>{a});
    EXPECT_FALSE(queries.find(c));
    EXPECT_EQ(queries.countOpen(), 3);
}

TEST_F(PoolQueries, SlottedStartsTakeTheEarliestLiveItemWithAStart) {
    const std::string early = todo("early"), untimed = todo("untimed"), gone = todo("gone"), none = todo("none");
    repos.todo.pullToPlan(early, "2025-06-20", 900);
    // A second item on an earlier day wins, whatever its start.
    const std::string again = repos.planItem.create("2025-06-18", "early again");
    db->execute("UPDATE plan_item SET planned_start = 1000, source_todo_id = ? WHERE id = ?", {early, again});
    repos.todo.pullToPlan(untimed, "2025-06-18");
    repos.todo.pullToPlan(gone, "2025-06-18", 600);
    db->execute("UPDATE plan_item SET deleted_at = 1 WHERE source_todo_id = ?", {gone});
    std::vector<std::string> many(1000, none); // more ids than one statement binds
    many.push_back(early);
    EXPECT_EQ(queries.slottedStarts(many), (std::map<std::string, std::int64_t>{{early, 1000}}));
    EXPECT_EQ(queries.slottedStarts({untimed, gone}), (std::map<std::string, std::int64_t>{}));
}

TEST_F(PoolQueries, ThePoolOrderIndexIsMadeAtOpenAndServesThePages) {
    auto plan = [&] {
        std::string out;
        for (const auto& row :
             db->select("EXPLAIN QUERY PLAN SELECT * FROM todo WHERE deleted_at IS NULL AND +status IN ('open', 'done')"
                        " AND (created_at, id) > (?, ?) ORDER BY created_at ASC, id ASC LIMIT 65",
                        {std::int64_t(0), std::string()}))
            out += row.text("detail") + "\n";
        return out;
    };
    EXPECT_NE(plan().find("zp_todo_pool_order"), std::string::npos) << plan();
    EXPECT_EQ(plan().find("TEMP B-TREE"), std::string::npos) << plan();
    // A file whose index went missing (made by another build) gets it back at the next open.
    db->executeScript("DROP INDEX zp_todo_pool_order;");
    db->close();
    db = openZenPlotDatabase(dir.file("zenplot.db"));
    EXPECT_EQ(db->select("SELECT name FROM sqlite_master WHERE name = 'zp_todo_pool_order'").size(), 1u);
}

// The open and done counts after each write of the pool walk indexes of those rows and never
// seek the table (no column of it is read), instead of each open or done row.
TEST_F(PoolQueries, TheOpenCountIsAnsweredFromAnIndex) {
    std::string plan;
    for (const auto& row :
         db->select("EXPLAIN QUERY PLAN SELECT COUNT(*) AS n FROM todo WHERE deleted_at IS NULL AND status = 'open'"))
        plan += row.text("detail") + "\n";
    EXPECT_NE(plan.find("COVERING INDEX zp_todo_open_rows"), std::string::npos) << plan;
    plan.clear();
    for (const auto& row :
         db->select("EXPLAIN QUERY PLAN SELECT COUNT(*) AS n FROM todo WHERE deleted_at IS NULL AND status = 'done'"))
        plan += row.text("detail") + "\n";
    EXPECT_NE(plan.find("COVERING INDEX zp_todo_done_live"), std::string::npos) << plan;
    const std::string kept = repos.todo.create("kept");
    repos.todo.softDelete(repos.todo.create("gone"));
    repos.todo.markDone(repos.todo.create("done"));
    const std::string doneGone = repos.todo.create("done, gone");
    repos.todo.markDone(doneGone);
    repos.todo.softDelete(doneGone);
    EXPECT_EQ(queries.countOpen(), 1);
    EXPECT_EQ(queries.countDone(), 1);
    repos.todo.softDelete(kept);
    EXPECT_EQ(queries.countOpen(), 0);
}

// The open list, re-read after every write to a to-do, comes from the open rows' own index
// alone, in pool order, and follows what the writes change.
TEST_F(PoolQueries, TheOpenListIsReadFromItsOwnIndexAndFollowsTheWrites) {
    std::string plan;
    for (const auto& row : db->select("EXPLAIN QUERY PLAN SELECT id, title, detail, est_minutes, due_date, quadrant, "
                                      "priority_abc, status FROM todo WHERE deleted_at IS NULL AND status = 'open' "
                                      "ORDER BY created_at ASC, id ASC"))
        plan += row.text("detail") + "\n";
    EXPECT_NE(plan.find("COVERING INDEX zp_todo_open_rows"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;

    const std::string a = todo("a"), b = todo("b"), c = todo("c"), d = todo("d");
    repos.todo.markDone(b);
    repos.todo.softDelete(c);
    repos.todo.setTitle(d, "d renamed");
    auto open = [&] {
        std::vector<std::string> out;
        for (const Todo& t : repos.todo.listOpen()) out.push_back(t.id + ":" + t.title);
        return out;
    };
    EXPECT_EQ(open(), (std::vector<std::string>{a + ":a", d + ":d renamed"}));
    repos.todo.markUndone(b);
    EXPECT_EQ(open(), (std::vector<std::string>{a + ":a", b + ":b", d + ":d renamed"}));
}

// The rail's order: due date first (an empty one counts as none), the undated last, pool order
// within; pages of any size walk it without a gap or a repeat, and only open live to-dos.
TEST_F(PoolQueries, DueOrderPagesWalkTheOpenToDosByDueDateWithTheUndatedLast) {
    auto make = [&](const std::string& title, std::optional<std::string> due) {
        clock.advanceMillis(10);
        return repos.todo.create(title, due);
    };
    const std::string u1 = make("u1", std::nullopt);
    const std::string late = make("late", "2025-07-02");
    const std::string early1 = make("early1", "2025-07-01");
    const std::string u2 = make("u2", std::nullopt);
    const std::string early2 = make("early2", "2025-07-01");
    const std::string done = make("done", "2025-06-30");
    const std::string gone = make("gone", "2025-06-29");
    const std::string blank = make("blank", "2025-06-28");
    const std::string twin = make("twin", "2025-07-01");
    repos.todo.markDone(done);
    repos.todo.softDelete(gone);
    // A due date stored empty (another device's row) reads as none.
    db->execute("UPDATE todo SET due_date = '' WHERE id = ?", {blank});
    // Made in the same millisecond as early2: the id decides.
    db->execute("UPDATE todo SET created_at = (SELECT created_at FROM todo WHERE id = ?) WHERE id = ?", {early2, twin});
    const std::vector<std::string> order{early1, early2, twin, late, u1, u2, blank};

    for (int size : {1, 2, 3, 7, 50}) {
        std::vector<std::string> walked;
        std::optional<DueKey> key;
        for (int guard = 0; guard < 20; ++guard) {
            const auto page = queries.openByDueAfter(key, size);
            for (const auto& t : page) walked.push_back(t.todo.id);
            if (int(page.size()) < size) break;
            key = page.back().dueKey();
        }
        EXPECT_EQ(walked, order) << "pages of " << size;
    }
    const auto all = queries.openByDueAfter(std::nullopt, 50);
    for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_TRUE(dueOrderBefore(all[i].dueKey(), all[i + 1].dueKey()));
    EXPECT_FALSE(all.back().dueKey().due);
    // Through a dated key, and through an undated one (with every dated one before it).
    EXPECT_EQ(ids(queries.openByDueThrough(all[2].dueKey(), 50)), (std::vector<std::string>{early1, early2, twin}));
    EXPECT_EQ(ids(queries.openByDueThrough(all[5].dueKey(), 50)),
              (std::vector<std::string>{early1, early2, twin, late, u1, u2}));
    EXPECT_EQ(ids(queries.openByDueThrough(all[5].dueKey(), 2)), (std::vector<std::string>{early1, early2}));
}

TEST_F(PoolQueries, TheDueOrderIndexServesTheRailsPagesWithoutASort) {
    auto plan = [&](const std::string& sql, const Params& params) {
        std::string out;
        for (const auto& row : db->select("EXPLAIN QUERY PLAN " + sql, params)) out += row.text("detail") + "\n";
        return out;
    };
    const std::string dated = plan("SELECT * FROM todo WHERE deleted_at IS NULL AND status = 'open' AND due_date > ''"
                                   " AND (due_date, created_at, id) > (?, ?, ?)"
                                   " ORDER BY due_date ASC, created_at ASC, id ASC LIMIT 41",
                                   {std::string("2025-01-01"), std::int64_t(0), std::string()});
    EXPECT_NE(dated.find("zp_todo_due_order"), std::string::npos) << dated;
    EXPECT_EQ(dated.find("TEMP B-TREE"), std::string::npos) << dated;
    const std::string undated = plan("SELECT * FROM todo WHERE deleted_at IS NULL AND status = 'open'"
                                     " AND due_date IS NULL AND (created_at, id) > (?, ?)"
                                     " ORDER BY created_at ASC, id ASC LIMIT 41",
                                     {std::int64_t(0), std::string()});
    EXPECT_NE(undated.find("zp_todo_due_order"), std::string::npos) << undated;
    EXPECT_EQ(undated.find("TEMP B-TREE"), std::string::npos) << undated;
}
