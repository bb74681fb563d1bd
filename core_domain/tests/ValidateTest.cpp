#include "core_domain/Errors.h"
#include "core_domain/Goal.h"
#include "core_domain/Validate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zp;

namespace {

std::string refusal(const std::function<void()>& action) {
    try {
        action();
    } catch (const DomainValidationException& e) {
        return e.message();
    }
    return "<accepted>";
}

Goal::Fields goalFields() {
    return Goal::Fields{.id = "g1", .kind = GoalKind::yearly, .title = "Ship", .periodStart = 1000,
                        .status = GoalStatus::active};
}

} // namespace

TEST(ValidateCalendarDate, ReturnsTheTrimmedDayOrNamesTheFault) {
    EXPECT_EQ(Validate::calendarDate(" 2024-02-29 ", "date"), "2024-02-29");
    EXPECT_EQ(Validate::calendarDate("2000-02-29", "date"), "2000-02-29");
    struct Case { const char* value; const char* message; };
    const Case cases[] = {
        {"2023-02-29", "startDate 日期不存在：2023-02-29"},
        {"1900-02-29", "startDate 日期不存在：1900-02-29"},
        {"2025-04-31", "startDate 日期不存在：2025-04-31"},
        {" 2025-13-01", "startDate 日期不存在：2025-13-01"},
        {"2025-00-10", "startDate 日期不存在：2025-00-10"},
        {"2025-01-00", "startDate 日期不存在：2025-01-00"},
        {"2025-1-05", "startDate 必须是 YYYY-MM-DD 格式，实际 \"2025-1-05\""},
        {"20250105", "startDate 必须是 YYYY-MM-DD 格式，实际 \"20250105\""},
        {"2025/01/05", "startDate 必须是 YYYY-MM-DD 格式，实际 \"2025/01/05\""},
        {"２０２５-01-05", "startDate 必须是 YYYY-MM-DD 格式，实际 \"２０２５-01-05\""},
        {"  ", "startDate 必须是 YYYY-MM-DD 格式，实际 \"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { Validate::calendarDate(c.value, "startDate"); }), c.message) << c.value;
}

TEST(ValidateNonEmpty, TrimsUnicodeSpaceAndRefusesBlankText) {
    EXPECT_EQ(Validate::nonEmpty("  x  "), "x");
    EXPECT_EQ(Validate::nonEmpty("\u3000计划\t\n"), "计划");
    for (const char* blank : {"", "   ", "\u3000\u00a0"})
        EXPECT_EQ(refusal([&] { Validate::nonEmpty(blank); }), "title 不能为空") << blank;
}

TEST(GoalCreate, AppliesTheChecksInOrder) {
    EXPECT_EQ(Goal::create([] { auto f = goalFields(); f.title = "  x  "; return f; }()).title(), "x");

    struct Case { const char* what; std::function<void(Goal::Fields&)> change; const char* message; };
    const Case cases[] = {
        {"blank title", [](Goal::Fields& f) { f.title = "   "; }, "title 不能为空"},
        {"score 11", [](Goal::Fields& f) { f.selfScore = 11; }, "self_score 必须在 0..10 之间"},
        {"score -1", [](Goal::Fields& f) { f.selfScore = -1; }, "self_score 必须在 0..10 之间"},
        {"end before start", [](Goal::Fields& f) { f.periodEnd = 999; }, "period_end 不能早于 period_start"},
        {"archived while active", [](Goal::Fields& f) { f.archivedAt = 5; }, "只有完成的目标才能进归档"},
        {"title checked first", [](Goal::Fields& f) { f.title = ""; f.selfScore = 11; f.archivedAt = 5; },
         "title 不能为空"},
        {"score before period", [](Goal::Fields& f) { f.selfScore = 11; f.periodEnd = 0; },
         "self_score 必须在 0..10 之间"},
        {"score 10", [](Goal::Fields& f) { f.selfScore = 10; }, "<accepted>"},
        {"score 0", [](Goal::Fields& f) { f.selfScore = 0; }, "<accepted>"},
        {"end equals start", [](Goal::Fields& f) { f.periodEnd = 1000; }, "<accepted>"},
        {"archived when done", [](Goal::Fields& f) { f.status = GoalStatus::done; f.archivedAt = 5; }, "<accepted>"},
        {"done without archive", [](Goal::Fields& f) { f.status = GoalStatus::done; }, "<accepted>"},
    };
    for (const auto& c : cases) {
        auto fields = goalFields();
        c.change(fields);
        EXPECT_EQ(refusal([&] { Goal::create(fields); }), c.message) << c.what;
    }
}

TEST(GoalCreate, TextFormNamesIdKindCodeAndTitle) {
    EXPECT_EQ(Goal::create(goalFields()).toString(), "Goal(id: g1, kind: yearly, title: Ship)");
    EXPECT_EQ(Goal::create(goalFields()), Goal::create(goalFields()));
}

TEST(GoalLinkCreate, RefusesOnlyAGoalLinkedToItself) {
    const auto link = [](GoalTargetType type, const char* target) {
        return GoalLink::Fields{.id = "l1", .goalId = "g1", .targetType = type, .targetId = target,
                                .relation = GoalRelation::serves};
    };
    EXPECT_EQ(refusal([&] { GoalLink::create(link(GoalTargetType::goal, "g1")); }), "目标不能关联自己");
    EXPECT_EQ(refusal([&] { GoalLink::create(link(GoalTargetType::todo, "g1")); }), "<accepted>");
    EXPECT_EQ(refusal([&] { GoalLink::create(link(GoalTargetType::goal, "g2")); }), "<accepted>");
    EXPECT_EQ(GoalLink::create(link(GoalTargetType::planItem, "p9")).toString(),
              "GoalLink(goal: g1, plan_item: p9, serves)");
}
