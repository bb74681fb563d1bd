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

const Provider<std::shared_ptr<SecretProtector>> secretProtectorProvider{
    "secretProtectorProvider", [](Ref&) { return SecretProtector::forCurrentUser(); }};

const Provider<std::shared_ptr<PairingService>> pairingServiceProvider{
    "pairingServiceProvider", [](Ref& ref) {
        return std::make_shared<PairingService>(*ref.watch(databaseProvider), ref.watch(oplogWriterProvider),
                                                ref.watch(peerStoreProvider), nullptr,
                                                ref.watch(secretProtectorProvider));
    }};

const Provider<SyncDeviceScanner> syncDeviceScannerProvider{
    "syncDeviceScannerProvider", [](Ref&) -> SyncDeviceScanner {
        return [](std::optional<std::chrono::milliseconds> timeout) {
            return discoverLanDevices(timeout.value_or(std::chrono::milliseconds(1500)));
        };
    }};

} // namespace zp
