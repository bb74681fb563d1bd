/*
 * Supplies the learning pages with their lists and progress, and with the services for study time,
 * downloads, handout bodies and images. Each list or progress provider names its tables to
 * reposReading, opens a repository watch and keeps its first answer; a change in those tables
 * makes it run again. A handout body goes from the loader to the file reader and, for a material
 * with a download source, through downloadHandout to the shared client and the download folder.
 */
#include "apps/desktop/src/state/LearningProviders.h"

#include "apps/desktop/src/state/learning/LearningWeekStart.h"
#include "apps/desktop/src/platform/DesktopOpener.h"

namespace zp {

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

} // namespace

// The material comes first, then the plan: "m1,p1". The same order as in the struct keeps the two
// ids from being mixed up.
std::string toKeyText(const LearningProgressKey& key) { return key.materialId + "," + key.planId; }

const AsyncProvider<std::vector<LearningPlanData>> learningActivePlansProvider{
    "learningActivePlansProvider", AsyncCreate<std::vector<LearningPlanData>>([](Ref& ref) {
        auto& repos = reposReading(ref, {"learning_plan"});
        // A watch answers at once; its first answer is the value.
        std::vector<LearningPlanData> rows;
        // The callback fills rows before watchActivePlans returns. It holds a reference to rows,
        // so rows must be declared before handle and outlive it.
        auto handle = repos.learning.watchActivePlans([&rows](const auto& r) { rows = r; });
        return rows;
    })};

const ProviderFamily<LearningProgressKey, AsyncProvider<std::vector<LearningSectionProgress>>>
    learningSectionProgressProvider{"learningSectionProgressProvider", [](Ref& ref, const LearningProgressKey& key) {
                                        // Both tables matter: sections decide which rows exist and
                                        // sessions decide which are done. Without the second name,
                                        // finishing a session would leave the old marks standing.
                                        auto& repos = reposReading(ref, {"learning_section", "learning_session"});
                                        std::vector<LearningSectionProgress> rows;
                                        auto handle = repos.learning.watchSectionProgress(
                                            key.planId, key.materialId, [&rows](const auto& r) { rows = r; });
                                        return rows;
                                    }};

// "*" is the text for every category, while a set id is used as it is.
std::string toKeyText(const LearningCategoryKey& key) { return key.categoryId ? *key.categoryId : std::string("*"); }

// The pointer leads into the repositories object and owns nothing. Watching repositoriesProvider
// replaces it when that object is rebuilt, so users should fetch it again rather than store it.
const Provider<LearningRepository*> learningRepositoryProvider{
    "learningRepositoryProvider", [](Ref& ref) { return &ref.watch(repositoriesProvider)->learning; }};

const AsyncProvider<std::vector<LearningCategoryData>> learningCategoriesProvider{
    "learningCategoriesProvider", AsyncCreate<std::vector<LearningCategoryData>>([](Ref& ref) {
        auto& repos = reposReading(ref, {"learning_category"});
        std::vector<LearningCategoryData> rows;
        // Same pattern as the active plans: the first answer arrives during the call, and without
        // one the list would be returned empty.
        auto handle = repos.learning.watchCategories([&rows](const auto& r) { rows = r; });
        return rows;
    })};

const ProviderFamily<LearningCategoryKey, AsyncProvider<std::vector<LearningMaterialData>>> learningMaterialsProvider{
    "learningMaterialsProvider", [](Ref& ref, const LearningCategoryKey& key) {
        auto& repos = reposReading(ref, {"learning_material"});
        std::vector<LearningMaterialData> rows;
        // The optional id is passed on as it is, so one provider serves both a single category and
        // the full list, each under its own key.
        auto handle = repos.learning.watchMaterials(key.categoryId, [&rows](const auto& r) { rows = r; });
        return rows;
    }};

const ProviderFamily<std::string, AsyncProvider<std::vector<LearningSectionData>>> learningSectionsProvider{
    "learningSectionsProvider", [](Ref& ref, const std::string& materialId) {
        auto& repos = reposReading(ref, {"learning_section"});
        std::vector<LearningSectionData> rows;
        auto handle = repos.learning.watchSections(materialId, [&rows](const auto& r) { rows = r; });
        return rows;
    }};

const ProviderFamily<std::string, AsyncProvider<LearningPlanProgress>> learningPlanProgressProvider{
    "learningPlanProgressProvider", [](Ref& ref, const std::string& planId) {
        // Plan progress draws on three tables, so an edit to the plan, a section added to its
        // material or a finished session each has to trigger a new count.
        auto& repos = reposReading(ref, {"learning_plan", "learning_section", "learning_session"});
        LearningPlanProgress progress;
        auto handle = repos.learning.watchPlanProgress(planId, [&progress](const auto& p) { progress = p; });
        return progress;
    }};

// Follows todayProvider, so the week start is worked out again when the day changes; from Monday
// to Sunday the answer stays the same.
const Provider<std::string> learningWeekStartProvider{
    "learningWeekStartProvider", [](Ref& ref) { return learningWeekStartOf(ref.watch(todayProvider)); }};

// Holds the function and not a reading, so each call takes the current instant.
const Provider<LearningStudyClock> learningStudyClockProvider{
    "learningStudyClockProvider", [](Ref&) { return LearningStudyClock(&systemStudyInstant); }};

// The create function watches nothing, so no change in another provider replaces the timer while a
// study is running.
const Provider<std::shared_ptr<LearningStudyTimer>> learningStudyTimerProvider{
    "learningStudyTimerProvider", [](Ref&) { return std::make_shared<LearningStudyTimer>(); }};

const Provider<std::shared_ptr<LearningBackfillWriter>> learningBackfillWriterProvider{
    "learningBackfillWriterProvider",
    [](Ref& ref) { return std::make_shared<LearningBackfillWriter>(ref.container()); }};

const Provider<std::shared_ptr<LearningPageController>> learningPageControllerProvider{
    "learningPageControllerProvider", [](Ref&) { return std::make_shared<LearningPageController>(); }};

const Provider<std::shared_ptr<LearningDownloadClient>> learningHttpClientProvider{
    "learningHttpClientProvider", [](Ref&) { return std::make_shared<LearningDownloadClient>(); }};

const Provider<std::filesystem::path> learningDownloadRootProvider{
    "learningDownloadRootProvider", [](Ref& ref) {
        // Read, not watched: the folder of the run's database, whatever the environment says later.
        ZenPlotDatabase* db = ref.read(databaseProvider);
        // Made absolute before the parent is taken: a bare "app.db" has an empty parent, which
        // would leave a relative "downloads" that moves with the working directory. "/data/app.db"
        // gives "/data/downloads".
        return std::filesystem::absolute(db->path()).parent_path() / "downloads";
    }};

const Provider<std::function<bool(const QString&)>> learningFileOpenerProvider{
    "learningFileOpenerProvider", [](Ref& ref) {
        const std::filesystem::path root = ref.read(learningDownloadRootProvider);
        // root is copied into the function, which may be called long after this provider's Ref is
        // gone. The path goes through UTF-16 so that names outside the local code page survive.
        return std::function<bool(const QString&)>([root](const QString& path) {
            return DesktopOpener().openDocument(std::filesystem::path(path.toStdU16String()), root);
        });
    }};

const Provider<LearningBodyFileReader> learningBodyFileReaderProvider{
    "learningBodyFileReaderProvider", [](Ref&) { return LearningBodyFileReader(&readLearningBodyFile); }};

namespace {

// Any failure of the download answers none; the loader reports it as a failed download.
QFuture<std::optional<QString>> downloadHandout(ProviderContainer& c, const LearningMaterialData& material) {
    const std::filesystem::path root = c.read(learningDownloadRootProvider);
    LearningRepository* repository = c.read(learningRepositoryProvider);
    std::optional<std::string> categoryName;
    // Takes the categories at hand and does not wait for a load. If there are none yet, or no id
    // matches, the name stays empty and the download goes ahead without it.
    const std::optional<std::vector<LearningCategoryData>> categories =
        c.read(learningCategoriesProvider).valueOrPrevious();
    if (categories) {
        for (const auto& category : *categories)
            if (category.id == material.categoryId) categoryName = category.name;
    }
    // Order matters: a failed download skips the first step, and onFailed then turns the exception
    // into an empty result. Placed first, onFailed would have to answer with a path.
    return c.read(learningHttpClientProvider)
        ->download(categoryName, material, *repository, root)
        .then([](const QString& path) { return std::optional<QString>(path); })
        .onFailed([] { return std::optional<QString>(); });
}

} // namespace

const Provider<LearningSectionBodyLoader> learningSectionBodyLoaderProvider{
    "learningSectionBodyLoaderProvider", [](Ref& ref) {
        // Watched, so replacing the reader also rebuilds the loader that captured it.
        LearningBodyFileReader reader = ref.watch(learningBodyFileReaderProvider);
        // The loader keeps a plain pointer because it is called after this function has returned;
        // the container must therefore outlive every copy of the loader.
        ProviderContainer* c = &ref.container();
        return LearningSectionBodyLoader([reader, c](const std::optional<LearningMaterialData>& material,
                                                     const QString& sectionTitle,
                                                     const LearningPhaseCallback& onPhase) {
            // Stays empty when there is no material or its source cannot be downloaded, which
            // leaves the loader with local files only.
            LearningBodyDownloader download;
            // The material is copied into the downloader, as the caller's reference may be gone by
            // the time the download starts.
            if (material && isLearningDownloadSource(material->sourceUrl))
                download = [c, m = *material] { return downloadHandout(*c, m); };
            return loadLearningSectionBody(download, material, onPhase, reader, sectionTitle);
        });
    }};

const Provider<LearningImageFetch> learningImageFetchProvider{
    "learningImageFetchProvider", [](Ref&) { return LearningImageFetch::standard(); }};

} // namespace zp
