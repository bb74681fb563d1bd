#pragma once

#include "apps/desktop/src/foundation/dialogs/LearningLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtLearningLauncher : public LearningLauncher {
public:
    std::optional<QString> learningContents(QWidget* context, const std::vector<LearningContentsEntry>& entries) override;
    bool learningAddToPlan(QWidget* context, ProviderContainer& container, const LearningMaterialData& material) override;
};

} // namespace zp
