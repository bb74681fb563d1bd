/*
 * Supplies the Qt implementation of the learning dialogs through a provider and runs the
 * add-to-plan form.
 */
#include "apps/desktop/src/features/learning/QtLearningLauncher.h"

#include "apps/desktop/src/features/learning/AddLearningPlanDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<LearningLauncher>> learningLauncherProvider{"learningLauncherProvider", [](Ref&) {
    return std::shared_ptr<LearningLauncher>(std::make_shared<QtLearningLauncher>());
}};

bool QtLearningLauncher::learningAddToPlan(QWidget* context, ProviderContainer& container, const LearningMaterialData& material) {
    QPointer<AddLearningPlanDialog> dialog = new AddLearningPlanDialog(container, material, context);
    dialog->exec();
    // The dialog can be destroyed with its parent while exec() runs; the QPointer is then null and
    // the result is false.
    const bool out = dialog && dialog->added();
    delete dialog.data();
    return out;
}

} // namespace zp
