/*
 * Holds the typed WebDAV values and the notices, and runs saving, testing, scanning and pairing.
 * An action first checks its input and puts a refusal in its own notice; otherwise it sets busy_
 * and emits changed(), and reports its outcome the same way. Saving finishes within the call,
 * testing and scanning share runProbe(), and pairing goes to the pairing service and then stores
 * the settings. Results of asynchronous work check that this object still exists before they touch
 * it.
 */
#include "apps/desktop/src/features/sync/SyncWebDavState.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/GuardedFuture.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/SyncFailureWords.h"
#include "apps/desktop/src/features/sync/SyncFailureTexts.h"
#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"
#include "apps/desktop/src/features/sync/SyncWebDavProbe.h"
#include "apps/desktop/src/features/sync/SyncProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/SyncLauncher.h"
#include "core_domain/Clock.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncCrypto.h"

#include <QCoreApplication>
#include <QPointer>

#include <system_error>

namespace zp {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

} // namespace

SyncWebDavState::SyncWebDavState(ProviderContainer& container, SyncWebDavContext context, Localizations l10n,
                                 QObject* parent)
    : QObject(parent), container_(container), context_(std::move(context)), l10n_(std::move(l10n)) {}

SyncWebDavState::~SyncWebDavState() {
    *alive_ = false;
    // Closing may finish the pending request and run its continuation, so the alive flag is
    // lowered first. The lock fails once no one holds the probe any more.
    if (auto probe = probe_.lock()) probe->close();
}

// An empty value leaves what is already in the field, so a stored user without an endpoint fills
// in only the user.
void SyncWebDavState::fillFromStored(const QString& endpoint, const QString& user) {
    if (!endpoint.isEmpty()) rootUrl_ = endpoint;
    if (!user.isEmpty()) user_ = user;
    Q_EMIT changed();
}

// The notice is reset before the fill, so the one changed() emitted there covers both.
void SyncWebDavState::applyPairedSeed(const QString& endpoint, const QString& user) {
    settingsNotice_.reset();
    fillFromStored(endpoint, user);
}

void SyncWebDavState::configureSession(const std::string& rootText, const std::string& user, const QString& password) {
    // An empty field leaves the session's password as it was.
    container_.read(webDavSessionProvider)
        ->configure(rootText, user, password.isEmpty() ? std::nullopt : std::optional(text(password)),
                    context_.machineCode());
    // Kept apart from password_, which is cleared after a successful save or pairing.
    if (!password.isEmpty()) remembered_ = password;
}

// Uses the code passed in, as openCodeDialog() does, or else the one in the field. The root is
// checked before the code, so with both wrong only the root is reported.
void SyncWebDavState::saveConfig(const std::optional<QString>& code) {
    const AppLocalizations& l = l10n_();
    const std::optional<QUrl> root = rootOr(settingsNotice_);
    if (!root) return;
    const std::string entered = text(code.value_or(peerCode_).trimmed());
    // The normalised form decides whether there is a code at all and finds an existing row; a new
    // row stores the code as it was typed.
    const std::string normal = normalizeMachineCode(entered);
    if (normal.empty()) {
        settingsNotice_ = l.syncWebDavNoPeerCode();
        Q_EMIT changed();
        return;
    }
    busy_ = true;
    settingsNotice_.reset();
    Q_EMIT changed();
    // All store and session calls run inside one guarded block, so a failure in any of them ends
    // in the single failure branch below.
    const std::exception_ptr failure = caught([&] {
        const std::string user = text(user_.trimmed());
        const std::int64_t now = nowMillis();
        const std::string rootText = text(root->toString());
        PeerStore& peers = *container_.read(peerStoreProvider);
        SyncPeerRow row;
        if (const auto found = peers.findByMachineCode(normal)) {
            // Only these four values are replaced, so the row stays the same peer; rev 4 becomes
            // 5, while a new row starts at 1.
            row = found->copyWith({.endpoint = rootText, .remoteUser = user, .rev = found->rev + 1, .updatedAt = now});
        } else {
            // Key-less until pairing through the share completes this row.
            row.id = "webdav:" + normal;
            row.machineCode = entered;
            row.transport = "webdav";
            row.createdAt = now;
            row.updatedAt = now;
            row.originDeviceId = context_.deviceId();
            row.rev = 1;
            row.endpoint = rootText;
            row.remoteUser = user;
        }
        // The row goes in before the credentials, which are saved under its id.
        peers.upsertPeer(row);
        peers.saveWebDavCredentials(rootText, row.id, user);
        container_.read(webDavConfigStoreProvider)->save({context_.deviceId(), rootText, user});
        // The password goes only to the session; neither the peer store nor the config store is
        // given it.
        configureSession(rootText, user, password_);
        if (!context_.shown()) return;
        // Reached only after everything is stored, so a save that fails leaves the typed password
        // in the field.
        password_.clear();
        busy_ = false;
        settingsNotice_ = l.syncWebDavSaved();
        Q_EMIT changed();
        context_.reloadPeers();
    });
    if (failure) {
        printFailure(QStringLiteral("sync.webdav.save"), thrownText(failure));
        // An exception skips the reset inside the block, and without this one the buttons would
        // stay disabled.
        busy_ = false;
        settingsNotice_ = l10n_().syncWebDavSaveFailed();
        Q_EMIT changed();
    }
}

// The caller names the notice that should carry the refusal, and changed() is already emitted when
// nothing is returned, so callers just leave.
std::optional<QUrl> SyncWebDavState::rootOr(std::optional<QString>& notice) {
    std::optional<QUrl> root = parseWebDavRoot(rootUrl_);
    if (!root) {
        notice = webDavRootHasQueryOrFragment(rootUrl_) ? l10n_().syncWebDavRootQuery() : l10n_().syncWebDavRootInvalid();
        Q_EMIT changed();
    }
    return root;
}

std::shared_ptr<SyncWebDavProbe> SyncWebDavState::newProbe(const QUrl& root) {
    std::string machineCode = context_.machineCode();
    // A device without a code of its own can still test and scan under this placeholder name.
    if (machineCode.empty()) machineCode = "unknown";
    const std::string user = text(user_.trimmed());
    WebDavProbeArgs args{.deviceId = context_.deviceId(), .machineCode = machineCode, .rootUri = root};
    // A password typed without a user is not passed on.
    if (!user.empty()) {
        args.user = user;
        args.password = text(password_);
    }
    return std::shared_ptr<SyncWebDavProbe>(createWebDavProbe(args));
}

// Testing and scanning share this wording; pair() names a different place for its failures.
QString SyncWebDavState::failureText(const std::exception_ptr& error) const {
    return syncFailureText(l10n_(), error, SyncFailurePlace::webDavCard);
}

// The step starts the request and done receives the finished future, failed or not, so each caller
// reads the error itself. The probe lives for one request.
template <class T, class Step, class Done> void SyncWebDavState::runProbe(const QUrl& root, Step step, Done done) {
    std::shared_ptr<SyncWebDavProbe> probe;
    // If newProbe() throws, probe stays null, which is why the continuation checks it before
    // closing.
    QFuture<T> future = startedFuture<T>([&] {
        probe = newProbe(root);
        return step(*probe);
    });
    // probe_ does not own the probe; the continuation below does, so the destructor can close a
    // running request without keeping a finished probe alive.
    probe_ = probe;
    probeOpen_ = true;
    future.then([this, alive = alive_, probe, done](QFuture<T> finished) {
        if (probe) {
            probe->close();
            // The step may be reporting from inside the probe's own call stack: let it unwind first.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [probe] {}, Qt::QueuedConnection);
        }
        // Everything above uses only captured values, and members may be touched only past this
        // check. The probe is therefore closed even when this object is gone.
        if (!*alive) return;
        probeOpen_ = false;
        if (!context_.shown()) return;
        done(finished);
    });
}

void SyncWebDavState::testConnection() {
    const AppLocalizations& l = l10n_();
    const std::optional<QUrl> root = rootOr(testNotice_);
    if (!root) return;
    busy_ = true;
    testNotice_ = l.syncWebDavTesting();
    Q_EMIT changed();
    // The test also writes: hello() makes folders and publishes the device file, so success shows
    // more than that the share can be read.
    runProbe<void>(*root, [](SyncWebDavProbe& p) { return p.hello(); }, [this](const QFuture<void>& done) {
        const std::exception_ptr error = failureOf(done);
        busy_ = false;
        testNotice_ = error ? failureText(error) : l10n_().syncWebDavConnected();
        Q_EMIT changed();
    });
}

void SyncWebDavState::scanPeers() {
    const std::optional<QUrl> root = rootOr(scanNotice_);
    if (!root) return;
    busy_ = true;
    scanNotice_.reset();
    Q_EMIT changed();
    using Codes = std::vector<std::string>;
    runProbe<Codes>(*root, [](SyncWebDavProbe& p) { return p.listPeers(); },
                    [this](const QFuture<Codes>& done) {
                        std::optional<Codes> codes;
                        // codes is filled only on success, so it is read only in the branch
                        // without an error.
                        const std::exception_ptr error = failureOf(done, codes);
                        busy_ = false;
                        if (error) {
                            scanNotice_ = failureText(error);
                        } else {
                            // Both sides are normalised before comparing, so this device is left
                            // out even if the share spells its code differently.
                            const std::string own = normalizeMachineCode(context_.machineCode());
                            // Cleared only after a successful scan, so a failed one keeps the
                            // earlier list. If the share lists just this device, the list ends up
                            // empty and a notice says so.
                            foundCodes_.clear();
                            for (const std::string& code : *codes)
                                if (normalizeMachineCode(code) != own) foundCodes_.push_back(QString::fromStdString(code));
                            if (foundCodes_.empty()) scanNotice_ = l10n_().syncWebDavNoOtherDevices();
                            else scanNotice_.reset();
                        }
                        Q_EMIT changed();
                    });
}

// Only fills in the code; nothing is stored until a save or pairing is started.
void SyncWebDavState::pickPeer(const QString& code) {
    peerCode_ = code;
    Q_EMIT changed();
}

void SyncWebDavState::openCodeDialog(QWidget* context) {
    const std::shared_ptr<SyncLauncher> dialogs = container_.read(syncLauncherProvider);
    // The dialog may outlast this object, so the flag is copied to a local that can still be read
    // afterwards.
    const std::shared_ptr<bool> alive = alive_;
    const std::optional<QString> code = dialogs->webDavMachineCode(context, peerCode_);
    // The flag is tested first, so context_ is not touched if this object is gone. A cancelled
    // dialog and an empty code both leave everything as it was.
    if (!*alive || !code || code->isEmpty() || !context_.shown()) return;
    peerCode_ = *code;
    Q_EMIT changed();
    saveConfig(*code);
}

void SyncWebDavState::openHelp(QWidget* context) {
    container_.read(syncLauncherProvider)->webDavHelp(context, container_);
}

void SyncWebDavState::pair() {
    const AppLocalizations& l = l10n_();
    // Does not use rootOr(), because all three refusals go through one variable here: the first
    // that applies wins and changed() is emitted once.
    const std::optional<QUrl> root = parseWebDavRoot(rootUrl_);
    const QString peer = peerCode_.trimmed();
    std::optional<QString> refused;
    if (!root) refused = webDavRootHasQueryOrFragment(rootUrl_) ? l.syncWebDavRootQuery() : l.syncWebDavRootInvalid();
    else if (peer.isEmpty()) refused = l.syncWebDavNoPeerCode();
    else if (pairPassword_.isEmpty()) refused = l.syncWebDavNoPairPassword();
    if (refused) {
        pairNotice_ = refused;
        Q_EMIT changed();
        return;
    }
    // These copies are what gets stored after pairing, so edits made in the fields meanwhile do
    // not slip into the saved settings.
    const std::string user = text(user_.trimmed());
    const QString webDavPassword = password_;
    const std::string rootText = text(root->toString());
    std::string own = context_.machineCode();
    // A device without a machine code gets one generated from its device id for this pairing.
    if (own.empty()) {
        const std::string id = context_.deviceId();
        own = generateMachineCode(id, Bytes(id.begin(), id.end()));
    }
    busy_ = true;
    pairNotice_.reset();
    Q_EMIT changed();

    QFuture<PairOutcome> pairing = startedFuture<PairOutcome>([&] {
        return container_.read(pairingServiceProvider)
                      ->pairOverWebDav({.localMachineCode = own,
                                        .pairingPassword = text(pairPassword_),
                                        .peerMachineCode = text(peer),
                                        .remotePassword = webDavPassword.isEmpty()
                                                              ? std::nullopt
                                                              : std::optional(text(webDavPassword)),
                                        .remoteUser = user,
                                        .rootUri = rootText,
                                        .displayName = text(context_.deviceName())});
    });
    // With qApp as context the continuation runs in the application's thread, where the state and
    // widgets live. The QPointer is null if this object was destroyed while pairing ran.
    pairing.then(qApp, [this, self = QPointer(this), rootText, user, webDavPassword](QFuture<PairOutcome> done) {
        if (!self) return;
        std::optional<PairOutcome> outcome;
        const std::exception_ptr error = failureOf(done, outcome);
        if (error) {
            busy_ = false;
            pairNotice_ = syncFailureText(l10n_(), error, SyncFailurePlace::webDavPairing);
            Q_EMIT changed();
            return;
        }
        // The settings are stored before asking whether the page is shown, so a pairing that
        // finishes out of sight still configures the session.
        if (!runLogged(QStringLiteral("sync.webdav.pair.save"), [&] {
                container_.read(webDavConfigStoreProvider)->save({context_.deviceId(), rootText, user});
                configureSession(rootText, user, webDavPassword);
            })) {
            busy_ = false;
            pairNotice_ = l10n_().syncWebDavSaveFailed();
            Q_EMIT changed();
            return;
        }
        if (!context_.shown()) return;
        // Both passwords are cleared only after pairing and storing succeeded; after a failure
        // they stay for another try.
        pairPassword_.clear();
        password_.clear();
        busy_ = false;
        // An earlier notice on the server card would speak of settings that have just been
        // replaced.
        settingsNotice_.reset();
        pairNotice_ = l10n_().syncWebDavPaired();
        Q_EMIT changed();
        context_.reloadPeers();
    });
}

} // namespace zp
