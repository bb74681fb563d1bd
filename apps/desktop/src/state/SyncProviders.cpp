#include "apps/desktop/src/state/SyncProviders.h"

#include "core_db/ZenPlotDatabase.h"

namespace zp {

const Provider<std::shared_ptr<OplogWriter>> oplogWriterProvider{
    "oplogWriterProvider", [](Ref& ref) { return std::make_shared<OplogWriter>(*ref.watch(databaseProvider)); }};

const Provider<std::shared_ptr<WebDavConfigStore>> webDavConfigStoreProvider{
    "webDavConfigStoreProvider",
    [](Ref& ref) { return std::make_shared<WebDavConfigStore>(*ref.watch(databaseProvider)); }};

const Provider<std::shared_ptr<SyncLocalSettings>> syncLocalSettingsProvider{
    "syncLocalSettingsProvider",
    [](Ref& ref) { return std::make_shared<SyncLocalSettings>(*ref.watch(databaseProvider)); }};

} // namespace zp
