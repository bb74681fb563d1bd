/*
 * Provides the launcher that opens the quick to-do form as a modal dialog, one new dialog per
 * call.
 */
#include "apps/desktop/src/features/todos/QtTodoLauncher.h"

#include "apps/desktop/src/features/todos/QuickTodoDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<TodoLauncher>> todoLauncherProvider{"todoLauncherProvider", [](Ref& ref) {
    return std::shared_ptr<TodoLauncher>(std::make_shared<QtTodoLauncher>(ref.container()));
}};

void QtTodoLauncher::quickTodo(QWidget* context) {
    QPointer<QuickTodoDialog> dialog = new QuickTodoDialog(context, container_);
    dialog->exec();
    // The QPointer reads null if the dialog was destroyed while exec() ran, and deleting null does
    // nothing.
    delete dialog.data();
}

} // namespace zp
