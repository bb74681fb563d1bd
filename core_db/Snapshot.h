#pragma once

#include "core_domain/Errors.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class SnapshotException : public ZenPlotException {
public:
    explicit SnapshotException(std::string message)
        : ZenPlotException("SnapshotException: " + message), message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

struct SnapshotInfo {
    std::string path;
    std::int64_t sizeBytes = 0;
    bool integrityOk = false;
    std::int64_t userVersion = 0;
    std::optional<std::int64_t> modifiedAt; // ms since the epoch; listing only

    bool operator==(const SnapshotInfo&) const = default;
};

struct SnapshotListResult {
    std::vector<SnapshotInfo> snapshots; // newest first
    std::vector<std::string> unreadable;
};

struct RestoreInfo {
    std::optional<std::string> backupPath;
};

// A compacted, verified copy of the live database, made with VACUUM INTO beside the
// program's own connection.
SnapshotInfo createDatabaseSnapshot(const std::filesystem::path& liveFile, const std::filesystem::path& target);
SnapshotInfo inspectSnapshot(const std::filesystem::path& file);
SnapshotListResult listSnapshots(const std::filesystem::path& folder);
// Every connection to the live file must be closed first. The replaced file is kept as
// "<live>.pre-restore-<stamp>.bak".
RestoreInfo restoreDatabaseSnapshot(const std::filesystem::path& snapshot, const std::filesystem::path& liveFile);

// "2025-03-07T08-30-15-123Z" for 08:30:15.123 UTC on 7 March 2025.
std::string snapshotUtcStamp(std::int64_t micros);

} // namespace zp
