#pragma once

#include "apps/desktop/src/state/learning/LearningBackfillWriter.h"
#include "apps/desktop/src/state/learning/LearningDownloads.h"
#include "apps/desktop/src/state/learning/LearningHandout.h"
#include "apps/desktop/src/state/learning/LearningImageFetch.h"
#include "apps/desktop/src/state/learning/LearningPageController.h"
#include "apps/desktop/src/state/learning/LearningStudyClock.h"
#include "apps/desktop/src/state/learning/LearningStudyTimer.h"
#include "apps/desktop/src/state/DataProviders.h"

#include <compare>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// Which material's sections, counted against which plan's sessions.
struct LearningProgressKey {
    std::string materialId;
    std::string planId;

    bool operator==(const LearningProgressKey&) const = default;
    auto operator<=>(const LearningProgressKey&) const = default;
};

std::string toKeyText(const LearningProgressKey& key);

// The active learning plans, oldest start first; re-read whenever plans change.
extern const AsyncProvider<std::vector<LearningPlanData>> learningActivePlansProvider;
// Every section of the material in sort order, each marked done once the plan has a done
// session for it; re-read whenever sections or sessions change.
extern const ProviderFamily<LearningProgressKey, AsyncProvider<std::vector<LearningSectionProgress>>>
    learningSectionProgressProvider;

// A material list's category; none stands for every category.
struct LearningCategoryKey {
    std::optional<std::string> categoryId;

    bool operator==(const LearningCategoryKey&) const = default;
    auto operator<=>(const LearningCategoryKey&) const = default;
};

std::string toKeyText(const LearningCategoryKey& key);

// The learning member of the container's repositories; follows them when they are rebuilt.
extern const Provider<LearningRepository*> learningRepositoryProvider;
extern const AsyncProvider<std::vector<LearningCategoryData>> learningCategoriesProvider;
extern const ProviderFamily<LearningCategoryKey, AsyncProvider<std::vector<LearningMaterialData>>>
    learningMaterialsProvider;
extern const ProviderFamily<std::string, AsyncProvider<std::vector<LearningSectionData>>> learningSectionsProvider;
extern const ProviderFamily<std::string, AsyncProvider<LearningPlanProgress>> learningPlanProgressProvider;
// The Monday of today's week, "YYYY-MM-DD".
extern const Provider<std::string> learningWeekStartProvider;
// Every study reading comes from here; tests put a fake clock in.
extern const Provider<LearningStudyClock> learningStudyClockProvider;
extern const Provider<std::shared_ptr<LearningStudyTimer>> learningStudyTimerProvider;
extern const Provider<std::shared_ptr<LearningBackfillWriter>> learningBackfillWriterProvider;
extern const Provider<std::shared_ptr<LearningPageController>> learningPageControllerProvider;

// Downloads: one client per container (its transfers in flight), the folder "downloads" in
// this run's data folder (the database's), found once and never again, and the function that
// opens a downloaded file.
extern const Provider<std::shared_ptr<LearningDownloadClient>> learningHttpClientProvider;
extern const Provider<std::filesystem::path> learningDownloadRootProvider;
extern const Provider<std::function<bool(const QString&)>> learningFileOpenerProvider;

// Handouts: the file reader, and the loader of one section's body built on it, which
// downloads the handout when the material has a download source and nothing local is readable.
using LearningSectionBodyLoader = std::function<QFuture<LearningStudyBodyResult>(
    const std::optional<LearningMaterialData>& material, const QString& sectionTitle,
    const LearningPhaseCallback& onPhase)>;
extern const Provider<LearningBodyFileReader> learningBodyFileReaderProvider;
extern const Provider<LearningSectionBodyLoader> learningSectionBodyLoaderProvider;
// How handout images are fetched (resolver and request); tests put fakes in.
extern const Provider<LearningImageFetch> learningImageFetchProvider;

} // namespace zp
