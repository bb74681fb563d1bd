#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zp {

// One project offered by the project picker.
struct ProjectChoice {
    QString id;
    QString name;
};

// The project questions. Production runs each as a modal dialog; tests script the answers.
class ProjectLauncher {
public:
    virtual ~ProjectLauncher() = default;
    // "记到哪个项目" / "Which project to file to": one option per project, in order; the chosen id.
    virtual std::optional<QString> pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) = 0;
};

extern const Provider<std::shared_ptr<ProjectLauncher>> projectLauncherProvider;

} // namespace zp
