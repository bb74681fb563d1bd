// Database headers first: Qt's keyword macros would rewrite names they use.
#include "core_db/Snapshot.h"

#include "apps/desktop/src/features/settings/SnapshotsTabState.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/GuardedFuture.h"
#include "apps/desktop/src/features/settings/SnapshotService.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/features/settings/SnapshotProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QWidget>

#include <exception>

namespace fs = std::filesystem;

namespace zp {

namespace {

constexpr const char* kLiveDatabaseName = "zenplot.db";
const QString kGap = QStringLiteral("  ");

QString fromUtf8(const std::string& s) { return QString::fromStdString(s); }

// The work on a thread of the global pool; its exception reaches whoever reads the result.
template <class T> QFuture<T> onWorker(std::function<T()> work) {
    // Shared because the pool takes a copyable function while QPromise can only be moved. The
    // task's copy keeps the promise alive after this function has returned.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] { fulfil(*promise, work); });
    return future;
}

// The value, or the error's text.
template <class T> std::optional<QString> take(QFuture<T>& done, std::optional<T>& value) {
    // result() throws again what the work threw, and attempt() turns that into text. The value is
    // therefore set exactly when no error is returned, and callers may dereference it after
    // checking the error.
    return attempt([&] { value = done.result(); });
}

} // namespace

QString formatBytes(std::int64_t bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    const double k = static_cast<double>(bytes) / 1024.0;
    // The unit is chosen before rounding: 1048575 bytes are 1023.999 KB, still below 1024, and
    // print as "1024.0 KB"; one byte more gives "1.0 MB".
    if (k < 1024) return QString::number(k, 'f', 1) + QStringLiteral(" KB");
    return QString::number(k / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString formatModified(const std::optional<std::int64_t>& millis) {
    if (!millis) return QStringLiteral("--");
    return QDateTime::fromMSecsSinceEpoch(*millis).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Compares the paths as exact text and looks only at readable snapshots, so a selected file that
// has since become unreadable counts as gone.
std::optional<std::string> stillPresent(const SnapshotListResult& listing, const std::string& path) {
    for (const auto& s : listing.snapshots)
        if (s.path == path) return path;
    return std::nullopt;
}

SnapshotsTabState::SnapshotsTabState(ProviderContainer& container, Localizations l10n, QObject* parent)
    : QObject(parent), container_(container), l10n_(std::move(l10n)) {}

QString SnapshotsTabState::failed(const QString& error) const {
    return l10n_().snapshotOperationFailed() + kGap + error;
}

QString SnapshotsTabState::unavailable() const { return l10n_().snapshotDataFolderUnavailable(); }

// Ends an operation: busy and the message change together before the one signal, so listeners
// never see the message with the buttons still disabled.
void SnapshotsTabState::finish(std::optional<QString> status) {
    busy_ = false;
    status_ = std::move(status);
    Q_EMIT changed();
}

// Sets the paths or the list error but emits nothing; the callers do that. For a data folder /data
// the paths become /data/zenplot.db and /data/snapshots.
bool SnapshotsTabState::resolveTargets() {
    std::optional<fs::path> folder;
    if (const auto error = attempt([&] { folder = container_.read(snapshotServiceProvider)->dataDirectory(); })) {
        // A failed lookup drops the listing but keeps paths found earlier. A lookup that finds no
        // folder, below, clears them too.
        listing_.reset();
        listError_ = failed(*error);
        return false;
    }
    if (!folder) {
        listing_.reset();
        liveDatabase_.reset();
        snapshotsFolder_.reset();
        listError_ = unavailable();
        return false;
    }
    liveDatabase_ = *folder / kLiveDatabaseName;
    snapshotsFolder_ = *folder / kSnapshotsFolderName;
    return true;
}

// The snapshots folder must be known and the state idle; callers check both. The worker gets a
// copy of the path, so it never reads this object from its own thread.
void SnapshotsTabState::startListing() {
    busy_ = true;
    Q_EMIT changed();
    const fs::path folder = *snapshotsFolder_;
    onWorker<SnapshotListResult>([folder] { return listSnapshots(folder); })
        .then(qApp, [this, self = QPointer(this)](QFuture<SnapshotListResult> done) {
            // The continuation runs on the application's thread, where this state may have been
            // destroyed meanwhile; self has to be tested before any member is used.
            if (!self) return;
            std::optional<SnapshotListResult> listing;
            if (auto error = take(done, listing)) {
                listing_.reset();
                listError_ = failed(*error);
            } else {
                listing_ = std::move(listing);
                listError_.reset();
                // A selection survives a refresh only while its file is still listed as readable,
                // so verify and restore are not offered for a deleted snapshot.
                if (selected_) selected_ = stillPresent(*listing_, *selected_);
            }
            busy_ = false;
            Q_EMIT changed();
        });
}

void SnapshotsTabState::refreshSnapshots() {
    // One operation at a time: a call while another is running is dropped, not queued.
    if (busy_) return;
    if (!resolveTargets()) {
        Q_EMIT changed();
        return;
    }
    startListing();
}

// True means the paths are known, not that the listing is there: after a first successful lookup
// the listing is still running when this returns.
bool SnapshotsTabState::ensureSnapshotTargets() {
    if (liveDatabase_ && snapshotsFolder_) return true;
    if (!resolveTargets()) {
        Q_EMIT changed();
        return false;
    }
    if (!busy_) startListing();
    return true;
}

void SnapshotsTabState::backupNow() {
    if (busy_) return;
    // Set before the lookup, so each way out from here has to go through finish(), or the buttons
    // would stay disabled.
    busy_ = true;
    status_.reset();
    // Looks up the paths without starting a listing, because the worker below brings a fresh one
    // back with the backup.
    if (!(liveDatabase_ && snapshotsFolder_) && !resolveTargets()) {
        finish(listError_.value_or(unavailable()));
        return;
    }
    Q_EMIT changed();
    using Made = std::pair<SnapshotInfo, SnapshotListResult>;
    auto service = container_.read(snapshotServiceProvider);
    const fs::path folder = *snapshotsFolder_;
    const fs::path live = *liveDatabase_;
    // The folder is listed after the snapshot is written, so the new file is part of the listing.
    // The captured service stays alive until the work is done, even if the tab closes.
    onWorker<Made>([service, folder, live] {
        SnapshotInfo made = service->create(folder, live);
        return Made{made, listSnapshots(folder)};
    }).then(qApp, [this, self = QPointer(this)](QFuture<Made> done) {
        if (!self) return;
        std::optional<Made> made;
        if (auto error = take(done, made)) return finish(failed(*error));
        listing_ = made->second;
        listError_.reset();
        // The new snapshot becomes the selection, ready to be verified or restored.
        selected_ = made->first.path;
        finish(l10n_().snapshotBackupCreated() + kGap + fromUtf8(made->first.path) + kGap +
               formatBytes(made->first.sizeBytes));
    });
}

void SnapshotsTabState::verifySelected() {
    if (!canVerifyOrRestore()) return;
    busy_ = true;
    status_.reset();
    Q_EMIT changed();
    // Chips stay active during the check, so the selection may change; the copy makes the message
    // name the file that was really inspected.
    const std::string path = *selected_;
    // The path is kept as UTF-8 text. Going through u8string stops Windows from reading it in the
    // local code page.
    onWorker<SnapshotInfo>([path] { return inspectSnapshot(fs::path(std::u8string(path.begin(), path.end()))); })
        .then(qApp, [this, self = QPointer(this), path](QFuture<SnapshotInfo> done) {
            if (!self) return;
            std::optional<SnapshotInfo> info;
            if (auto error = take(done, info)) return finish(failed(*error));
            const AppLocalizations& l10n = l10n_();
            finish((info->integrityOk ? l10n.snapshotVerifiedIntact() : l10n.snapshotVerifiedCorrupt()) + kGap +
                   fromUtf8(path));
        });
}

void SnapshotsTabState::select(const std::string& path) {
    selected_ = path;
    status_.reset();
    Q_EMIT changed();
}

void SnapshotsTabState::confirmRestore(QWidget* context) {
    if (!canVerifyOrRestore() || restoreDialogOpen_) return;
    // Taken before the question is asked, so the answer applies to the snapshot selected at that
    // time, whatever is selected when the dialog closes.
    const std::string path = *selected_;
    restoreDialogOpen_ = true;
    Q_EMIT changed();
    const AppLocalizations& l10n = l10n_();
    ConfirmRequest request{l10n.snapshotRestoreConfirmText(),
                           l10n.snapshotRestore(),
                           l10n.snapshotRestoreConfirm(),
                           l10n.snapshotRestoreCancel(),
                           QStringLiteral("settings-snapshot-restore-confirm"),
                           QStringLiteral("settings-snapshot-restore-cancel")};
    // Events are handled while the question is open, so the tab and this state may be gone when
    // confirm() returns. Both pointers are checked before anything is used.
    QPointer<SnapshotsTabState> self(this);
    QPointer<QWidget> shown(context);
    bool yes = false;
    // The flag has to be cleared on failure too, or the check at the top would refuse every later
    // restore. The exception then goes on to the caller.
    if (const std::exception_ptr failure = caught([&] { yes = container_.read(dialogsProvider)->confirm(context, request); })) {
        if (self) {
            restoreDialogOpen_ = false;
            Q_EMIT changed();
        }
        std::rethrow_exception(failure);
    }
    if (!self) return;
    restoreDialogOpen_ = false;
    Q_EMIT changed();
    // With a widget given, a yes counts only if that widget still exists; a null context is
    // accepted as it is.
    if (yes && (!context || shown)) restoreSnapshot(path);
}

void SnapshotsTabState::restoreSnapshot(const std::string& path) {
    if (!liveDatabase_) {
        status_ = listError_.value_or(unavailable());
        Q_EMIT changed();
        return;
    }
    // The order is fixed: the open connection is closed on this thread before the worker replaces
    // the file under it. If closing fails, nothing is restored and the program does not quit.
    busy_ = true;
    status_.reset();
    Q_EMIT changed();
    auto service = container_.read(snapshotServiceProvider);
    // Still open after a failure: the program goes on with the failure shown.
    if (const auto error = attempt([&] { service->closeDatabase(); })) return finish(failed(*error));
    const fs::path live = *liveDatabase_;
    const fs::path snapshot(std::u8string(path.begin(), path.end()));
    QPointer<SnapshotsTabState> self(this);
    // Tied to the application, not to this state: once the database is closed the program ends
    // even when the tab went away meanwhile.
    onWorker<RestoreInfo>([snapshot, live] { return restoreDatabaseSnapshot(snapshot, live); })
        .then(QCoreApplication::instance(), [self, service](QFuture<RestoreInfo> done) {
            // Only self and service are captured, since this must run to the end without the
            // state. The shared service is what makes quit() reachable then.
            std::optional<RestoreInfo> info;
            const auto error = take(done, info);
            if (self) {
                const AppLocalizations& l10n = self->l10n_();
                QString message;
                if (error) {
                    message = self->failed(*error);
                } else {
                    message = l10n.snapshotRestored();
                    // The restore may report a backup file; its path is added so that the user can
                    // find it.
                    if (info->backupPath) message += kGap + fromUtf8(*info->backupPath);
                }
                self->finish(message);
            }
            // Reached after success and failure alike, because the database is closed in both
            // cases. The service delays the quit by 1200 ms, which leaves time to read the message
            // set just before.
            service->quit();
        });
}

void SnapshotsTabState::openSnapshotsDir() {
    if (busy_) return;
    // May start a listing as a side effect. The folder is opened without waiting for it, as only
    // the path is needed.
    if (!ensureSnapshotTargets()) {
        status_ = listError_.value_or(unavailable());
        Q_EMIT changed();
        return;
    }
    // A failure goes to the status line and leaves the listing alone; success changes nothing that
    // is shown.
    if (const auto error = attempt([&] { container_.read(snapshotServiceProvider)->openDirectory(*snapshotsFolder_); })) {
        status_ = failed(*error);
        Q_EMIT changed();
    }
}

} // namespace zp
