#pragma once

#include "apps/desktop/src/preferences/SyncLocalSettings.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "core_db/OplogWriter.h"

#include <memory>

namespace zp {

// The change-log writer the sync services share, with no fixed device id; the repository
// aggregate keeps a writer of its own.
extern const Provider<std::shared_ptr<OplogWriter>> oplogWriterProvider;
extern const Provider<std::shared_ptr<WebDavConfigStore>> webDavConfigStoreProvider;
extern const Provider<std::shared_ptr<SyncLocalSettings>> syncLocalSettingsProvider;

} // namespace zp
