#include "apps/desktop/src/state/ServiceProviders.h"

#include "apps/desktop/src/foundation/AppVersion.h"
#include "apps/desktop/src/platform/PlatformSystemIntegration.h"

namespace zp {

const Provider<std::shared_ptr<SystemIntegration>> systemIntegrationProvider{
    "systemIntegrationProvider", [](Ref&) -> std::shared_ptr<SystemIntegration> {
        return std::make_shared<PlatformSystemIntegration>();
    }};

const Provider<std::shared_ptr<ReleaseChecker>> releaseCheckerProvider{
    "releaseCheckerProvider", [](Ref&) -> std::shared_ptr<ReleaseChecker> {
        return std::make_shared<GitHubReleaseChecker>(QUrl(QString::fromUtf8(kLatestReleaseUrl)),
                                                      std::chrono::seconds(10), QString::fromUtf8(kAppVersion));
    }};

} // namespace zp
