#pragma once

#include "core_sync/PairingService.h"
#include "core_sync/SyncServer.h"

#include <optional>
#include <string>

namespace zp {

// This device's machine code: derived from its id with the id's own bytes as seed.
std::string localMachineCode(const std::string& deviceId);

// The server settings of this device's stored pairing credential; none while no password is set.
// Callers whose peer row was removed are refused; handler, port and bind address are the caller's.
std::optional<SyncServerConfig> localSyncServerConfig(PairingService& pairing, const std::string& deviceId);

} // namespace zp
