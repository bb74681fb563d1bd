/*
 * Turns goal store reads into plain values. The serves index reverses the store's answer, from
 * goal-to-served into served-to-serving, and childrenOf looks up the result. Nothing is kept
 * between loads, so a later write shows only after loading again.
 */
#include "core_data/stores/GoalYearView.h"


namespace zp {

const std::vector<GoalRow>& GoalServesIndex::childrenOf(const std::string& goalId) const {
    // The result is a reference, so the empty list must outlive the call.
    static const std::vector<GoalRow> none;
    auto it = children.find(goalId);
    return it == children.end() ? none : it->second;
}

GoalYearView loadGoalYearView(GoalStore& store, const GoalPeriod& period) {
    return {store.listGoals({.kind = GoalKind::yearly, .period = period})};
}

GoalServesIndex loadGoalServesIndex(GoalStore& store, const std::vector<GoalRow>& goals) {
    GoalServesIndex index;
    if (goals.empty()) return index;
    // One read of the links for the whole list instead of two queries per goal; the children
    // still fill in list order.
    const auto served = store.servedGoalsOfAll(goals);
    for (const auto& goal : goals) {
        auto it = served.find(goal.id);
        if (it == served.end()) continue;
        // If A and B both serve X, X lists A then B.
        for (const auto& target : it->second) index.children[target.id].push_back(goal);
    }
    return index;
}

GoalBalanceData loadGoalBalanceData(GoalStore&, const GoalPeriod&) { return {}; }

std::string calendarDate(const QDateTime& value) {
    const QDate date = value.date();
    // Pads to two digits: 7 March gives 03-07.
    auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(date.year()) + "-" + two(date.month()) + "-" + two(date.day());
}

} // namespace zp
