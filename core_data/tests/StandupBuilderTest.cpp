#include "core_data/standup/StandupBuilder.h"
#include "core_data/tests/RepositoryFixture.h"

using namespace zp;

namespace {

class Standup : public test::RepositoryTest {};

std::vector<std::string> texts(const std::vector<StandupEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.toString());
    return out;
}

using Texts = std::vector<std::string>;

StandupPlanRow open(std::string id, std::optional<Quadrant> q, std::optional<PriorityAbc> p = std::nullopt) {
    return {.id = id, .title = "t-" + id, .status = PlanStatus::pending, .quadrant = q, .priorityAbc = p};
}

} // namespace

// A day written through the repositories and read back as the caller does.
TEST_F(Standup, BriefOfAStoredDay) {
    const std::string yesterday = "2025-06-15", today = "2025-06-16";
    auto& items = repos.planItem;
    auto add = [&](const std::string& date, const std::string& title, std::optional<Quadrant> q,
                   std::optional<PlanStatus> status = std::nullopt, const std::string& note = "") {
        std::string id = items.create(date, title, q);
        if (status) items.setStatus(id, *status);
        if (!note.empty()) items.setResultNote(id, note);
    };
    add(yesterday, "Fix bug", Quadrant::q2, PlanStatus::done);
    add(yesterday, "Ship report", std::nullopt, PlanStatus::done, "[结论]sent");
    add(yesterday, "Errand", Quadrant::q3, PlanStatus::deferred);
    add(yesterday, "Call bank", Quadrant::q1);
    add(yesterday, "Someday", Quadrant::q2);
    add(yesterday, "Dropped", Quadrant::q1, PlanStatus::cancelled);
    add(today, "Read", std::nullopt);
    add(today, "Plan week", Quadrant::q2);
    add(today, "Pay rent", Quadrant::q1);
    add(today, "Walked", Quadrant::q1, PlanStatus::done);
    repos.dayLog.saveReview(repos.dayLog.ensureByDate(yesterday).id, {.good = "a good day"});

    StandupInput input;
    for (const auto& r : items.listByDate(today)) input.today.push_back(StandupPlanRow::fromPlanItem(r));
    for (const auto& r : items.listByDate(yesterday)) input.yesterday.push_back(StandupPlanRow::fromPlanItem(r));
    input.yesterdayGoodText = repos.dayLog.findByDate(yesterday)->good;

    StandupBrief brief = StandupBuilder::build(input);
    EXPECT_EQ(texts(brief.highlights),
              (Texts{"StandupEntry(yesterdayDone: Ship report)", "StandupEntry(yesterdayDone: Fix bug)"}));
    EXPECT_EQ(brief.highlights[0].detail, "[结论]sent");
    EXPECT_EQ(texts(brief.priorities), (Texts{"StandupEntry(todayPlanned: Pay rent)",
                                              "StandupEntry(todayPlanned: Plan week)",
                                              "StandupEntry(todayPlanned: Read)"}));
    EXPECT_EQ(texts(brief.blockers),
              (Texts{"StandupEntry(carriedOver: Call bank)", "StandupEntry(carriedOver: Errand)"}));
    EXPECT_EQ(brief.blockers[1].quadrant, Quadrant::q3);
}

TEST(StandupRules, HighlightsFallBackToTheGoodText) {
    struct Case { std::string good; std::string title; std::string detail; };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {"  Shipped the report  \nand more\n ", "Shipped the report", "Shipped the report  \nand more"},
        {forty + "y", forty + "…", forty + "y"},
        {forty, forty, forty},
        // 39 units and then a pair: the pair is not split.
        {std::string(39, 'x') + "😀z", std::string(39, 'x') + "…", std::string(39, 'x') + "😀z"},
    };
    for (const auto& c : cases) {
        auto brief = StandupBuilder::build({.yesterdayGoodText = c.good});
        ASSERT_EQ(brief.highlights.size(), 1u) << c.good;
        EXPECT_EQ(brief.highlights[0].title, c.title);
        EXPECT_EQ(brief.highlights[0].detail, c.detail);
        EXPECT_EQ(brief.highlights[0].source, StandupSource::yesterdayGoodText);
    }
    EXPECT_TRUE(StandupBuilder::build({.yesterdayGoodText = " \n "}).isEmpty());
    EXPECT_TRUE(StandupBuilder::build({}).isEmpty());
}

TEST(StandupRules, OrderingAndLimits) {
    auto done = [](std::string title, std::string note) {
        return StandupPlanRow{.id = title, .title = title, .status = PlanStatus::done, .note = note};
    };
    // Noted rows first, each group by title; three at most; the good text is then unused.
    auto brief = StandupBuilder::build({.yesterday = {done("d", ""), done("c", "why"), done("a", ""), done("b", " x ")},
                                        .yesterdayGoodText = "unused"});
    EXPECT_EQ(texts(brief.highlights), (Texts{"StandupEntry(yesterdayDone: b)", "StandupEntry(yesterdayDone: c)",
                                              "StandupEntry(yesterdayDone: a)"}));

    brief = StandupBuilder::build({.today = {open("1", Quadrant::q2, PriorityAbc::b), open("2", Quadrant::q1),
                                             open("3", Quadrant::q1, PriorityAbc::a)}});
    EXPECT_EQ(texts(brief.priorities), (Texts{"StandupEntry(todayPlanned: t-3)", "StandupEntry(todayPlanned: t-2)",
                                              "StandupEntry(todayPlanned: t-1)"}));

    std::vector<StandupPlanRow> yesterday{open("q3", Quadrant::q3), open("q2", Quadrant::q2), open("q4", Quadrant::q4)};
    for (int i = 0; i < 6; ++i) yesterday.push_back(open("q1-" + std::to_string(i), Quadrant::q1));
    brief = StandupBuilder::build({.yesterday = yesterday});
    ASSERT_EQ(brief.blockers.size(), 5u);
    for (const auto& b : brief.blockers) EXPECT_EQ(b.quadrant, Quadrant::q1);
    EXPECT_EQ(brief.blockers[0].title, "t-q1-0"); // stable within a quadrant
}
