#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"

#include <memory>

namespace zp {

class SnapshotService;

// The snapshot service over the open database, ending the program through the shell's quit.
extern const Provider<std::shared_ptr<SnapshotService>> snapshotServiceProvider;

} // namespace zp
