#pragma once

// A full day for the Today page: 500 timed plan items of 15 to 120 minutes over 06:00-24:00
// (50 habit, 50 recurring and 50 learning items among them, mixed levels and states), 40
// without times, 2,000 open to-dos (500 dated over 60 days, 300 on some day's grid) and 50
// habits with check-ins. Shared by the Today benchmark and its screenshots.
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Dates.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zp::busy_day {

struct Ids {
    std::vector<std::string> timed;
    std::vector<std::string> unscheduled;
};

// db is the database under repos, for the one column no repository writes.
inline Ids seed(ZenPlotDatabase& db, ZenPlotRepositories& repos, const std::string& today, bool english = true) {
    Ids ids;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> quarter(0, 71);
    std::uniform_int_distribution<int> length(1, 8);
    const Quadrant levels[] = {Quadrant::q1, Quadrant::q2, Quadrant::q3, Quadrant::q4};
    auto word = [&](const char* zh, const char* en) { return std::string(english ? en : zh); };
    repos.transaction([&] {
        std::vector<std::string> habits;
        for (int i = 0; i < 50; ++i) {
            habits.push_back(repos.habit.create(word("习惯 ", "Habit ") + std::to_string(i + 1), std::string("2025-01-01")));
            // Every third one is done today, the rest on other days of the week.
            const std::string day = i % 3 == 0 ? today : shiftIsoDate(today, -(i % 5) - 1);
            repos.habit.incrementCheckinAndBackfill(day, habits.back());
        }
        for (int i = 0; i < 500; ++i) {
            const int start = std::min(360 + quarter(random) * 15, 1425);
            ScheduledPlanItem item;
            item.date = today;
            item.plannedStart = start;
            item.plannedEnd = std::min(1440, start + length(random) * 15);
            if (i < 50) item.title = word("习惯时段 ", "Habit slot ");
            else if (i < 100) item.title = word("例行 ", "Routine "), item.originRef = "recurring:rule-" + std::to_string(i);
            else if (i < 150) item.title = word("学习 ", "Study "), item.originRef = "learning:section-" + std::to_string(i);
            else item.title = word("计划 ", "Plan ");
            item.title += std::to_string(i + 1);
            ids.timed.push_back(repos.planItem.createScheduled(item));
            if (i % 4 != 3) repos.planItem.setQuadrant(ids.timed.back(), levels[i % 4]);
            if (i % 3 == 0) repos.planItem.setStatus(ids.timed.back(), PlanStatus::done);
            if (i % 6 == 0) repos.planItem.setResultNote(ids.timed.back(), "[结论] ok");
        }
        db.executeScript("UPDATE plan_item SET is_habit_ref = 1 WHERE title LIKE '" + word("习惯时段", "Habit slot") +
                               "%';");
        for (int i = 0; i < 40; ++i)
            ids.unscheduled.push_back(repos.planItem.create(today, word("待排 ", "Unplaced ") + std::to_string(i + 1),
                                                            i % 5 == 4 ? std::nullopt : std::optional(levels[i % 4])));
        for (int i = 0; i < 2000; ++i) {
            std::optional<std::string> due;
            if (i % 4 == 1) due = shiftIsoDate(today, i % 60);
            repos.todo.create(word("待办 ", "To-do ") + std::to_string(i + 1), due, 30,
                              std::string(i % 2 ? "Q2" : "Q3"));
        }
        int slotted = 0;
        for (const Todo& t : repos.todo.listOpen()) {
            if (slotted == 300) break;
            repos.todo.pullToPlan(t.id, shiftIsoDate(today, 1 + slotted % 30), 480 + (slotted % 40) * 15);
            ++slotted;
        }
    });
    return ids;
}

} // namespace zp::busy_day
