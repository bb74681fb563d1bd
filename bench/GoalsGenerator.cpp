/*
 * Fills a database with linked goals and plan items, year by year, inside one transaction. Rows go
 * in from the top down, yearly, then monthly, then weekly, because each level links to ids that
 * the level above returned. The running counts serve as id numbers, as creation and update stamps
 * and as the result handed back, so the same years give the same rows.
 */
#include "bench/GoalsGenerator.h"

#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Dates.h"
#include "core_domain/GoalPeriod.h"

#include <vector>

namespace zp {

namespace {

class Writer {
public:
    explicit Writer(ZenPlotDatabase& db) : db_(db) {}

    // The raised counter drives everything that varies: the fifth goal becomes "g-5" with stamps
    // of 5, quadrant 1 + 5 % 4 = 2 and priority B, as 5 % 3 is 2. Each third goal keeps no
    // priority.
    std::string goal(const char* kind, const std::string& title, std::int64_t start, std::int64_t end) {
        const std::string id = "g-" + std::to_string(++counts.goals);
        auto row = GoalCompanion::insert({.id = id,
                                          .kind = std::string(kind),
                                          .title = title,
                                          .createdAt = counts.goals,
                                          .updatedAt = counts.goals,
                                          .originDeviceId = std::string("dev-gen")});
        row.periodStart = start;
        // Goals without a period pass 0 for both ends; they get a start of 0 and no end.
        if (end > start) row.periodEnd = end;
        row.quadrant = std::int64_t{1 + counts.goals % 4};
        if (counts.goals % 3) row.priorityAbc = std::string(counts.goals % 3 == 1 ? "A" : "B");
        db_.goal().insert(row);
        return id;
    }
    // Writes the edge from a goal to its target. Neither id is looked up here, so callers insert
    // both rows first.
    void link(const std::string& goalId, const char* type, const std::string& target, const char* relation) {
        auto row = GoalLinkCompanion::insert({.id = "l-" + std::to_string(++counts.links),
                                              .goalId = goalId,
                                              .targetType = std::string(type),
                                              .targetId = target,
                                              .createdAt = counts.links,
                                              .updatedAt = counts.links,
                                              .originDeviceId = std::string("dev-gen")});
        row.relation = std::string(relation);
        db_.goalLink().insert(row);
    }
    // Returns the new id so that the caller can link a goal to the item.
    std::string planItem(const std::string& date, const char* status) {
        const std::string id = "p-" + std::to_string(++counts.planItems);
        auto row = PlanItemCompanion::insert({.id = id,
                                              .date = date,
                                              .title = "Step " + std::to_string(counts.planItems),
                                              .createdAt = counts.planItems,
                                              .updatedAt = counts.planItems,
                                              .originDeviceId = std::string("dev-gen")});
        row.status = std::string(status);
        db_.planItem().insert(row);
        return id;
    }

    GoalsGeneratorCounts counts;

private:
    ZenPlotDatabase& db_;
};

} // namespace

// One year adds 1,384 goals, 4,400 links and 3,120 plan items. Numbering restarts at 1 in each
// call, so a second call on the same database would give out the same ids. With firstYear after
// lastYear nothing is inserted and the counts stay 0.
GoalsGeneratorCounts generateGoals(ZenPlotDatabase& db, int firstYear, int lastYear) {
    Writer w(db);
    db.transaction([&] {
        for (int year = firstYear; year <= lastYear; ++year) {
            const GoalPeriod y = GoalPeriod::year(year);
            std::vector<std::string> yearly;
            for (int i = 0; i < 60; ++i)
                yearly.push_back(w.goal("yearly", "Year " + std::to_string(i), y.startMillis(), y.endMillis()));
            // Indexed by month number, 1 to 12; slot 0 stays empty.
            std::vector<std::vector<std::string>> monthly(13);
            for (int month = 1; month <= 12; ++month) {
                const GoalPeriod m = GoalPeriod::month(year, month);
                for (int i = 0; i < 20; ++i) {
                    auto id = w.goal("monthly", "Month " + std::to_string(i), m.startMillis(), m.endMillis());
                    // January serves yearly goals 20 to 39, February 40 to 59, March 0 to 19, and
                    // so on, which gives each yearly goal four monthly ones.
                    w.link(id, "goal", yearly[static_cast<std::size_t>((month * 20 + i) % 60)], "serves");
                    monthly[static_cast<std::size_t>(month)].push_back(id);
                }
            }
            for (int week = 1; week <= 52; ++week) {
                const GoalPeriod wk = GoalPeriod::week(year, week);
                const QDate monday = wk.startUtc().date();
                // Week 1 of 2025 begins on Monday 30 December 2024, so it counts as January and
                // finds goals in this year's table.
                const int month = monday.year() == year ? monday.month() : 1;
                for (int i = 0; i < 20; ++i) {
                    auto id = w.goal("weekly", "Week " + std::to_string(i), wk.startMillis(), wk.endMillis());
                    w.link(id, "goal", monthly[static_cast<std::size_t>(month)][static_cast<std::size_t>(i)], "serves");
                    int k = 0;
                    for (const char* status : {"pending", "done", "cancelled"})
                        w.link(id, "plan_item", w.planItem(isoDate(monday.addDays((i + k++) % 7)), status), "tracks");
                }
            }
            for (int i = 0; i < 40; ++i) w.goal("blueprint", "Blueprint " + std::to_string(i), 0, 0);
            for (int i = 0; i < 4; ++i) w.goal("brand", "Brand " + std::to_string(i), 0, 0);
        }
    });
    return w.counts;
}

} // namespace zp
