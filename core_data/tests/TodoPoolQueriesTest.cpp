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
