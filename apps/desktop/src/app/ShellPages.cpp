/*
 * Supplies the parts the shell places around the Today and learning pages. For Today it returns
 * factories and add actions, so no widget exists until the caller invokes one with a parent. The
 * learning panels and the date bar are created at once. All of them work on the container they are
 * given.
 */
#include "apps/desktop/src/app/ShellPages.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/app/PageRegistry.h"
#include "apps/desktop/src/features/learning/LearningRailPanels.h"
#include "apps/desktop/src/features/goals/WeekGoalRailPanel.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/src/foundation/dialogs/HabitLauncher.h"
#include "apps/desktop/src/features/recurring/RecurringRailPanel.h"
#include "apps/desktop/src/foundation/dialogs/RecurringLauncher.h"
#include "apps/desktop/src/features/today/HabitOverviewPanel.h"
#include "apps/desktop/src/features/today/LoopHintPanel.h"
#include "apps/desktop/src/features/today/TodoRailPanel.h"
#include "apps/desktop/src/foundation/dialogs/TodoLauncher.h"

namespace zp {

// The closures hold the container by reference, so it must outlive the returned parts and every
// copy of them.
TodayRailParts todayRailParts(ProviderContainer& container, std::function<void(const QString&)> go) {
    TodayRailParts parts;
    parts.todoList = [&container](QWidget* parent) -> QWidget* { return new TodoRailPanel(container, parent); };
    parts.habitOverview = [&container](QWidget* parent) -> QWidget* { return new HabitOverviewPanel(container, parent); };
    parts.loopHint = [&container](QWidget* parent) -> QWidget* { return new LoopHintPanel(container, parent); };
    // The only part that navigates. It keeps its own copy of go and passes it on to each panel it
    // makes.
    parts.learningPlan = [&container, go](QWidget* parent) { return new LearningPlanRailPanel(container, go, parent); };
    parts.recurring = [&container](QWidget* parent) { return new RecurringRailPanel(container, parent); };
    // The launcher is read from the container when the action runs, not when the parts are put
    // together; the other two add actions do the same.
    parts.addTodo = [&container](QWidget* context) { container.read(todoLauncherProvider)->quickTodo(context); };
    parts.addRecurring = [&container](QWidget* context) {
        container.read(recurringLauncherProvider)->recurringTask(context, std::nullopt);
    };
    parts.addHabit = [&container](QWidget* context) { container.read(habitLauncherProvider)->habitQuick(context); };
    parts.weekGoals = [&container](QWidget* parent) -> QWidget* { return new WeekGoalRailPanel(container, parent); };
    return parts;
}

// Every call creates three new widgets under parent, so call it once for each rail that is to be
// filled. The titles are functions, which lets the caller read them from whichever table is
// current.
std::vector<RailPanelSource> learningRailPanels(ProviderContainer& container, QWidget* parent) {
    using L = const AppLocalizations&;
    return {{[](L l) { return l.learningPlanModuleTitle(); }, new LearningPlanSection(container, {}, parent)},
            {[](L l) { return l.learningDownloadedTitle(); }, new LearningDownloadedPanel(container, parent)},
            {[](L l) { return l.learningFavoritesTitle(); }, new LearningFavoritesPanel(container, parent)}};
}

QWidget* makeTodayPinnedHeader(ProviderContainer& container, QWidget* parent) {
    return new DateBar(container, {}, parent);
}

} // namespace zp
