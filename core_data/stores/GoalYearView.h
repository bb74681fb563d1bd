#pragma once

#include "core_data/stores/GoalStore.h"

#include <QDateTime>

#include <map>
#include <string>
#include <vector>

namespace zp {

// The live yearly goals starting inside one year, oldest first.
struct GoalYearView {
    std::vector<GoalRow> goals;
    bool operator==(const GoalYearView&) const = default;
};

// For each goal that goals of a list serve, those goals in list order.
struct GoalServesIndex {
    std::map<std::string, std::vector<GoalRow>> children;

    // Empty for a goal that no goal of the list serves.
    const std::vector<GoalRow>& childrenOf(const std::string& goalId) const;
    bool operator==(const GoalServesIndex&) const = default;
};

// The blueprint page waits for it; it carries nothing.
struct GoalBalanceData {
    bool operator==(const GoalBalanceData&) const = default;
};

GoalYearView loadGoalYearView(GoalStore& store, const GoalPeriod& period);
GoalServesIndex loadGoalServesIndex(GoalStore& store, const std::vector<GoalRow>& goals);
GoalBalanceData loadGoalBalanceData(GoalStore& store, const GoalPeriod& period);

// "YYYY-MM-DD" of the value's own calendar fields: a local value's local date, a UTC value's
// UTC date.
std::string calendarDate(const QDateTime& value);

} // namespace zp
