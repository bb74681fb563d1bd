#pragma once

#include "apps/desktop/src/preferences/SyncLocalSettings.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "core_db/OplogWriter.h"
#include "core_sync/PeerStore.h"
#include "core_sync/WebDavSession.h"

#include <memory>

namespace zp {

// The change-log writer the sync services share, with no fixed device id; the repository
// aggregate keeps a writer of its own.
extern const Provider<std::shared_ptr<OplogWriter>> oplogWriterProvider;
extern const Provider<std::shared_ptr<WebDavConfigStore>> webDavConfigStoreProvider;
extern const Provider<std::shared_ptr<SyncLocalSettings>> syncLocalSettingsProvider;
// The paired devices, written through the shared change-log writer's local transactions.
extern const Provider<std::shared_ptr<PeerStore>> peerStoreProvider;
// This run's WebDAV endpoint, user and password; starts empty and is never stored.
extern const Provider<std::shared_ptr<WebDavSession>> webDavSessionProvider;

} // namespace zp
