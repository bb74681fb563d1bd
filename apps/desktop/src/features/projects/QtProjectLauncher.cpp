/*
 * Supplies the project picker behind the ProjectLauncher interface: the provider hands out the
 * launcher, and each pick builds a new dialog whose chosen() value askModal returns, or none.
 */
#include "apps/desktop/src/features/projects/QtProjectLauncher.h"

#include "apps/desktop/src/foundation/controls/RunModal.h"
#include "apps/desktop/src/foundation/controls/StandardPickers.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<ProjectLauncher>> projectLauncherProvider{"projectLauncherProvider", [](Ref&) {
    return std::shared_ptr<ProjectLauncher>(std::make_shared<QtProjectLauncher>());
}};

std::optional<QString> QtProjectLauncher::pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) {
    return askModal<QString>(new ProjectPickDialog(context, projects), &ProjectPickDialog::chosen);
}

} // namespace zp
