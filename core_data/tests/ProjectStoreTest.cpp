#include "core_data/stores/ProjectStore.h"

#include "core_data/tests/RepositoryFixture.h"

#include <nlohmann/json.hpp>

namespace zp::test {
namespace {

class ProjectStoreTest : public RepositoryTest {
protected:
    ProjectStore store{repos};

    void project(const std::string& id, std::int64_t createdAt, const std::string& status = "active",
                 std::optional<std::int64_t> deletedAt = std::nullopt) {
        auto row = ProjectCompanion::insert(
            {.id = id, .name = "P " + id, .createdAt = createdAt, .updatedAt = createdAt, .originDeviceId = "dev-a"});
        row.status = status;
        row.deletedAt = deletedAt;
        db->project().insert(row);
    }
    void milestone(const std::string& id, const std::string& projectId, std::optional<std::string> start,
                   std::optional<std::string> target, std::optional<std::int64_t> deletedAt = std::nullopt) {
        auto row = ProjectMilestoneCompanion::insert(
            {.id = id, .projectId = projectId, .title = "M " + id, .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
        row.startDate = start;
        row.targetDate = target;
        row.deletedAt = deletedAt;
        db->projectMilestone().insert(row);
    }
    void planItem(const std::string& id, const std::string& date, const std::string& sourceType,
                  const std::string& sourceId, std::optional<std::int64_t> start,
                  std::optional<std::int64_t> deletedAt = std::nullopt) {
        auto row = PlanItemCompanion::insert(
            {.id = id, .date = date, .title = id, .createdAt = 1, .updatedAt = 1, .originDeviceId = "d"});
        row.sourceType = sourceType;
        row.sourceId = sourceId;
        row.plannedStart = start;
        row.deletedAt = deletedAt;
        db->planItem().insert(row);
    }
    std::optional<std::string> planItemOf(const std::string& incrementId) {
        return db->projectIncrement().findById(incrementId)->planItemId;
    }
};

TEST_F(ProjectStoreTest, ListsLiveProjectsOldestFirstWithMilestonesInOrder) {
    project("b", 10, "paused");
    project("a", 10, "done");
    project("c", 5);
    project("gone", 1, "active", 99);
    milestone("m-undated", "a", "2024-01-01", std::nullopt);
    milestone("m-late", "a", std::nullopt, "2024-03-09");
    milestone("m-y", "a", "2024-03-05", "2024-03-01");
    milestone("m-x", "a", std::nullopt, "2024-03-01");
    milestone("m-deleted", "a", "2023-01-01", "2025-01-01", 5);

    const auto rows = store.listProjects();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "c");
    EXPECT_EQ(rows[1].id, "a"); // same created_at: by id
    EXPECT_EQ(rows[2].id, "b");
    EXPECT_EQ(rows[1].status, "done");
    EXPECT_EQ(rows[2].status, "paused");

    std::vector<std::string> order;
    for (const auto& m : rows[1].milestones) order.push_back(m.id);
    EXPECT_EQ(order, (std::vector<std::string>{"m-x", "m-y", "m-late", "m-undated"}));
    EXPECT_EQ(rows[1].effectiveStartDate, "2024-01-01");
    EXPECT_EQ(rows[1].effectiveEndDate, "2024-03-09");
    EXPECT_TRUE(rows[0].milestones.empty());
}

TEST_F(ProjectStoreTest, EffectiveDatesFallBackToTheProjectsOwn) {
    project("p", 1);
    ProjectCompanion dates;
    dates.startDate = std::string("2024-02-01");
    dates.endDate = std::string("2024-02-20");
    db->project().updateById(dates, "p");
    project("q", 2);
    milestone("m", "q", "2024-03-05", std::nullopt); // a start but no target: no end from it
    const auto rows = store.listProjects();
    EXPECT_EQ(rows[0].effectiveStartDate, "2024-02-01");
    EXPECT_EQ(rows[0].effectiveEndDate, "2024-02-20");
    EXPECT_EQ(rows[1].effectiveStartDate, "2024-03-05");
    EXPECT_EQ(rows[1].effectiveEndDate, std::nullopt);
}

TEST_F(ProjectStoreTest, AppendIncrementLogsTheWholeRowAndTiesTheEarliestPlanItemOfTheDay) {
    project("p", 1);
    const std::string alone = store.appendIncrement("p", "2024-03-01", "did a; did b", "next");
    EXPECT_EQ(planItemOf(alone), std::nullopt);
    const auto entry = log().back();
    EXPECT_EQ(entry.op, "upsert");
    EXPECT_EQ(entry.entityTable, "project_increment");
    EXPECT_EQ(entry.payload.value_or(""),
              R"({"project_id":"p","date":"2024-03-01","plan_item_id":null,"progress":"did a; did b","blockers":"",)"
              R"("next_step":"next"})");

    planItem("unplanned", "2024-03-02", "project", "p", std::nullopt);
    planItem("late", "2024-03-02", "project", "p", 900);
    planItem("other-day", "2024-03-01", "project", "p", 60);
    planItem("deleted", "2024-03-02", "project", "p", 30, 7);
    planItem("other-project", "2024-03-02", "project", "q", 10);
    planItem("via-increment", "2024-03-02", "increment", alone, 600);
    EXPECT_EQ(planItemOf(store.appendIncrement("p", "2024-03-02", "x", "")), "via-increment");

    project("r", 2);
    planItem("r-unplanned", "2024-03-03", "project", "r", std::nullopt);
    EXPECT_EQ(planItemOf(store.appendIncrement("r", "2024-03-03", "", "y")), "r-unplanned");
}

TEST_F(ProjectStoreTest, AppendIncrementRefusesABadDateBeforeWriting) {
    project("p", 1);
    const std::string before = dump();
    for (const char* date : {"2024-02-30", "2024/03/01", ""})
        EXPECT_THROW(store.appendIncrement("p", date, "x", "y"), DomainValidationException) << date;
    EXPECT_EQ(dump(), before);
}

} // namespace
} // namespace zp::test
