/*
 * Checks that the learning providers of one container give up-to-date results after a second
 * repository set, opened on the same database as dev-b, has written to it. The test reads, writes
 * through `other` and reads again with no refresh call between, so a value kept from the earlier
 * read fails.
 */
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/tests/StateFixture.h"

#include <gtest/gtest.h>

using namespace zp;

namespace {

// Packs title, state and order into one string: a done "s2" with sortOrder 1 becomes "s2+1".
std::vector<std::string> marks(const std::vector<LearningSectionProgress>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title + (r.done ? "+" : "-") + std::to_string(r.sortOrder));
    return out;
}

} // namespace

TEST(LearningProviders, FollowPlansAndSessionsWrittenElsewhere) {
    test::StateFixture f;
    auto& c = *f.container;
    ZenPlotRepositories other(*f.db, std::string("dev-b"));
    const std::string material = other.learning.upsertMaterial(other.learning.upsertCategory("Lang"), "Verbs");
    other.learning.replaceSections(material, {{"s1", 10}, {"s2", 20}});
    // Filters by material, so plans of other materials in the database cannot disturb the result.
    auto plansOf = [&] {
        std::vector<std::string> ids;
        const auto plans = c.read(learningActivePlansProvider).value();
        for (const auto& p : plans)
            if (p.materialId == material) ids.push_back(p.id);
        return ids;
    };
    EXPECT_TRUE(plansOf().empty());

    const std::string plan = other.learning.createPlan(
        {.dailyMinutes = 15, .materialId = material, .startDay = "2025-06-02", .weekdayMask = 127});
    EXPECT_EQ(plansOf(), std::vector<std::string>{plan});

    const auto& progress = learningSectionProgressProvider({material, plan});
    // Compares addresses: equal keys must yield the very same provider object.
    EXPECT_EQ(&progress, &learningSectionProgressProvider({material, plan}));
    EXPECT_EQ(marks(c.read(progress).value()), (std::vector<std::string>{"s1-0", "s2-1"}));
    const std::string second = c.read(progress).value().at(1).sectionId;
    other.learning.markSectionDone(plan, second, "2025-06-02");
    EXPECT_EQ(marks(c.read(progress).value()), (std::vector<std::string>{"s1-0", "s2+1"}));
    // Another plan's sessions count for nothing here.
    EXPECT_EQ(marks(c.read(learningSectionProgressProvider({material, "other-plan"})).value()),
              (std::vector<std::string>{"s1-0", "s2-1"}));

    // Pausing must drop the plan from the active list.
    other.learning.setPlanStatus(plan, "paused");
    EXPECT_TRUE(plansOf().empty());
}
