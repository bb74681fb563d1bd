#pragma once

#include "apps/desktop/src/features/learning/LearningSessionTicker.h"
#include "core_data/repositories/LearningRepository.h"
#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zp {

class LearningStudyBody;
class LearningTextButton;
class ProviderContainer;

// What the study view shows, chosen from the page state, the active plans and the materials.
struct LearningStudyChoice {
    std::optional<LearningPlanData> plan;
    std::string materialId; // empty: nothing to study
    std::string planKey;
};

LearningStudyChoice chooseLearningStudy(const std::optional<std::string>& statePlanId,
                                        const std::optional<std::string>& stateMaterialId,
                                        const std::vector<LearningPlanData>& plans,
                                        const std::vector<LearningMaterialData>& materials);

// The opened section when found, else the first not done, else the last; -1 for no sections.
int learningCurrentSection(const std::vector<LearningSectionProgress>& sections,
                           const std::optional<std::string>& openedSectionId);

// The study tab: one section of one material, its progress, its handout, mark learned,
// previous and next, and the session gate that backfills a visit of more than a minute.
class LearningStudyView : public QWidget {
    Q_OBJECT
public:
    explicit LearningStudyView(ProviderContainer& container, QWidget* parent = nullptr);

    LearningSessionTicker* gate() const { return gate_; }

private:
    void rebuild();
    void clearParts();
    void followProgress(const std::string& materialId, const std::string& planKey);
    void markLearned(const LearningPlanData& plan, const LearningSectionProgress& section,
                     const std::string& materialId, const std::string& title);
    void openContents(const std::vector<LearningSectionProgress>& sections);
    void setGate(const std::optional<LearningSessionFields>& fields);

    ProviderContainer& container_;
    QVBoxLayout* column_ = nullptr;
    QVBoxLayout* parts_ = nullptr;
    LearningStudyBody* body_ = nullptr;
    QPointer<LearningSessionTicker> gate_;
    std::optional<std::pair<std::string, std::string>> followed_;
    QMetaObject::Connection progressConnection_;
};

} // namespace zp
