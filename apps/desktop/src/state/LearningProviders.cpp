#include "apps/desktop/src/state/LearningProviders.h"

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

ZenPlotRepositories& reposReading(Ref& ref, TableSet tables) {
    auto repos = ref.watch(repositoriesProvider);
    ref.invalidateWhenChanged(repos->db, std::move(tables));
    return *repos;
}

} // namespace

std::string toKeyText(const LearningProgressKey& key) { return key.materialId + "," + key.planId; }

const AsyncProvider<std::vector<LearningPlanData>> learningActivePlansProvider{
    "learningActivePlansProvider", AsyncCreate<std::vector<LearningPlanData>>([](Ref& ref) {
        auto& repos = reposReading(ref, {"learning_plan"});
        // A watch answers at once; its first answer is the value.
        std::vector<LearningPlanData> rows;
        auto handle = repos.learning.watchActivePlans([&rows](const auto& r) { rows = r; });
        return rows;
    })};

const ProviderFamily<LearningProgressKey, AsyncProvider<std::vector<LearningSectionProgress>>>
    learningSectionProgressProvider{"learningSectionProgressProvider", [](Ref& ref, const LearningProgressKey& key) {
                                        auto& repos = reposReading(ref, {"learning_section", "learning_session"});
                                        std::vector<LearningSectionProgress> rows;
                                        auto handle = repos.learning.watchSectionProgress(
                                            key.planId, key.materialId, [&rows](const auto& r) { rows = r; });
                                        return rows;
                                    }};

} // namespace zp
