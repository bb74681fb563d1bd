#pragma once

#include "apps/desktop/src/features/sync/SyncLocalSettings.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "core_db/OplogWriter.h"
#include "core_sync/LanDiscovery.h"
#include "core_sync/PairingService.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncEngine.h"
#include "core_sync/WebDavSession.h"

#include <QFuture>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zp {

// The change-log writer the sync services share, with no fixed device id; the repository
// aggregate keeps a writer of its own.
extern const Provider<std::shared_ptr<OplogWriter>> oplogWriterProvider;
extern const Provider<std::shared_ptr<WebDavConfigStore>> webDavConfigStoreProvider;
// The stored WebDAV endpoint and account the sync page and the phone's sync tab show; read again
// after every change of the sync-state table (a save, a pairing that stored them).
extern const AsyncProvider<WebDavConfigData> webDavConfigProvider;
extern const Provider<std::shared_ptr<SyncLocalSettings>> syncLocalSettingsProvider;
// The paired devices, written through the shared change-log writer's local transactions.
extern const Provider<std::shared_ptr<PeerStore>> peerStoreProvider;
// The paired devices as the desktop's sync page and the phone's sync tab show them; read again
// after every change of the table (a pairing, a removal, a sync run's last-sync time).
extern const AsyncProvider<std::vector<SyncPeerRow>> syncPeersProvider;
// This run's WebDAV endpoint, user and password; starts empty and is never stored.
extern const Provider<std::shared_ptr<WebDavSession>> webDavSessionProvider;
// Protects stored keys for this user; tests point it at a key file of their own.
extern const Provider<std::shared_ptr<SecretProtector>> secretProtectorProvider;
// The LAN client pairing and sync share, on the UI thread's event loop.
extern const Provider<std::shared_ptr<SyncClient>> syncClientProvider;
// Pairing over the database, the shared writer and the peer store; keys protected for this user.
extern const Provider<std::shared_ptr<PairingService>> pairingServiceProvider;
// The engine over the database, the shared writer and the peer store; this device's machine code
// from its id, keys from the pairing service, WebDAV credentials from this run's session.
extern const Provider<std::shared_ptr<SyncEngine>> syncEngineProvider;
// One LAN discovery scan for the given window, 1500 ms when none is given.
using SyncDeviceScanner =
    std::function<QFuture<std::vector<DiscoveredDevice>>(std::optional<std::chrono::milliseconds> timeout)>;
extern const Provider<SyncDeviceScanner> syncDeviceScannerProvider;

} // namespace zp
