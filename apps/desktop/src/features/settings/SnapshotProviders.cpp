// Database headers first: Qt's keyword macros would rewrite names they use.
#include "core_db/ZenPlotDatabase.h"

#include "apps/desktop/src/features/settings/SnapshotProviders.h"

#include "apps/desktop/src/features/settings/SnapshotService.h"
#include "apps/desktop/src/foundation/QuitApp.h"
#include "apps/desktop/src/state/AppProviders.h"

namespace zp {

const Provider<std::shared_ptr<SnapshotService>> snapshotServiceProvider{
    "snapshotServiceProvider", [](Ref& ref) -> std::shared_ptr<SnapshotService> {
        ZenPlotDatabase* database = ref.watch(databaseProvider);
        return std::make_shared<DesktopSnapshotService>(*database, [] { quitApp(); });
    }};

} // namespace zp
