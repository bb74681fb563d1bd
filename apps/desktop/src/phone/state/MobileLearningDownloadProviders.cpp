/*
 * Wires up the learning downloads of the phone: a folder on disk, an HTTP client, a replaceable
 * fetch function and the service built from them and the learning repository. The service watches
 * all four, so a change in one builds a new service, while the folder itself does not follow the
 * database.
 */
#include "apps/desktop/src/phone/state/MobileLearningDownloadProviders.h"

#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/LearningProviders.h"

namespace zp {

namespace fs = std::filesystem;

namespace {

template <class T> using AsyncCreate = typename AsyncProvider<T>::Create;

} // namespace

const AsyncProvider<fs::path> mobileLearningDownloadRootProvider{
    "mobileLearningDownloadRootProvider", AsyncCreate<fs::path>([](Ref& ref) {
        // Read, not watched: the folder of the run's database, whatever happens to it later.
        ZenPlotDatabase* db = ref.read(databaseProvider);
        const fs::path dbPath = db ? db->path() : fs::path();
        // A database at "/data/plan.db" gives "/data/learning_downloads". absolute() matters for a
        // bare "plan.db", whose own parent path is empty. SQLite's ":memory:" names no file, so it
        // goes to the temporary folder, as does a missing database.
        const fs::path base = dbPath.empty() || dbPath == ":memory:" ? fs::temp_directory_path()
                                                                      : fs::absolute(dbPath).parent_path();
        const fs::path root = base / "learning_downloads";
        fs::create_directories(root);
        return root;
    })};

const Provider<std::shared_ptr<MobileLearningHttpClient>> mobileLearningHttpClientProvider{
    "mobileLearningHttpClientProvider", [](Ref&) { return std::make_shared<MobileLearningHttpClient>(); }};

const Provider<MobileLearningFetch> mobileLearningFetchProvider{"mobileLearningFetchProvider",
                                                                [](Ref&) { return MobileLearningFetch(); }};

const AsyncProvider<std::shared_ptr<MobileLearningDownloadService>> mobileLearningDownloadServiceProvider{
    "mobileLearningDownloadServiceProvider", AsyncCreate<std::shared_ptr<MobileLearningDownloadService>>([](Ref& ref) {
        // value() passes the folder's error on, so a folder that can't be created fails the
        // service as well.
        const fs::path root = ref.watch(mobileLearningDownloadRootProvider).value();
        LearningRepository* repository = ref.watch(learningRepositoryProvider);
        return std::make_shared<MobileLearningDownloadService>(root, *repository,
                                                               ref.watch(mobileLearningHttpClientProvider),
                                                               ref.watch(mobileLearningFetchProvider));
    })};

} // namespace zp
