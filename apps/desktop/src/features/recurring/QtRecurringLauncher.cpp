/*
 * Opens the recurring task dialog, for a new or an existing task, behind the RecurringLauncher
 * interface.
 */
#include "apps/desktop/src/features/recurring/QtRecurringLauncher.h"

#include "apps/desktop/src/features/recurring/RecurringTaskDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<RecurringLauncher>> recurringLauncherProvider{"recurringLauncherProvider", [](Ref& ref) {
    return std::shared_ptr<RecurringLauncher>(std::make_shared<QtRecurringLauncher>(ref.container()));
}};

void QtRecurringLauncher::recurringTask(QWidget* context, std::optional<RecurringTaskData> existing) {
    // If the dialog is destroyed while exec() runs, the pointer turns null and the delete below
    // does nothing.
    QPointer<RecurringTaskDialog> dialog = new RecurringTaskDialog(context, container_, std::move(existing));
    dialog->exec();
    delete dialog.data();
}

} // namespace zp
