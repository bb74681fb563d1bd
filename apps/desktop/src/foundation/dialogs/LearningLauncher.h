#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_db/tables/LearningTables.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zp {

// One row of the learning contents dialog.
struct LearningContentsEntry {
    QString sectionId;
    QString text;
    bool done = false;
};

// The learning pages' forms. Production runs each as a modal dialog; tests script the answers.
class LearningLauncher {
public:
    virtual ~LearningLauncher() = default;
    // The study view's "Contents" / "目录"; the section tapped, none when closed otherwise.
    virtual std::optional<QString> learningContents(QWidget* context,
                                                    const std::vector<LearningContentsEntry>& entries) = 0;
    // "Add to study plan" for a material; true once the plan was created.
    virtual bool learningAddToPlan(QWidget* context, ProviderContainer& container,
                                   const LearningMaterialData& material) = 0;
};

extern const Provider<std::shared_ptr<LearningLauncher>> learningLauncherProvider;

} // namespace zp
