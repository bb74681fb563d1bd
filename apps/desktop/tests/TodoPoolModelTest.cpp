/*
 * Checks that the to-do list model reads its rows in batches and follows repository writes with
 * signals for single rows, without a reset. The tests write through the repository of a shared
 * fixture and then compare the model's rows and counts, and the signals caught by spies, with what
 * the write should have touched. The fixture's clock gives the to-dos their order, so the tests
 * move it on purpose. Spies are attached after the model is built and see only later changes.
 */
#include "apps/desktop/src/features/todos/TodoPoolModel.h"
#include "apps/desktop/tests/HabitsTestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zp;
using namespace zp::test;

namespace {

struct PoolModelTest : ::testing::Test {
    HabitFixture f; // today 2025-03-04
    TodoRepository& todos() { return f.repos().todo; }
    std::string todo(const std::string& title) {
        // Ten milliseconds between to-dos give them distinct creation times and leave a gap in
        // which a later test places a row.
        f.clock.advanceMillis(10);
        return todos().create(title);
    }
    // Lists only the rows read so far, so a test that wants the whole pool has to fetch to the end
    // first.
    static std::vector<std::string> idsOf(const TodoPoolModel& model) {
        std::vector<std::string> out;
        for (int r = 0; r < model.rowCount(); ++r) out.push_back(model.at(r).todo().id);
        return out;
    }
    // The first row of each signal of that kind.
    static std::vector<int> firstRows(const QSignalSpy& spy, int argument) {
        std::vector<int> out;
        for (const auto& call : spy) out.push_back(argument == 0 ? call.at(0).toModelIndex().row() : call.at(1).toInt());
        return out;
    }
};

} // namespace

TEST_F(PoolModelTest, ReadsThePoolABatchAtATimeInListOrder) {
    // Five years of use leave mostly done to-dos: only the first batch is read until asked.
    std::vector<std::string> ids;
    f.repos().transaction([&] {
        for (int i = 0; i < 150; ++i) {
            ids.push_back(todo("Item " + std::to_string(i)));
            // Leaves items 0, 10, 20 up to 140 open, which makes the 15 expected below.
            if (i % 10) todos().markDone(ids.back());
        }
    });
    // Item 3 is a done one, so deleting it leaves 149 rows and the open count still at 15.
    todos().softDelete(ids[3]);
    ids.erase(ids.begin() + 3);
    TodoPoolModel model(*f.db);
    EXPECT_EQ(model.rowCount(), TodoPoolModel::batchSize);
    EXPECT_EQ(model.openCount(), 15);
    EXPECT_FALSE(model.isEmpty());
    while (model.canFetchMore()) model.fetchMore();
    EXPECT_EQ(idsOf(model), ids);
    EXPECT_TRUE(model.at(1).done());
    EXPECT_FALSE(model.at(0).done());
}

TEST_F(PoolModelTest, AWriteReportsOnlyTheRowsItTouches) {
    const std::string a = todo("a"), b = todo("b"), c = todo("c");
    TodoPoolModel model(*f.db);
    // With unread rows left, the to-do added later would not show up at once.
    ASSERT_FALSE(model.canFetchMore());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    todos().setTitle(b, "b, renamed");
    EXPECT_EQ(firstRows(changed, 0), std::vector<int>{1});
    EXPECT_EQ(model.at(1).todo().title, "b, renamed");
    // Cleared after each check, so the next one sees only the signal of its own write.
    changed.clear();
    todos().pullToPlan(c, "2025-03-04", 600);
    EXPECT_EQ(firstRows(changed, 0), std::vector<int>{2});
    EXPECT_EQ(model.at(2).plannedStart, 600);
    changed.clear();
    todos().markDone(a);
    EXPECT_EQ(firstRows(changed, 0), std::vector<int>{0});
    EXPECT_EQ(model.openCount(), 2);

    // The rows are now b and c, so d arrives as row 2.
    todos().softDelete(a);
    EXPECT_EQ(firstRows(removed, 1), std::vector<int>{0});
    const std::string d = todo("d"); // everything was read: it shows at the end at once
    EXPECT_EQ(firstRows(inserted, 1), std::vector<int>{2});
    // A synced row made earlier lands among the rows read, where the order puts it.
    f.clock.setMillis(model.at(0).item.createdAt + 1);
    // Created directly, one millisecond after b and before c. The helper would add ten more and
    // put it past c.
    const std::string e = todos().create("e");
    // The spy was not cleared, so the 2 from d still stands before the 1 from e.
    EXPECT_EQ(firstRows(inserted, 1), (std::vector<int>{2, 1}));
    EXPECT_EQ(idsOf(model), (std::vector<std::string>{b, e, c, d}));
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(PoolModelTest, RowsNotReadYetWaitForTheirBatchAndBusyFlagsMarkOneRow) {
    std::vector<std::string> ids;
    f.repos().transaction([&] {
        for (int i = 0; i < TodoPoolModel::batchSize + 6; ++i) ids.push_back(todo("Item " + std::to_string(i)));
    });
    TodoPoolModel model(*f.db);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    todo("late");
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(model.rowCount(), TodoPoolModel::batchSize);
    // The open count includes rows not read yet: the six beyond the first batch and the late one.
    EXPECT_EQ(model.openCount(), TodoPoolModel::batchSize + 7);
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), TodoPoolModel::batchSize + 7);
    EXPECT_EQ(model.at(model.rowCount() - 1).todo().title, "late");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setBusy(ids[5], {.editing = true});
    model.setBusy(ids[5], {.editing = true}); // no change, no signal
    // Two equal calls give one signal, and the id is matched to row 5.
    EXPECT_EQ(firstRows(changed, 0), std::vector<int>{5});
    EXPECT_TRUE(model.at(5).busy.editing);
    EXPECT_FALSE(model.at(4).busy.editing);
}
