#pragma once

#include "core_db/Snapshot.h"

#include "apps/desktop/src/platform/DesktopOpener.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace zp {

class ZenPlotDatabase;

// What the snapshots tab needs besides the snapshot functions themselves. Every failure
// reaches the caller, which shows it.
class SnapshotService {
public:
    virtual ~SnapshotService() = default;

    // The folder of the open database file; none for a database held in memory.
    virtual std::optional<std::filesystem::path> dataDirectory() = 0;
    // A new snapshot of `liveDatabase` in `snapshotsFolder`, named after the UTC time.
    virtual SnapshotInfo create(const std::filesystem::path& snapshotsFolder,
                                const std::filesystem::path& liveDatabase) = 0;
    virtual void openDirectory(const std::filesystem::path& folder) = 0;
    // Before a restore; the database is not used again afterwards.
    virtual void closeDatabase() = 0;
    // Ends the program shortly after a restore.
    virtual void quit() = 0;
};

// The folder of snapshots inside the data folder.
inline constexpr const char* kSnapshotsFolderName = "snapshots";

class DesktopSnapshotService : public SnapshotService {
public:
    // Runs `action` once after `delay` on the event loop.
    using DelayedCall = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;
    // Long enough for the page to show its last message before the program ends.
    static constexpr std::chrono::milliseconds kQuitDelay{1200};

    // `delayedCall` defaults to a single-shot QTimer.
    DesktopSnapshotService(ZenPlotDatabase& database, std::function<void()> quitApp,
                           DesktopOpener opener = DesktopOpener(), DelayedCall delayedCall = {});

    std::optional<std::filesystem::path> dataDirectory() override;
    SnapshotInfo create(const std::filesystem::path& snapshotsFolder,
                        const std::filesystem::path& liveDatabase) override;
    void openDirectory(const std::filesystem::path& folder) override;
    void closeDatabase() override;
    void quit() override;

private:
    ZenPlotDatabase& database_;
    std::function<void()> quitApp_;
    DesktopOpener opener_;
    DelayedCall delayedCall_;
};

} // namespace zp
