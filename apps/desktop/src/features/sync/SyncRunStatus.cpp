/*
 * Runs one sync at a time and publishes its course in a shared status. startSyncRun() marks the
 * peer as running before it calls the engine; when the future ends, a continuation records result
 * or error and clears the mark. Failures to start and failures during the run take the same path,
 * so the mark is cleared either way while the container exists.
 */
#include "apps/desktop/src/features/sync/SyncRunStatus.h"

#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "core_domain/Clock.h"

#include <QCoreApplication>
#include <QPointer>

#include <stdexcept>

namespace zp {

// The pointer leads into this status's own map, so it must not outlive the status or a change to
// that entry.
const SyncRunRecord* SyncRunStatus::lastOf(const std::string& peerId) const {
    if (runningPeerId == peerId) return nullptr;
    auto it = lastByPeer.find(peerId);
    return it == lastByPeer.end() ? nullptr : &it->second;
}

const StateProvider<SyncRunStatus> syncRunStatusProvider{"syncRunStatusProvider",
                                                         [](Ref&) { return SyncRunStatus{}; }};

bool startSyncRun(ProviderContainer& container, const SyncPeerRow& peer) {
    SyncRunStatus status = container.read(syncRunStatusProvider);
    if (status.running()) return false;
    status.runningPeerId = peer.id;
    status.lastByPeer.erase(peer.id);
    // Published before the engine is called, so a further start is refused from here on.
    container.set(syncRunStatusProvider, status);

    QFuture<SyncRunResult> run;
    try {
        run = container.read(syncEngineProvider)->syncWithPeer(peer);
    } catch (...) {
        // An exception thrown while starting becomes a failed future, so the continuation below
        // records it too.
        run = QtFuture::makeExceptionalFuture<SyncRunResult>(std::current_exception());
    }
    // The application outlives every run; the container may not (a test's), so it is checked.
    QPointer<ProviderContainer> owner(&container);
    // Taking the future itself, not its value, makes the continuation run after a failure as well.
    run.then(QCoreApplication::instance(), [owner, id = peer.id](QFuture<SyncRunResult> done) {
        SyncRunRecord record{.peerId = id, .endedAt = nowMillis()};
        try {
            // With no result, waitForFinished() rethrows a stored exception; a run that was merely
            // cancelled has none, so an error is made up for it.
            if (done.resultCount() == 0) {
                done.waitForFinished();
                throw std::runtime_error("finished without a result");
            }
            record.result = done.result();
        } catch (...) {
            record.error = std::current_exception();
        }
        if (!owner) return;
        // Read afresh rather than captured at the start, so changes made to the status during the
        // run are kept.
        SyncRunStatus ended = owner->read(syncRunStatusProvider);
        ended.runningPeerId.clear();
        ended.lastByPeer[id] = record;
        ended.lastRun = record;
        if (!record.failed()) ended.lastSuccess = record;
        owner->set(syncRunStatusProvider, std::move(ended));
    });
    return true;
}

} // namespace zp
