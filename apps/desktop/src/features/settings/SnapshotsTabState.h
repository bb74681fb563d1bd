#pragma once

#include "core_db/Snapshot.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace zp {

class AppLocalizations;
class ProviderContainer;
class SnapshotService;

// "1023 B", "1.5 KB", "1024.0 KB", "1.0 MB".
QString formatBytes(std::int64_t bytes);
// Local "2025-03-07 09:05" of a time in ms since the epoch; "--" without one.
QString formatModified(const std::optional<std::int64_t>& millis);
// The path when a readable snapshot of the listing has it.
std::optional<std::string> stillPresent(const SnapshotListResult& listing, const std::string& path);

// What the snapshots tab shows and does. Listing, backing up, verifying and restoring read or
// write whole database files, so they run on a worker thread with their own connections while
// busy is set; the results come back on the UI thread. Results for a state that is gone are
// dropped, except the quit after the database was closed: the program cannot go on without it.
class SnapshotsTabState : public QObject {
    Q_OBJECT
public:
    using Localizations = std::function<const AppLocalizations&()>;
    SnapshotsTabState(ProviderContainer& container, Localizations l10n, QObject* parent = nullptr);

    void refreshSnapshots();
    // True when the live database and the snapshots folder are known, looking them up once more
    // when not.
    bool ensureSnapshotTargets();
    void backupNow();
    void verifySelected();
    // Asks first; a second press while the question is open does nothing.
    void confirmRestore(QWidget* context);
    void restoreSnapshot(const std::string& path);
    void openSnapshotsDir();
    // A tapped chip: selects its snapshot and clears the status.
    void select(const std::string& path);

    const std::optional<SnapshotListResult>& listing() const { return listing_; }
    const std::optional<std::filesystem::path>& snapshotsFolder() const { return snapshotsFolder_; }
    const std::optional<std::filesystem::path>& liveDatabase() const { return liveDatabase_; }
    const std::optional<QString>& listError() const { return listError_; }
    const std::optional<std::string>& selected() const { return selected_; }
    const std::optional<QString>& status() const { return status_; }
    bool busy() const { return busy_; }
    bool restoreDialogOpen() const { return restoreDialogOpen_; }
    bool canVerifyOrRestore() const { return selected_.has_value() && !busy_; }

Q_SIGNALS:
    void changed();

private:
    // Looks up the data folder; false (and the list error set) when there is none.
    bool resolveTargets();
    void startListing();
    QString failed(const QString& error) const;
    QString unavailable() const;
    void finish(std::optional<QString> status);

    ProviderContainer& container_;
    Localizations l10n_;
    std::shared_ptr<SnapshotService> service_;
    std::optional<SnapshotListResult> listing_;
    std::optional<std::filesystem::path> snapshotsFolder_;
    std::optional<std::filesystem::path> liveDatabase_;
    std::optional<QString> listError_;
    std::optional<std::string> selected_;
    std::optional<QString> status_;
    bool busy_ = false;
    bool restoreDialogOpen_ = false;
};

} // namespace zp
