/*
 * Runs each habit form modally and deletes it afterwards; the editor hands back a draft, while the
 * quick form returns nothing.
 */
#include "apps/desktop/src/features/habits/QtHabitLauncher.h"

#include "apps/desktop/src/features/habits/HabitEditorDialog.h"
#include "apps/desktop/src/features/habits/HabitQuickDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<HabitLauncher>> habitLauncherProvider{"habitLauncherProvider", [](Ref& ref) {
    return std::shared_ptr<HabitLauncher>(std::make_shared<QtHabitLauncher>(ref.container()));
}};

std::optional<HabitDraft> QtHabitLauncher::habitEditor(QWidget* context) {
    // exec() spins an event loop in which the dialog may be destroyed with its parent. QPointer
    // then becomes null, giving no draft and a harmless delete.
    QPointer<HabitEditorDialog> dialog = new HabitEditorDialog(context);
    dialog->exec();
    std::optional<HabitDraft> out = dialog ? dialog->draft() : std::nullopt;
    delete dialog.data();
    return out;
}

void QtHabitLauncher::habitQuick(QWidget* context) {
    QPointer<HabitQuickDialog> dialog = new HabitQuickDialog(context, container_);
    dialog->exec();
    delete dialog.data();
}

} // namespace zp
