/*
 * Defines two asynchronous lists of learning materials that share one way of reaching the
 * repository and registering for changes.
 */
#include "apps/desktop/src/features/learning/LearningListProviders.h"

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

// Called inside a provider's create function, so the watch and the table registration belong to
// that provider: new repositories or a change in the table make it read again.
LearningRepository& materialsReading(Ref& ref) {
    auto repos = ref.watch(repositoriesProvider);
    readAgainWhenChanged(ref, {"learning_material"});
    return repos->learning;
}

} // namespace

const AsyncProvider<std::vector<LearningMaterialData>> learningFavoritesProvider{
    "learningFavoritesProvider", AsyncCreate<std::vector<LearningMaterialData>>(
                                     [](Ref& ref) { return materialsReading(ref).listFavorites(); })};

const AsyncProvider<std::vector<LearningMaterialData>> learningDownloadedProvider{
    "learningDownloadedProvider", AsyncCreate<std::vector<LearningMaterialData>>(
                                      [](Ref& ref) { return materialsReading(ref).listDownloaded(); })};

} // namespace zp
