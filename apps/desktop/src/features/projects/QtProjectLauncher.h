#pragma once

#include "apps/desktop/src/foundation/dialogs/ProjectLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtProjectLauncher : public ProjectLauncher {
public:
    std::optional<QString> pickProject(QWidget* context, const std::vector<ProjectChoice>& projects) override;
};

} // namespace zp
