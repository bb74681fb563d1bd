/*
 * Feeds invalid arguments and unknown ids to the plan item and day log repositories and checks
 * that every call is refused with an exact message. A table of named cases pairs a deferred call
 * with its expected text, and expectRefusals goes through them. Rows are created beforehand so
 * that there is data to disturb, and so that some cases get past the lookup to the check they are
 * about.
 */
#include "core_data/tests/RepositoryFixture.h"

#include <functional>

using namespace zp;

namespace {

// Adds nothing to the fixture; it gives the suite its own name.
class Refusals : public test::RepositoryTest {};

} // namespace

// Each refused call names its argument (or row) exactly and leaves every table as it was.
TEST_F(Refusals, CarryTheirMessageAndChangeNothing) {
    const std::string day = "2025-06-16";
    repos.planItem.create(day, "kept");
    // A real day log id lets the mood score cases reach the range check; with an unknown id they
    // would be refused for the missing row instead.
    std::string dayLog = repos.dayLog.ensureByDate(day).id;
    // Without a fixed device id the writer would create one on first use.
    ZenPlotRepositories unnamed(*db);

    auto& items = repos.planItem;
    auto& logs = repos.dayLog;
    // Returns a callable rather than calling at once, so the throw happens when the case is run.
    // The backfill is captured by value because the caller's copy is gone by then.
    auto backfill = [&](LearningBackfill b) { return [&items, b] { items.createLearningBackfill(b); }; };
    // The valid baseline for the backfill cases. Start and end lie inside the day and in order, so
    // whatever a case changes is the reason for its refusal.
    LearningBackfill good{.date = day, .materialId = "m", .plannedEnd = 600, .plannedStart = 570,
                          .sectionId = "s1", .title = "t"};
    // Copies the baseline and applies one change, so cases do not affect each other.
    auto with = [&](auto change) { LearningBackfill b = good; change(b); return backfill(b); };

    using Case = Refusal;
    // Limits are tested one step outside: start -1 and 1440 against 0 to 1439, end 1441 against
    // 1440, score -1 and 11 against 0 to 10, and end 599 against start 600. Bad dates include
    // well-formed ones that no calendar has, such as February 29 in 2025, which is not a leap
    // year. The cases using the unnamed repositories must fail before a device id is created, or a
    // refused call would leave a trace.
    const std::vector<Case> cases = {
        {"create bad date", [&] { items.create("2025-02-30", "x"); },
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "2025-02-30")"},
        {"create blank title", [&] { items.create(day, "   "); }, R"(Invalid argument (title): 标题不能为空: "   ")"},
        {"scheduled end before start",
         [&] { items.createScheduled({.date = day, .detail = "", .plannedEnd = 599, .plannedStart = 600, .title = "x"}); },
         "Invalid argument (plannedEnd): 结束时刻不能早于开始时刻: 599"},
        {"scheduled blank title",
         [&] { items.createScheduled({.date = day, .detail = "", .plannedEnd = 600, .plannedStart = 600, .title = ""}); },
         R"(Invalid argument (title): 标题不能为空: "")"},
        {"backfill bad date", with([](auto& b) { b.date = "2025-6-31"; }),
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "2025-6-31")"},
        {"backfill blank material", with([](auto& b) { b.materialId = " "; }),
         R"(Invalid argument (materialId): 学习内容 id 不能为空: " ")"},
        {"backfill blank section", with([](auto& b) { b.sectionId = ""; }),
         R"(Invalid argument (sectionId): 分节 id 不能为空: "")"},
        {"backfill blank title", with([](auto& b) { b.title = "\t"; }), "Invalid argument (title): 标题不能为空: \"\t\""},
        {"backfill start below", with([](auto& b) { b.plannedStart = -1; }),
         "Invalid argument (plannedStart): 开始时刻须在 0–1439: -1"},
        {"backfill start above", with([](auto& b) { b.plannedStart = 1440; }),
         "Invalid argument (plannedStart): 开始时刻须在 0–1439: 1440"},
        {"backfill end above", with([](auto& b) { b.plannedEnd = 1441; }),
         "Invalid argument (plannedEnd): 结束时刻须在 0–1440: 1441"},
        {"plan range start", [&] { items.listRange("x", day); },
         R"(Invalid argument (startDate): 必须是合法的 YYYY-MM-DD 日历日: "x")"},
        {"plan watch date", [&] { auto h = items.watchByDate("", [](const auto&) {}); },
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "")"},
        {"patch unknown item", [&] { items.setTitle("nope", "x"); }, "Bad state: plan_item nope 不存在"},
        {"patch unknown item, new device", [&] { unnamed.planItem.setStatus("nope", PlanStatus::done); },
         "Bad state: plan_item nope 不存在"},
        {"day log mode", [&] { logs.ensureByDate(day, "lite"); },
         R"(Invalid argument (mode): 必须是 full 或 minimal: "lite")"},
        {"day log date", [&] { logs.ensureByDate("2025-13-01"); },
         R"(Invalid argument (date): 必须是合法的 YYYY-MM-DD 日历日: "2025-13-01")"},
        {"day log range end", [&] { logs.listRange(day, "2025-02-29"); },
         R"(Invalid argument (endDate): 必须是合法的 YYYY-MM-DD 日历日: "2025-02-29")"},
        {"review of unknown day", [&] { unnamed.dayLog.saveReview("nope", {.good = "x"}); },
         "Bad state: day_log nope 不存在，先调用 ensureByDate"},
        {"mood of unknown day", [&] { logs.saveMood("nope", {}, "x"); },
         "Bad state: day_log nope 不存在，先调用 ensureByDate"},
        {"mood score above", [&] { logs.saveMood(dayLog, {.scores = {{MoodDimension::fast, 11}}}, "x"); },
         "Invalid argument (score): 心态得分必须在 0..10: 11"},
        {"mood score below", [&] { logs.saveMood(dayLog, {.scores = {{MoodDimension::fast, -1}}}, "x"); },
         "Invalid argument (score): 心态得分必须在 0..10: -1"},
    };

    expectRefusals(cases);
    // The item made at the start is still the day's single one, so no refused create left a row
    // behind.
    EXPECT_EQ(repos.planItem.listByDate(day).size(), 1u);
}
