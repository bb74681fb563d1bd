/*
 * Holds the data and actions behind the sync screen: peers, conflicts, the password, scanning,
 * pairing, the local server with its discovery responder, and the QR link. A successful load() has
 * to come first, because the device id and machine code it stores go into the responder and the
 * link. Actions change the fields and then emit changed(). Failures in load, scan and pair end as
 * notices, while removePeer passes its failure on. Slow work returns futures whose continuations
 * run on the application's thread and first check that this object still exists.
 */
#include "apps/desktop/src/features/sync/SyncPageState.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/GuardedFuture.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/SyncFailureWords.h"
#include "apps/desktop/src/features/sync/SyncFailureTexts.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/SyncLauncher.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "core_sync/LocalSyncServer.h"
#include "core_sync/ScanPairLink.h"
#include "core_sync/SyncCrypto.h"
#include "core_sync/SyncServer.h"
#include "core_sync/WebDavSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QPromise>

#include <algorithm>

namespace zp {

namespace {

// Keys for notices that belong to no peer. notice() asks the run status for a key before it looks
// in notices_, so these must not match a key under which runs are recorded.
const char* const kSavedNotice = "__saved__";
const char* const kPasswordNotice = "__password__";

// The value of a finished future; its failure rethrown, and one without a value as a failure.
template <class T> T resultOf(QFuture<T>& future) {
    // QFuture::result() needs a result to return. waitForFinished() rethrows a stored exception,
    // so the runtime_error is reached only by a future that ended empty, for example a cancelled
    // one.
    if (future.resultCount() == 0) {
        future.waitForFinished();
        throw std::runtime_error("finished without a result");
    }
    return future.result();
}

} // namespace

// Keeps the order of the rest: with own id A and devices B, A, C the result is B, C.
std::vector<DiscoveredDevice> withoutSelfDiscovered(const std::vector<DiscoveredDevice>& devices,
                                                    const std::string& ownDeviceId) {
    // The own id is empty until load() has succeeded. Filtering by it would then drop devices that
    // report no id, so the list passes unchanged.
    if (ownDeviceId.empty()) return devices;
    std::vector<DiscoveredDevice> out;
    std::copy_if(devices.begin(), devices.end(), std::back_inserter(out),
                 [&](const DiscoveredDevice& d) { return d.deviceId != ownDeviceId; });
    return out;
}

// Gives local time with padded fields, cut to the minute and not rounded: in a UTC zone both 0 and
// 59999 give 1970-01-01 00:00.
QString formatSyncTime(std::int64_t millis) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(millis).toLocalTime();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(at.date().year())
        .arg(at.date().month(), 2, 10, QLatin1Char('0'))
        .arg(at.date().day(), 2, 10, QLatin1Char('0'))
        .arg(at.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(at.time().minute(), 2, 10, QLatin1Char('0'));
}

// The stored seed wins. Only if it is missing or empty, and the session has an endpoint, is one
// made from the session, with a blank password.
std::optional<WebDavSeed> PairWebDavSeedSink::read() {
    std::optional<WebDavSeed> seed = stored_->read();
    if ((!seed || seed->isEmpty()) && !session_->endpoint().empty())
        return WebDavSeed{session_->endpoint(), session_->remoteUser(), ""};
    return seed;
}

void PairWebDavSeedSink::write(const WebDavSeed& seed) {
    stored_->write(seed);
    // An empty password goes on as nullopt, meaning "not given", so the session keeps the one it
    // holds instead of taking a blank one.
    session_->configure(seed.endpoint, seed.remoteUser,
                        seed.password.empty() ? std::nullopt : std::optional<std::string>(seed.password));
    // Set last, so a throw while storing or configuring leaves it unset; pair() reads it to decide
    // whether to announce a WebDAV channel.
    applied_ = true;
}

SyncPageState::SyncPageState(ProviderContainer& container, Localizations l10n, SyncPageNetwork network, QObject* parent)
    : QObject(parent), container_(container), l10n_(std::move(l10n)), network_(std::move(network)),
      scanTimer_(makeUiTimer(this)) {
    // Read before listening, so the first notification has a status to be compared with.
    runs_ = container_.read(syncRunStatusProvider);
    container_.listen(syncRunStatusProvider, this, [this] {
        const SyncRunStatus now = container_.read(syncRunStatusProvider);
        // Has to be worked out before runs_ is overwritten, or the two would always be equal and
        // an ended run would never reload the conflicts.
        const bool ended = now.lastRun != runs_.lastRun;
        runs_ = now;
        // A run that ended may have recorded conflicts.
        if (ended) reloadPeers();
        else Q_EMIT changed();
    });
    connect(scanTimer_, &UiTimer::timeout, this, [this] {
        if (!scanning_) return;
        ++scanRun_; // the late answer of this scan is dropped
        finishScan(l10n_().syncScanTimedOut(), {});
    });
}

SyncPageState::~SyncPageState() {
    // Leaving the page ends serving at once; nothing waits for open exchanges.
    stopDiscovery();
    // The server's handler holds a bare this, so the server must stop before the members go.
    // stopServer() is not used, as it would emit changed() from an object being destroyed.
    if (server_) runLogged(QStringLiteral("sync.server.stop"), [&] { server_->stop(); });
}

std::optional<QString> SyncPageState::notice(const std::string& key) const {
    // A recorded run hides any notice stored under the same key. A run that has not failed must
    // carry a result, since it is read below without a check; 3 applied and 1 conflict give both
    // numbers after their localized words.
    if (const SyncRunRecord* run = runs_.lastOf(key)) {
        const AppLocalizations& l = l10n_();
        if (run->failed()) return syncPairErrorText(l, run->error);
        return l.syncFinished() + QStringLiteral(" · ") + l.syncApplied() + QLatin1Char(' ') +
               QString::number(run->result->applied) + QStringLiteral(" · ") + l.syncConflictsWord() +
               QLatin1Char(' ') + QString::number(run->result->conflicts);
    }
    auto it = notices_.find(key);
    if (it == notices_.end()) return std::nullopt;
    return it->second;
}

void SyncPageState::setNotice(const std::string& key, std::optional<QString> text) {
    if (text) notices_[key] = *text;
    else notices_.erase(key);
}

void SyncPageState::load() {
    // Everything is read into locals before the first field is assigned, so a failing read leaves
    // the data already on show untouched.
    const std::exception_ptr failure = caught([&] {
        auto engine = container_.read(syncEngineProvider);
        const std::string id = engine->localDeviceId();
        const bool credential = container_.read(pairingServiceProvider)->loadLocalCredential().has_value();
        const auto name = container_.read(syncLocalSettingsProvider)->readDisplayName();
        const WebDavConfigData webDav = container_.read(webDavConfigProvider).value();
        const std::string code = localMachineCode(id);
        auto peers = container_.read(syncPeersProvider).value();
        auto conflicts = engine->listConflicts();

        deviceId_ = id;
        machineCode_ = code;
        credentialPresent_ = credential;
        peers_ = std::move(peers);
        conflicts_ = std::move(conflicts);
        loading_ = false;
        loadError_.reset();
        // A missing or empty stored name leaves the field alone; deviceName() supplies a fallback
        // when the field is blank.
        if (name && !name->empty()) deviceNameField_ = QString::fromStdString(*name);
        fillWebDavFields(webDav.endpoint, webDav.remoteUser);
        // Kept so that followShared() can tell settings changed elsewhere from those already in
        // the fields.
        webDavShown_ = webDav;
        // Without a password, so the one this run already holds stays.
        container_.read(webDavSessionProvider)->configure(webDav.endpoint, webDav.remoteUser, std::nullopt, code);
        // The phone's sync tab reads the same list: a peer paired, removed or synced anywhere
        // shows here without a reload. A list that cannot be read leaves the one shown.
        if (!followingPeers_) {
            // load() may run again, for example after a failure; the flag keeps a second call from
            // registering the listeners twice.
            followingPeers_ = true;
            followShared();
            container_.listen(syncPeersProvider, this, [this] {
                const auto peers = container_.read(syncPeersProvider);
                if (peers.hasError() || !peers.valueOrPrevious()) return;
                peers_ = *peers.valueOrPrevious();
                Q_EMIT changed();
            });
        }
    });
    if (failure) {
        printFailure(QStringLiteral("sync.load"), thrownText(failure));
        // The lambda may have stopped before clearing this, and the page would then stay in its
        // loading state.
        loading_ = false;
        loadError_ = l10n_().syncLoadFailed();
    }
    Q_EMIT changed();
}

void SyncPageState::reloadPeers() {
    // On a failure the lists stay as they were.
    runLogged(QStringLiteral("sync.peers.reload"), [&] {
        // Both lists are read before either is replaced, so a failure in the second cannot leave
        // new peers beside old conflicts.
        auto peers = container_.read(syncPeersProvider).value();
        auto conflicts = container_.read(syncEngineProvider)->listConflicts();
        peers_ = std::move(peers);
        conflicts_ = std::move(conflicts);
    });
    // Emitted after a failed read too. setPassword(), pair() and the run listener rely on this to
    // announce their own changes.
    Q_EMIT changed();
}

void SyncPageState::syncPeer(const SyncPeerRow& peer) {
    // The run and its end are shared with the phone's sync tab; the listener shows both.
    startSyncRun(container_, peer);
}

// A failed delete reaches the guarded press that started it, which shows it; the list is
// read again either way, so it shows the peer that is still there.
void SyncPageState::removePeer(const SyncPeerRow& peer) {
    const std::exception_ptr failure = caught([&] { container_.read(peerStoreProvider)->removePeer(peer.id); });
    reloadPeers();
    if (failure) std::rethrow_exception(failure);
}

void SyncPageState::followShared() {
    // Settings stored elsewhere (the phone's WebDAV pairing, another page) fill the fields as
    // the first load did.
    container_.listen(webDavConfigProvider, this, [this] {
        const auto stored = container_.read(webDavConfigProvider);
        // Unchanged settings are ignored, since refilling the fields on such a notification would
        // overwrite what the user is typing there.
        if (stored.hasError() || !stored.valueOrPrevious() || stored.valueOrPrevious() == webDavShown_) return;
        webDavShown_ = *stored.valueOrPrevious();
        fillWebDavFields(webDavShown_->endpoint, webDavShown_->remoteUser);
        Q_EMIT changed();
    });
}

void SyncPageState::saveDisplayName() {
    const QString name = deviceNameField_.trimmed();
    // A blank name is ignored without a notice, and the stored name stays.
    if (name.isEmpty()) return;
    const bool saved = runLogged(QStringLiteral("sync.name.save"), [&] {
        container_.read(syncLocalSettingsProvider)->writeDisplayName(deviceId_, name.toStdString());
    });
    setNotice(kSavedNotice, saved ? l10n_().syncSaved() : l10n_().syncLoadFailed());
    Q_EMIT changed();
}

void SyncPageState::setChannel(SyncChannelView channel) {
    // Choosing the current channel emits nothing, so a view that sets its switch on changed()
    // cannot start a loop.
    if (channel_ == channel) return;
    channel_ = channel;
    Q_EMIT changed();
}

void SyncPageState::setPassword() {
    // Not trimmed, unlike the name and the port: spaces are part of a password, and one made only
    // of spaces is accepted.
    const QString typed = passwordField_;
    if (typed.isEmpty()) {
        setNotice(kPasswordNotice, l10n_().syncPasswordEmpty());
        Q_EMIT changed();
        return;
    }
    const bool replace = credentialPresent_;
    // The lambda borrows locals by reference, so startedFuture() has to call it before returning;
    // only the future may outlive this method.
    QFuture<SyncLocalCredential> made = startedFuture<SyncLocalCredential>([&] {
        if (replace) container_.read(syncLocalSettingsProvider)->clearCredential();
        return container_.read(pairingServiceProvider)->ensureLocalCredential(typed.toStdString());
    });
    // qApp as context brings the continuation to the application's thread. The object may be gone
    // by then, so the captured this is used only after the QPointer check.
    made.then(qApp, [this, self = QPointer(this)](QFuture<SyncLocalCredential> done) {
        if (!self) return;
        const std::exception_ptr failure = caught([&] {
            // Called only to rethrow a failure. In that case the lines below are skipped and the
            // typed password stays in the field for another try.
            resultOf(done);
            passwordField_.clear();
            credentialPresent_ = true;
            setNotice(kPasswordNotice, l10n_().syncPasswordSet());
            reloadPeers();
        });
        if (failure) {
            setNotice(kPasswordNotice, syncPairErrorText(l10n_(), failure));
            Q_EMIT changed();
        }
    });
}

void SyncPageState::scan() {
    if (scanning_) return;
    scanning_ = true;
    scanNotice_.reset();
    discovered_.clear();
    Q_EMIT changed();
    // Identifies this scan. If it gets 4, a timeout raises the counter to 5 and the next scan gets
    // 6, so a late answer carrying 4 is dropped and cannot end the newer scan.
    const int run = ++scanRun_;
    // Bounds the whole wait, also when the scanner never answers. scanLimit must stay above
    // scanWindow, or a scanner that uses its full window would be cut off.
    scanTimer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(scanLimit));
    QFuture<std::vector<DiscoveredDevice>> scanning;
    scanning = startedFuture<std::vector<DiscoveredDevice>>(
        [&] { return container_.read(syncDeviceScannerProvider)(scanWindow); });
    scanning.then(qApp, [this, self = QPointer(this), run](QFuture<std::vector<DiscoveredDevice>> done) {
        if (!self || run != scanRun_ || !scanning_) return;
        const std::exception_ptr failure = caught([&] {
            auto found = withoutSelfDiscovered(resultOf(done), deviceId_);
            std::optional<QString> notice;
            // Tested after this device has been removed, so a scan that found only this device
            // also reports that none were found.
            if (found.empty()) notice = l10n_().syncNoDevicesFound();
            finishScan(notice, std::move(found));
        });
        // A failure also has to go through finishScan(): with scanning_ left set, the guard at the
        // top of scan() would refuse each later scan.
        if (failure) finishScan(syncFailureText(l10n_(), failure, SyncFailurePlace::scan), {});
    });
}

// The shared end of a scan, whether by answer, failure or timeout. Stopping the timer here keeps
// an old timeout from cutting into a following scan.
void SyncPageState::finishScan(std::optional<QString> notice, std::vector<DiscoveredDevice> found) {
    scanTimer_->stop();
    scanning_ = false;
    scanNotice_ = std::move(notice);
    discovered_ = std::move(found);
    Q_EMIT changed();
}

void SyncPageState::openPairDialog(QWidget* context, const std::optional<DiscoveredDevice>& device) {
    QString code, address;
    // Stays empty when the pairing is typed in by hand rather than started from a discovered
    // device.
    std::string peerName;
    if (device) {
        code = QString::fromStdString(device->machineCode);
        address = QString::fromStdString(device->address) + QLatin1Char(':') + QString::number(device->httpPort);
        peerName = device->name;
    }
    std::shared_ptr<SyncLauncher> dialogs = container_.read(syncLauncherProvider);
    // The state can be destroyed while the dialog is open, so no member is touched after the call
    // until this pointer has been checked.
    QPointer<SyncPageState> self(this);
    const std::optional<SyncPairRequest> request = dialogs->syncPairDevice(context, code, address);
    if (!self || !request) return;
    pair(*request, peerName);
}

void SyncPageState::pair(const SyncPairRequest& request, const std::string& peerName) {
    const AppLocalizations& l = l10n_();
    // A malformed code is refused here, before any session is read or connection tried.
    if (!matchesMachineCodePattern(request.machineCode)) {
        pairNotice_ = l.syncBadMachineCode();
        Q_EMIT changed();
        return;
    }
    pairNotice_.reset();
    Q_EMIT changed();
    QFuture<PairOutcome> paired;
    // Filled inside the lambda below, then copied by the continuation. It stays null if reading
    // the session throws first.
    std::shared_ptr<PairWebDavSeedSink> sink;
    paired = startedFuture<PairOutcome>([&] {
        auto session = container_.read(webDavSessionProvider);
        sink = std::make_shared<PairWebDavSeedSink>(
            std::make_unique<SyncStateWebDavSeedSink>(*container_.read(databaseProvider), deviceId_), session);
        LanPairing lan;
        lan.displayName = deviceName();
        lan.peerName = peerName;
        lan.host = request.host.toStdString();
        lan.port = request.port;
        lan.machineCode = request.machineCode.toStdString();
        lan.password = request.password.toStdString();
        lan.webDavSeed = outgoingWebDavSeed();
        // Only a raw pointer is lent to the pairing, so the shared_ptr captured below has to keep
        // the sink alive.
        lan.webDavSeedSink = sink.get();
        // The sink must live until the pairing is over, also when the page goes first.
        return container_.read(pairingServiceProvider)->pairWithPeer(lan).then(
            QtFuture::Launch::Sync, [sink](QFuture<PairOutcome> done) { return resultOf(done); });
    });
    paired.then(qApp, [this, self = QPointer(this), sink](QFuture<PairOutcome> done) {
        if (!self) return;
        const AppLocalizations& l = l10n_();
        const std::exception_ptr failure = caught([&] {
            resultOf(done);
            // True only if the peer handed over WebDAV settings that were stored and applied;
            // otherwise the notice reports the pairing alone.
            if (sink && sink->applied()) {
                auto session = container_.read(webDavSessionProvider);
                // The stored settings' listener may have put them in the fields already.
                const WebDavConfigData handed{session->endpoint(), session->remoteUser()};
                if (webDavShown_ != handed) fillWebDavFields(handed.endpoint, handed.remoteUser);
                webDavShown_ = handed;
                if (webDavHooks_.clearSettingsNotice) webDavHooks_.clearSettingsNotice();
                pairNotice_ = l.syncPaired() + QStringLiteral(" · ") + l.syncChannelWebDav() + QStringLiteral(": ") +
                              QString::fromStdString(session->endpoint());
            } else {
                pairNotice_ = l.syncPaired();
            }
            reloadPeers();
        });
        if (failure) {
            pairNotice_ = syncPairErrorText(l, failure);
            Q_EMIT changed();
        }
    });
}

void SyncPageState::toggleServer() {
    if (serverRunning_) stopServer();
    else startServer();
}

void SyncPageState::startServer() {
    // A start in progress or a server already held: never a second one.
    if (serverStarting_ || server_) return;
    // Each way out of this method has to clear the flag again, or no later start would be let
    // through.
    serverStarting_ = true;
    const AppLocalizations& l = l10n_();
    std::optional<SyncServerConfig> config;
    // A credential that cannot be read counts as none.
    runLogged(QStringLiteral("sync.server.config"),
              [&] { config = localSyncServerConfig(*container_.read(pairingServiceProvider), deviceId_); });
    if (!config) {
        serverStarting_ = false;
        serverNotice_ = l.syncNeedPasswordForServer();
        Q_EMIT changed();
        return;
    }
    bool numeric = false;
    int requested = portField_.trimmed().toInt(&numeric);
    // Blank or non-numeric text falls back to the default port: " 9000 " asks for 9000, "abc" for
    // defaultServerPort.
    if (!numeric) requested = defaultServerPort;
    config->port = requested;
    config->bindAddress = network_.serverBindAddress;
    // Captures a bare this, which holds only because the destructor stops the server first. The
    // promise and request are borrowed by reference, so the answer is worked out before the future
    // is returned.
    config->handler = [this](const SyncRequestWithCaller& request) {
        QPromise<SyncResponse> promise;
        promise.start();
        fulfil(promise, [&] { return answerSync(request); });
        return promise.future();
    };
    auto server = std::make_unique<SyncServer>(*config);
    if (!runLogged(QStringLiteral("sync.server.start"), [&] { server->start(); })) {
        // A start that failed halfway may still hold resources, so it is stopped before the local
        // pointer deletes it.
        runLogged(QStringLiteral("sync.server.stop"), [&] { server->stop(); });
        serverStarting_ = false;
        serverNotice_ = l.syncPortInUse();
        Q_EMIT changed();
        return;
    }
    // Handed over only after a successful start, so a non-null server_ means a started server,
    // which the guard at the top relies on.
    server_ = std::move(server);
    serverRunning_ = true;
    // Read back because the server may listen on another port than the one asked for. If 9000 was
    // asked for and 9001 obtained, it keeps running on 9001 and the notice says the port was in
    // use.
    serverPort_ = server_->port();
    serverNotice_.reset();
    if (serverPort_ != requested) serverNotice_ = l.syncPortInUse();
    serverStarting_ = false;
    // Given the actual port, not the requested one, since other devices connect to what discovery
    // announces.
    startDiscovery(serverPort_);
    Q_EMIT changed();
}

SyncResponse SyncPageState::answerSync(const SyncRequestWithCaller& request) {
    // The device the sealed request names. Every peer holds the same key, so this is a claim,
    // not a proof; the server has refused requests that name no device or a removed one.
    return container_.read(syncEngineProvider)->handleIncoming(request, request.callerId);
}

void SyncPageState::stopServer() {
    // Moved out before changed() is emitted, so views already see a stopped server while the real
    // stopping follows below.
    std::unique_ptr<SyncServer> server = std::move(server_);
    serverRunning_ = false;
    serverPort_ = 0;
    discoveryNotice_.reset();
    Q_EMIT changed();
    stopDiscovery();
    if (!server) return;
    runLogged(QStringLiteral("sync.server.stop"), [&] { server->stop(); });
    // Deletion waits for the event loop, so a stop reached from within one of the server's own
    // calls does not destroy it while it is still on the stack.
    server.release()->deleteLater();
}

void SyncPageState::startDiscovery(int httpPort) {
    // Replaces a responder that is still running, so no two of them announce this device.
    stopDiscovery();
    // Declared outside the lambda so that a responder whose start() threw is still here to be
    // stopped. It is null if building it failed, hence the check further down.
    std::unique_ptr<LanDiscoveryResponder> responder;
    const bool started = runLogged(QStringLiteral("sync.discovery.start"), [&] {
        responder = buildLanDiscoveryResponder(deviceId_, deviceName(), httpPort, machineCode_, network_.discovery);
        responder->start();
        responder_ = std::move(responder);
        discoveryNotice_.reset();
    });
    if (!started) {
        if (responder) runLogged(QStringLiteral("sync.discovery.stop"), [&] { responder->stop(); });
        // Only a notice: the server keeps running and can still be reached by a typed address or
        // the QR link.
        discoveryNotice_ = l10n_().syncDiscoveryUnavailable();
    }
}

void SyncPageState::stopDiscovery() {
    // Taken out first, so a second call, such as the destructor's after stopServer(), finds
    // nothing to stop.
    std::unique_ptr<LanDiscoveryResponder> responder = std::move(responder_);
    if (!responder) return;
    runLogged(QStringLiteral("sync.discovery.stop"), [&] { responder->stop(); });
}

bool SyncPageState::responderRunning() const { return responder_ && responder_->isRunning(); }

void SyncPageState::openPairQr(QWidget* context) {
    if (qrBusy_) return;
    const AppLocalizations& l = l10n_();
    // The link carries the server's port and the credential's key, so it cannot be built without
    // both.
    if (!serverRunning_ || !credentialPresent_) {
        serverNotice_ = l.syncQrNeedServer();
        Q_EMIT changed();
        return;
    }
    // Cleared on each way out and before the dialog opens, so a failed attempt does not block the
    // next one.
    qrBusy_ = true;
    Q_EMIT changed();
    std::vector<std::string> addresses;
    // A failure to list the addresses is logged and then handled like an empty list.
    if (!runLogged(QStringLiteral("sync.qr.addresses"), [&] {
            addresses = network_.lanAddresses ? network_.lanAddresses() : selectLanCandidates(listLanCandidates());
        }))
        addresses.clear();
    if (addresses.empty()) {
        qrBusy_ = false;
        lanAddresses_.clear();
        chosenAddress_.clear();
        serverNotice_ = l.syncNoLanAddress();
        Q_EMIT changed();
        return;
    }
    // Read again because credentialPresent_ is only a remembered flag, while the link needs the
    // salt and key themselves.
    std::optional<SyncLocalCredential> credential;
    runLogged(QStringLiteral("sync.qr.credential"),
              [&] { credential = container_.read(pairingServiceProvider)->loadLocalCredential(); });
    if (!credential) {
        qrBusy_ = false;
        serverNotice_ = l.syncNeedPasswordForServer();
        Q_EMIT changed();
        return;
    }
    std::vector<QString> list;
    for (const auto& a : addresses) list.push_back(QString::fromStdString(a));
    // An earlier choice is kept while it is still on offer: with B chosen, the list A, B gives B,
    // but A, C gives A. list is not empty here, so front() is valid.
    const QString address = std::find(list.begin(), list.end(), chosenAddress_) != list.end() ? chosenAddress_ : list.front();
    // The link contains the key itself, so keep it out of logs and notices.
    const QString link = QString::fromStdString(buildScanPairUri(deviceId_, deviceName(), address.toStdString(), machineCode_,
                                                                 serverPort_, credential->salt,
                                                                 base64Encode(credential->key)));
    qrBusy_ = false;
    lanAddresses_ = std::move(list);
    chosenAddress_ = address;
    serverNotice_.reset();
    Q_EMIT changed();
    std::shared_ptr<SyncLauncher> dialogs = container_.read(syncLauncherProvider);
    // Comes last, with the state already settled, and no member is used after it, as the page may
    // close while the dialog is open.
    dialogs->syncPairQr(context, {address, serverPort_, link});
}

// Takes effect at the next openPairQr(); a link already shown is not rebuilt.
void SyncPageState::chooseQrAddress(const QString& address) {
    chosenAddress_ = address;
    Q_EMIT changed();
}

// Uses the field as it stands, so an edit not yet saved already counts, and a blank field gives
// the fixed name.
std::string SyncPageState::deviceName() const {
    const QString name = deviceNameField_.trimmed();
    return name.isEmpty() ? std::string("ZenPlot") : name.toStdString();
}

std::optional<WebDavSeed> SyncPageState::outgoingWebDavSeed() const {
    auto session = container_.read(webDavSessionProvider);
    // Without an endpoint there is no channel to hand over, so the peer is sent no seed at all.
    if (session->endpoint().empty()) return std::nullopt;
    // With no hook set the password is left empty, which PairWebDavSeedSink::write() treats as not
    // given.
    return WebDavSeed{session->endpoint(), session->remoteUser(),
                      webDavHooks_.rememberedPassword ? webDavHooks_.rememberedPassword() : std::string()};
}

void SyncPageState::fillWebDavFields(const std::string& endpoint, const std::string& user) {
    // The WebDAV cards put each non-empty value into their field.
    if (webDavHooks_.fillFields) webDavHooks_.fillFields(endpoint, user);
}

} // namespace zp
