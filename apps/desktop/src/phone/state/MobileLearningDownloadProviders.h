#pragma once

#include "apps/desktop/src/phone/MobileLearningDownloads.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <filesystem>
#include <memory>

namespace zp {

// "learning_downloads" beside the run's database (the phone's application data), or in the
// temporary folder when the database has no folder; created on first use.
extern const AsyncProvider<std::filesystem::path> mobileLearningDownloadRootProvider;
extern const Provider<std::shared_ptr<MobileLearningHttpClient>> mobileLearningHttpClientProvider;
// None by default: the HTTP request. Tests put a fake in.
extern const Provider<MobileLearningFetch> mobileLearningFetchProvider;
extern const AsyncProvider<std::shared_ptr<MobileLearningDownloadService>> mobileLearningDownloadServiceProvider;

} // namespace zp
