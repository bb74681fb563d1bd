#pragma once

#include "apps/desktop/src/shell/ToolRail.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zp {

class ProviderContainer;
struct RailPanelSource;

// Contents of Today's six rail panels, in order, and the actions of their add buttons.
struct TodayRailParts {
    std::function<QWidget*(QWidget* parent)> todoList, habitOverview, recurring, learningPlan, loopHint, weekGoals;
    std::function<void(QWidget* context)> addTodo, addHabit, addRecurring;
};
TodayRailParts todayRailParts(ProviderContainer& container, std::function<void(const QString& navId)> go);

// The learning page's rail panels, titled from the current table when shown.
std::vector<RailPanelSource> learningRailPanels(ProviderContainer& container, QWidget* parent);

// The header pinned above the Today page: its date bar.
QWidget* makeTodayPinnedHeader(ProviderContainer& container, QWidget* parent);

} // namespace zp
