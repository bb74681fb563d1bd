/*
 * Wires the sync services together as providers over one database. The stores and the pairing
 * service share a change-log writer, and the engine receives them along with callbacks for the
 * machine code, credentials and session keys. Two async providers read stored rows and read them
 * again when their table changes. Services watched here are handed on as shared pointers, while
 * the database is passed by plain pointer or reference and is not kept alive by them.
 */
#include "apps/desktop/src/features/sync/SyncProviders.h"

#include "core_db/ZenPlotDatabase.h"
#include "core_sync/LanPairingExchange.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/SyncTransportSelection.h"

namespace zp {

const Provider<std::shared_ptr<OplogWriter>> oplogWriterProvider{
    "oplogWriterProvider", [](Ref& ref) { return std::make_shared<OplogWriter>(*ref.watch(databaseProvider)); }};

const Provider<std::shared_ptr<WebDavConfigStore>> webDavConfigStoreProvider{
    "webDavConfigStoreProvider",
    [](Ref& ref) { return std::make_shared<WebDavConfigStore>(*ref.watch(databaseProvider)); }};

const AsyncProvider<WebDavConfigData> webDavConfigProvider{
    "webDavConfigProvider", AsyncProvider<WebDavConfigData>::Create([](Ref& ref) {
        auto store = ref.watch(webDavConfigStoreProvider);
        // Ties this value to the sync_state table: a change there discards it, and the next
        // evaluation calls read() again.
        ref.invalidateWhenChanged(*ref.watch(databaseProvider), {"sync_state"});
        return store->read();
    })};

const Provider<std::shared_ptr<SyncLocalSettings>> syncLocalSettingsProvider{
    "syncLocalSettingsProvider",
    [](Ref& ref) { return std::make_shared<SyncLocalSettings>(*ref.watch(databaseProvider)); }};

const Provider<std::shared_ptr<PeerStore>> peerStoreProvider{
    "peerStoreProvider",
    [](Ref& ref) { return std::make_shared<PeerStore>(*ref.watch(databaseProvider), ref.watch(oplogWriterProvider)); }};

const AsyncProvider<std::vector<SyncPeerRow>> syncPeersProvider{
    "syncPeersProvider", AsyncProvider<std::vector<SyncPeerRow>>::Create([](Ref& ref) {
        auto store = ref.watch(peerStoreProvider);
        // The same scheme for sync_peer, so code that writes peers need not tell the screens
        // showing the list.
        ref.invalidateWhenChanged(*ref.watch(databaseProvider), {"sync_peer"});
        return store->listPeers();
    })};

// Depends on no other provider, so a database change does not replace the session and lose its
// credentials.
const Provider<std::shared_ptr<WebDavSession>> webDavSessionProvider{
    "webDavSessionProvider", [](Ref&) { return std::make_shared<WebDavSession>(); }};

const Provider<std::shared_ptr<SecretProtector>> secretProtectorProvider{
    "secretProtectorProvider", [](Ref&) { return SecretProtector::forCurrentUser(); }};

const Provider<std::shared_ptr<SyncClient>> syncClientProvider{
    "syncClientProvider", [](Ref&) { return std::make_shared<SyncClient>(); }};

const Provider<std::shared_ptr<PairingService>> pairingServiceProvider{
    "pairingServiceProvider", [](Ref& ref) {
        return std::make_shared<PairingService>(
            *ref.watch(databaseProvider), ref.watch(oplogWriterProvider), ref.watch(peerStoreProvider),
            std::make_shared<LanPairingExchange>(ref.watch(syncClientProvider)), ref.watch(secretProtectorProvider));
    }};

namespace {

// The engine holds the peer store by reference; this keeps it alive as long as the engine.
struct EngineHolder {
    // Declared before the engine on purpose: members are destroyed in reverse order, so the engine
    // goes while the store it refers to still exists.
    std::shared_ptr<PeerStore> peers;
    SyncEngine engine;
};

} // namespace

const Provider<std::shared_ptr<SyncEngine>> syncEngineProvider{
    "syncEngineProvider", [](Ref& ref) {
        ZenPlotDatabase* db = ref.watch(databaseProvider);
        auto writer = ref.watch(oplogWriterProvider);
        auto peers = ref.watch(peerStoreProvider);
        auto session = ref.watch(webDavSessionProvider);
        auto pairing = ref.watch(pairingServiceProvider);
        // The three callbacks hold their service by shared pointer and ask it at each call, not
        // now. Credentials put into the session after the engine was built are therefore seen by
        // its next request for them.
        auto machineCode = [writer] { return localMachineCode(writer->resolveDeviceId()); };
        auto credentials = [session] { return session->credentials(); };
        auto keys = [pairing](const SyncPeerRow& peer) { return pairing->sessionKeyFromPeer(peer); };
        // The engine refers to the store itself, not to the holder's pointer, so moving the holder
        // into its shared allocation leaves that reference valid.
        auto holder = std::make_shared<EngineHolder>(EngineHolder{
            peers, SyncEngine(*db, machineCode, writer, *peers,
                              syncTransportFactory(ref.watch(syncClientProvider), credentials, db), keys)});
        // An aliasing pointer: callers see a SyncEngine, but the reference count is the holder's,
        // so the peer store lives until the last engine pointer is gone.
        return std::shared_ptr<SyncEngine>(holder, &holder->engine);
    }};

const Provider<SyncDeviceScanner> syncDeviceScannerProvider{
    "syncDeviceScannerProvider", [](Ref&) -> SyncDeviceScanner {
        // Being a provider of a function, this starts no scan when read; each call of the returned
        // function starts one.
        return [](std::optional<std::chrono::milliseconds> timeout) {
            return discoverLanDevices(timeout.value_or(std::chrono::milliseconds(1500)));
        };
    }};

} // namespace zp
