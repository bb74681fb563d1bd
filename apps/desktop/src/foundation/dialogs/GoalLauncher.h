#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/foundation/dialogs/GoalDialogTypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace zp {

// The goal pages' forms. Production runs each as a modal dialog; tests script the answers.
class GoalLauncher {
public:
    virtual ~GoalLauncher() = default;
    // The goal form; none when cancelled or dismissed.
    virtual std::optional<GoalFormResult> goalForm(QWidget* context, const GoalFormRequest& request) = 0;
    // A goal's start and end day, read and picked in the zone; none when cancelled.
    virtual std::optional<GoalPeriodResult> goalPeriod(QWidget* context, std::int64_t startMillis,
                                                       std::optional<std::int64_t> endMillis, GoalDayZone zone) = 0;
    // The pieces a blueprint goal is split into; none when cancelled.
    virtual std::optional<GoalSplitResult> goalSplit(QWidget* context, GoalHorizon parentHorizon,
                                                     const QString& parentTitle) = 0;
    // "Delete goal": true only for Delete.
    virtual bool confirmDeleteGoal(QWidget* context) = 0;
};

extern const Provider<std::shared_ptr<GoalLauncher>> goalLauncherProvider;

} // namespace zp
