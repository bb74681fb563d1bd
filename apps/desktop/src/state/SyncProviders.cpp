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

const Provider<std::shared_ptr<PeerStore>> peerStoreProvider{
    "peerStoreProvider",
    [](Ref& ref) { return std::make_shared<PeerStore>(*ref.watch(databaseProvider), ref.watch(oplogWriterProvider)); }};

const Provider<std::shared_ptr<WebDavSession>> webDavSessionProvider{
    "webDavSessionProvider", [](Ref&) { return std::make_shared<WebDavSession>(); }};

} // namespace zp
