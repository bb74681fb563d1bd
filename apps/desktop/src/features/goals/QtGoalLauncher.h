/*
 * Gives users of the GoalLauncher interface their answers directly as return values, with the
 * container supplying the services that the dialogs need.
 */
#pragma once

#include "apps/desktop/src/foundation/dialogs/GoalLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtGoalLauncher : public GoalLauncher {
public:
    explicit QtGoalLauncher(ProviderContainer& container) : container_(container) {}
    std::optional<GoalFormResult> goalForm(QWidget* context, const GoalFormRequest& request) override;
    std::optional<GoalPeriodResult> goalPeriod(QWidget* context, std::int64_t startMillis,
                                               std::optional<std::int64_t> endMillis, GoalDayZone zone) override;
    std::optional<GoalSplitResult> goalSplit(QWidget* context, GoalHorizon parentHorizon,
                                             const QString& parentTitle) override;
    bool confirmDeleteGoal(QWidget* context) override;

private:
    // Held by reference, so the container must outlive the launcher. Nothing read from it is
    // cached here.
    ProviderContainer& container_;
};

} // namespace zp
