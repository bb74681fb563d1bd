#include "core_sync/LocalSyncServer.h"

namespace zp {

std::string localMachineCode(const std::string& deviceId) {
    return generateMachineCode(deviceId, bytesFromText(deviceId));
}

std::optional<SyncServerConfig> localSyncServerConfig(PairingService& pairing, const std::string& deviceId) {
    const std::optional<SyncLocalCredential> credential = pairing.loadLocalCredential();
    if (!credential) return std::nullopt;
    SyncServerConfig config;
    config.deviceId = deviceId;
    config.machineCode = localMachineCode(deviceId);
    config.sessionKey = credential->key;
    config.salt = credential->salt;
    PeerStore* peers = &pairing.peers();
    config.callerRemoved = [peers](const std::string& callerId) { return peers->isRemoved(callerId); };
    return config;
}

} // namespace zp
