// The database headers come before any Qt header: they use names ("emit", "slots") that
// Qt's keyword macros would rewrite.
#include "core_db/ZenPlotDatabase.h"
#include "core_domain/Clock.h"

#include "apps/desktop/src/features/settings/SnapshotService.h"

#include <QString>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

namespace zp {
namespace {

// "20250305T140709042Z" for 2025-03-05 14:07:09.042 UTC.
std::string utcStamp(std::int64_t millis) {
    // C++ division rounds towards zero, so a time before the epoch needs a borrow to keep the
    // milliseconds in 0 to 999: -1 ms gives 0 s and -1 ms, which becomes -1 s and 999 ms.
    std::int64_t seconds = millis / 1000;
    std::int64_t ms = millis % 1000;
    if (ms < 0) {
        ms += 1000;
        seconds -= 1;
    }
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// A missing file is a plain false. Any other trouble throws, so a name that could not be checked
// is not mistaken for a free one.
bool fileExists(const fs::path& file) {
    std::error_code ec;
    bool found = fs::exists(file, ec);
    if (ec) throw fs::filesystem_error("Cannot check existence of file", file, ec);
    return found;
}

// The stamp's own name, or the first of "-2", "-3", … that is still free.
fs::path freeTarget(const fs::path& folder, const std::string& stamp) {
    fs::path candidate = folder / (stamp + ".db");
    // Numbering starts at 2 because the bare stamp counts as the first: with X.db and X-2.db
    // present, the result is X-3.db.
    for (int n = 2; fileExists(candidate); ++n) candidate = folder / (stamp + "-" + std::to_string(n) + ".db");
    return candidate;
}

} // namespace

DesktopSnapshotService::DesktopSnapshotService(ZenPlotDatabase& database, std::function<void()> quitApp,
                                               DesktopOpener opener, DelayedCall delayedCall)
    : database_(database), quitApp_(std::move(quitApp)), opener_(std::move(opener)),
      delayedCall_(std::move(delayedCall)) {
    if (!delayedCall_) {
        delayedCall_ = [](std::chrono::milliseconds delay, std::function<void()> action) {
            QTimer::singleShot(delay, std::move(action));
        };
    }
}

// SQLite lists the main database along with temporary and attached ones, so rows are filtered by
// the name "main". A database in memory has an empty file name and ends in nullopt. For
// /data/zenplot.db the result is /data.
std::optional<fs::path> DesktopSnapshotService::dataDirectory() {
    for (const Row& row : database_.select("PRAGMA database_list")) {
        const SqlValue* name = row.find("name");
        const SqlValue* file = row.find("file");
        if (!name || !file) continue;
        const auto* nameText = std::get_if<std::string>(name);
        const auto* fileText = std::get_if<std::string>(file);
        if (!nameText || *nameText != "main" || !fileText || fileText->empty()) continue;
        // SQLite reports UTF-8 on every platform.
        std::u8string utf8(fileText->begin(), fileText->end());
        return fs::path(utf8).parent_path();
    }
    return std::nullopt;
}

// Works from the two paths alone and leaves database_ untouched, which lets backupNow() call it on
// a worker thread.
SnapshotInfo DesktopSnapshotService::create(const fs::path& snapshotsFolder, const fs::path& liveDatabase) {
    fs::create_directories(snapshotsFolder);
    const fs::path target = freeTarget(snapshotsFolder, utcStamp(nowMillis()));
    return createDatabaseSnapshot(liveDatabase, target);
}

void DesktopSnapshotService::openDirectory(const fs::path& folder) {
    // Before the first backup the folder may not exist yet; creating it gives the opener something
    // to show.
    fs::create_directories(folder);
    if (!opener_.openFolder(folder)) {
        throw ZenPlotException("cannot open folder: " + QString::fromStdU16String(folder.u16string()).toStdString());
    }
}

void DesktopSnapshotService::closeDatabase() { database_.close(); }

void DesktopSnapshotService::quit() {
    // The delayed call holds its own copy of the function, not this service, which may be
    // destroyed before the delay is over.
    auto quitApp = quitApp_;
    delayedCall_(kQuitDelay, [quitApp] {
        if (quitApp) quitApp();
    });
}

} // namespace zp
