/*
 * Answers requests for goal forms by running a modal dialog and returning its result, and
 * registers itself as the GoalLauncher that goalLauncherProvider hands out. Callers thus depend on
 * the interface and not on the dialogs. The current day and the shared Dialogs are read from the
 * container at each call.
 */
#include "apps/desktop/src/features/goals/QtGoalLauncher.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/foundation/controls/RunModal.h"
#include "apps/desktop/src/features/goals/GoalFormDialog.h"
#include "apps/desktop/src/features/goals/GoalPeriodDialog.h"
#include "apps/desktop/src/features/goals/GoalSplitDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<GoalLauncher>> goalLauncherProvider{"goalLauncherProvider", [](Ref& ref) {
    // Converted to the base pointer so that the lambda's return type is the provider's value type.
    return std::shared_ptr<GoalLauncher>(std::make_shared<QtGoalLauncher>(ref.container()));
}};

std::optional<GoalFormResult> QtGoalLauncher::goalForm(QWidget* context, const GoalFormRequest& request) {
    // The provider's day is an ISO string such as 2024-03-05; any text that is not a date in that
    // form gives an invalid QDate.
    const QDate today = QDate::fromString(QString::fromStdString(container_.read(todayProvider)), Qt::ISODate);
    return askModal<GoalFormResult>(new GoalFormDialog(*this, context, request, today), &GoalFormDialog::result);
}

std::optional<GoalPeriodResult> QtGoalLauncher::goalPeriod(QWidget* context, std::int64_t startMillis,
                                                      std::optional<std::int64_t> endMillis, GoalDayZone zone) {
    const QDate today = QDate::fromString(QString::fromStdString(container_.read(todayProvider)), Qt::ISODate);
    // The period's days are picked with the standard calendar.
    const std::shared_ptr<Dialogs> questions = container_.read(dialogsProvider);
    // The dialog gets a plain reference to the Dialogs object; the local shared_ptr keeps that
    // object alive until the modal call returns.
    return askModal<GoalPeriodResult>(new GoalPeriodDialog(*questions, context, startMillis, endMillis, zone, today),
                                      &GoalPeriodDialog::result);
}

std::optional<GoalSplitResult> QtGoalLauncher::goalSplit(QWidget* context, GoalHorizon parentHorizon,
                                                    const QString& parentTitle) {
    return askModal<GoalSplitResult>(new GoalSplitDialog(context, parentHorizon, parentTitle),
                                     &GoalSplitDialog::result);
}

bool QtGoalLauncher::confirmDeleteGoal(QWidget* context) {
    return container_.read(dialogsProvider)->confirm(context, goalDeleteConfirmRequest(L10nScope::of(context)));
}

} // namespace zp
