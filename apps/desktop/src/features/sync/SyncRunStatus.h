#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncEngine.h"

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>

namespace zp {

// How one sync run ended: its result, or the failure each screen words in its own way.
struct SyncRunRecord {
    std::string peerId;
    // Local clock, ms since the epoch.
    std::int64_t endedAt = 0;
    std::optional<SyncRunResult> result;
    std::exception_ptr error;

    bool failed() const { return !result.has_value(); }
    bool operator==(const SyncRunRecord&) const = default;
};

// The sync runs of this program as the desktop's sync page and the phone's sync tab both show
// them: whichever screen starts a run, both see it under way and both see how it ended.
struct SyncRunStatus {
    // Empty while no run is under way; one run at a time.
    std::string runningPeerId;
    // Each peer's last run; a peer's entry goes when a new run with it starts.
    std::map<std::string, SyncRunRecord> lastByPeer;
    // The last run that ended, of any peer, and the last one that succeeded.
    std::optional<SyncRunRecord> lastRun;
    std::optional<SyncRunRecord> lastSuccess;

    bool running() const { return !runningPeerId.empty(); }
    // A peer's last run, when it has one and none runs with it now.
    const SyncRunRecord* lastOf(const std::string& peerId) const;
    bool operator==(const SyncRunStatus&) const = default;
};

extern const StateProvider<SyncRunStatus> syncRunStatusProvider;

// Starts a run with the peer through the shared engine; false when a run is under way already.
// The end lands in the status whoever asked for the run, also when that screen is gone by then.
bool startSyncRun(ProviderContainer& container, const SyncPeerRow& peer);

} // namespace zp
