/*
 * Makes verified copies of the live SQLite file, lists the copies in a folder and puts one back in
 * place of the live file. A new copy is written under a temporary name, inspected, and renamed to
 * its final name only once it passes. Listing runs the same inspection on each candidate and sets
 * aside the files it cannot read. A restore first runs its checks, ending with a trial opening of
 * a scratch copy, and only then backs up and replaces the live file. The steps share no state
 * beyond the files on disk, so their order carries the guarantees.
 */
#include "core_db/Snapshot.h"

#include "core_db/StartupOpen.h"
#include "core_domain/Clock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zp {

namespace fs = std::filesystem;

namespace {

// Tables that every file of this program has carried since its first version.
const std::vector<std::string>& coreTables() {
    // Restore matches these names exactly against sqlite_master and refuses a file that lacks one.
    // A table that older files gain only through an upgrade must stay out of this list, or their
    // snapshots could no longer be restored.
    static const std::vector<std::string> t = {"settings", "day_log", "project", "todo", "plan_item", "habit",
                                               "habit_checkin", "habit_score", "project_milestone",
                                               "project_increment", "reminder", "oplog", "sync_state",
                                               "snapshot_meta"};
    return t;
}

// Must rise together with ZenPlotDatabase::schemaVersion, which is also 14. Left behind, it would
// make restore refuse snapshots of the program's own current files.
constexpr std::int64_t kNewestKnownVersion = 14;

// SQLite takes UTF-8 file names on every platform, and the paths we report are UTF-8;
// path::string() is the ANSI code page on Windows.
std::string utf8(const fs::path& p) {
    auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// Appends to the file name itself, not as a new path component: "plan.db" with "-wal" becomes
// "plan.db-wal". The suffix is read as UTF-8.
fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += fs::path(std::u8string(suffix.begin(), suffix.end()));
    return out;
}

// Owns one raw SQLite handle and closes it once, hence no copying. It does not go through
// ZenPlotDatabase, so looking at a file runs no schema step and no seed on it.
class Connection {
public:
    Connection(const fs::path& path, int flags) {
        // SQLite usually hands back a handle even when the open fails. It has to be closed here,
        // because the destructor does not run for a constructor that throws.
        int rc = sqlite3_open_v2(utf8(path).c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw std::runtime_error(msg);
        }
        // Waits up to five seconds for a lock held by another connection instead of failing at
        // once as busy.
        exec("PRAGMA busy_timeout = 5000;");
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    // Every first column of the result, as text; integers keep their decimal form.
    std::vector<std::optional<std::string>> column(const char* sql, const std::string* bound = nullptr) {
        // A given bound value goes to parameter 1. The SQL must hold a single statement, since
        // prepare compiles only the first.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
        if (bound) sqlite3_bind_text(st, 1, bound->c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::optional<std::string>> out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto p = sqlite3_column_text(st, 0);
            out.push_back(p ? std::optional<std::string>(reinterpret_cast<const char*>(p)) : std::nullopt);
        }
        // The message is copied while the connection still reports the step's error. The statement
        // is finalized before the throw, because sqlite3_close_v2 keeps a connection alive as long
        // as a statement is open.
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error(msg);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Yields 0 for a missing, NULL or malformed value. The whole text must be a number: "14" uses both
// characters and gives 14, while "14x" uses two of three and gives 0.
std::int64_t readUserVersion(Connection& c) {
    auto rows = c.column("PRAGMA user_version;");
    if (rows.empty() || !rows[0]) return 0;
    try {
        std::size_t used = 0;
        long long v = std::stoll(*rows[0], &used);
        return used == rows[0]->size() ? v : 0;
    } catch (...) {
        return 0;
    }
}

// SQLite answers with one row "ok" or with rows that describe problems, so both the row count and
// the text are tested.
bool readIntegrityOk(Connection& c) {
    auto rows = c.column("PRAGMA integrity_check;");
    return rows.size() == 1 && rows[0] && *rows[0] == "ok";
}

std::optional<std::int64_t> readModifiedAt(const fs::path& p) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    ULARGE_INTEGER t{};
    t.LowPart = data.ftLastWriteTime.dwLowDateTime;
    t.HighPart = data.ftLastWriteTime.dwHighDateTime;
    // 100-ns ticks since 1601-01-01.
    return (static_cast<std::int64_t>(t.QuadPart) - 116444736000000000LL) / 10000;
#else
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    // Nanoseconds are cut to whole milliseconds: 2 s and 345678901 ns give 2000 + 345 = 2345.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
#endif
}

std::FILE* openForWriting(const fs::path& p) {
#ifdef _WIN32
    return _wfopen(p.c_str(), L"wb");
#else
    return std::fopen(p.c_str(), "wb");
#endif
}

// Only moves what the system already holds to the device. The caller must call fflush first, or
// bytes still in the FILE buffer are missed.
bool flushToDisk(std::FILE* f) {
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

std::string fileNameOf(const std::string& path) {
    auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

fs::path absolutePath(const fs::path& p) {
    std::error_code ec;
    auto a = fs::absolute(p, ec);
    return ec ? p : a;
}

// Writes the bytes beside the target and renames them over it, so a failed write never
// leaves a half-written database behind. The old log files go before the rename: a stale
// write-ahead log next to the new file would be replayed into it.
void replaceFileContents(const fs::path& source, const fs::path& target) {
    fs::path temp = target;
    temp += ".restore-tmp";
    {
        std::ifstream in(source, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + utf8(source));
        std::FILE* out = openForWriting(temp);
        if (!out) throw std::runtime_error("cannot write " + utf8(temp));
        char buf[1 << 16];
        bool ok = true;
        while (in) {
            // The last read usually comes up short and ends the loop, but gcount still reports its
            // bytes, so they are written first. A source of 150000 bytes goes out as 65536, 65536
            // and 18928.
            in.read(buf, sizeof buf);
            auto n = static_cast<std::size_t>(in.gcount());
            if (n && std::fwrite(buf, 1, n, out) != n) ok = false;
        }
        if (in.bad()) ok = false;
        // In these three lines the call stands left of "&& ok", so it runs even after an earlier
        // failure. Otherwise the file could stay open, and Windows would refuse to remove it.
        ok = std::fflush(out) == 0 && ok;
        ok = flushToDisk(out) && ok;
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::error_code ec;
            fs::remove(temp, ec);
            throw std::runtime_error("cannot write " + utf8(temp));
        }
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path p = withSuffix(target, suffix);
        // The throwing form of remove is used, so a log file that cannot be deleted stops the
        // restore before the rename.
        if (fs::exists(p)) fs::remove(p);
    }
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and needs no second copy.
    fs::rename(temp, target);
}

void removeWithLogs(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(withSuffix(file, suffix), ec);
}

// The trial start may upgrade and seed the file it opens, so it works on a copy and the snapshot
// stays unchanged. The copy and its logs are removed after success and after failure.
void checkOpensAsAtStart(const fs::path& snapshot, const fs::path& liveFile, const std::string& shownPath) {
    std::error_code ec;
    fs::path folder = liveFile.has_parent_path() ? liveFile.parent_path() : fs::path(".");
    // The scratch copy normally lies beside the live file. When that folder does not exist yet,
    // the temporary directory serves instead.
    fs::path scratch = fs::is_directory(folder, ec) ? withSuffix(liveFile, ".restore-check")
                                                    : withSuffix(fs::temp_directory_path() / liveFile.filename(), ".restore-check");
    // Leftovers of an interrupted check go first; an old log beside the fresh copy could be taken
    // for its own.
    removeWithLogs(scratch);
    try {
        fs::copy_file(snapshot, scratch, fs::copy_options::overwrite_existing);
    } catch (const std::exception& e) {
        removeWithLogs(scratch);
        throw SnapshotException(std::string("restore failed: ") + e.what());
    }
    try {
        openAsAtStart(scratch);
    } catch (const std::exception& e) {
        removeWithLogs(scratch);
        throw SnapshotException("snapshot integrity check failed: " + shownPath + " does not open: " + e.what());
    }
    removeWithLogs(scratch);
}

} // namespace

std::string snapshotUtcStamp(std::int64_t micros) {
    // Rounds towards minus infinity, so the remainder is never negative. For -1 this gives second
    // -1 and remainder 999999; plain division would give second 0 and remainder -1.
    std::int64_t secs = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
    std::int64_t rest = micros - secs * 1000000;
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    char buf[64];
    // Dashes stand in the time part because Windows does not allow colons in file names, and
    // restore puts this stamp into the backup's name.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d-%02d-%02d-%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(rest / 1000));
    std::string out = buf;
    // Microseconds are added only when they are not zero: a remainder of 123456 ends in
    // "-123456Z", one of 123000 in "-123Z".
    if (rest % 1000) {
        std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(rest % 1000));
        out += buf;
    }
    return out + "Z";
}

// A damaged file that SQLite can still read is returned with integrityOk false, and the caller
// must test that. Exceptions are for files that are missing or cannot be read. modifiedAt stays
// empty here.
SnapshotInfo inspectSnapshot(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) throw SnapshotException("snapshot not found: " + utf8(file));
    auto size = fs::file_size(file, ec);
    if (ec) throw SnapshotException("inspect failed: cannot stat " + utf8(file) + ": " + ec.message());
    SnapshotInfo info;
    info.path = utf8(absolutePath(file));
    info.sizeBytes = static_cast<std::int64_t>(size);
    try {
        Connection c(file, SQLITE_OPEN_READONLY);
        info.userVersion = readUserVersion(c);
        info.integrityOk = readIntegrityOk(c);
    } catch (const std::exception& e) {
        throw SnapshotException("inspect failed: cannot read " + utf8(file) + ": " + e.what());
    }
    return info;
}

SnapshotInfo createDatabaseSnapshot(const fs::path& liveFile, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(liveFile, ec)) throw SnapshotException("source database not found: " + utf8(liveFile));
    fs::path absTarget = absolutePath(target);
    // The copy is made and checked under a temporary name: a half-written or unverified file
    // must never stand under a snapshot's name, where listing would offer it for a restore.
    fs::path part = absTarget;
    part += ".part";
    // Ignores its own errors, so the failure that led here is the one reported.
    auto discardPart = [&] {
        std::error_code ignored;
        fs::remove(part, ignored);
    };
    try {
        // An existing target is deleted before the copy starts, so after a later failure no file
        // stands under that name.
        if (fs::exists(absTarget)) fs::remove(absTarget);
        if (absTarget.has_parent_path()) fs::create_directories(absTarget.parent_path());
        // VACUUM INTO refuses a file that already has content, so a leftover from an interrupted
        // run must go.
        if (fs::exists(part)) fs::remove(part);
        // Opened without the create flag: a live file that vanished in the meantime is an error,
        // not a new empty database.
        Connection c(absolutePath(liveFile), SQLITE_OPEN_READWRITE);
        // Bound, never spliced: the target path is a value.
        std::string partText = utf8(part);
        c.column("VACUUM INTO ?", &partText);
    } catch (const std::exception& e) {
        discardPart();
        throw SnapshotException(std::string("vacuum failed: ") + e.what());
    }
    SnapshotInfo info;
    try {
        info = inspectSnapshot(part);
    } catch (const std::exception& e) {
        discardPart();
        throw SnapshotException(std::string("inspect failed: ") + e.what());
    }
    if (!info.integrityOk) {
        discardPart();
        throw SnapshotException("inspect failed: integrity_check did not return exactly \"ok\" (" + utf8(absTarget) + ")");
    }
    try {
        fs::rename(part, absTarget);
    } catch (const std::exception& e) {
        discardPart();
        throw SnapshotException(std::string("vacuum failed: ") + e.what());
    }
    // The inspection saw the temporary name, so the path is set to the final one.
    info.path = utf8(absTarget);
    return info;
}

// A folder that does not exist gives an empty result, not an error. Damaged but readable files are
// listed among the snapshots with integrityOk false.
SnapshotListResult listSnapshots(const fs::path& folder) {
    SnapshotListResult result;
    fs::path absFolder = absolutePath(folder);
    std::error_code ec;
    if (!fs::exists(absFolder, ec)) return result;
    std::vector<fs::path> files;
    try {
        for (const auto& entry : fs::directory_iterator(absFolder)) {
            // is_regular_file follows links, so a link to a file needs the second test to be left
            // out.
            if (!entry.is_regular_file() || entry.is_symlink()) continue;
            std::string name = fileNameOf(utf8(entry.path()));
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            // Compared in lower case, so "Plan.DB" counts. Names ending in ".part", ".bak" or
            // "-wal" do not.
            if (lower.size() >= 4 && lower.ends_with(".db")) files.push_back(entry.path());
        }
    } catch (const std::exception& e) {
        throw SnapshotException("list failed: cannot read " + utf8(absFolder) + ": " + e.what());
    }
    // Directory order is unspecified; sorting here gives the unreadable list a fixed order.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        try {
            SnapshotInfo info = inspectSnapshot(f);
            info.modifiedAt = readModifiedAt(f);
            result.snapshots.push_back(std::move(info));
        } catch (const SnapshotException&) {
            result.unreadable.push_back(utf8(absolutePath(f)));
        }
    }
    // Files with a known time come before those without, and equal times fall back to the path.
    // Times 1000, none and 2000 come out as 2000, 1000, none.
    std::stable_sort(result.snapshots.begin(), result.snapshots.end(), [](const SnapshotInfo& a, const SnapshotInfo& b) {
        if (a.modifiedAt && b.modifiedAt && *a.modifiedAt != *b.modifiedAt) return *a.modifiedAt > *b.modifiedAt;
        if (a.modifiedAt.has_value() != b.modifiedAt.has_value()) return a.modifiedAt.has_value();
        return a.path < b.path;
    });
    return result;
}

// Each check that can reject the snapshot runs before the live file is touched, so a rejected
// snapshot leaves the live data as it was.
RestoreInfo restoreDatabaseSnapshot(const fs::path& snapshot, const fs::path& liveFile) {
    SnapshotInfo info;
    try {
        info = inspectSnapshot(snapshot);
    } catch (const SnapshotException& e) {
        throw SnapshotException("snapshot integrity check failed: " + e.message());
    }
    if (!info.integrityOk)
        throw SnapshotException("snapshot integrity check failed: " + info.path + " integrity_check != ok");
    // A file from a newer program, or one that is not ours, would replace the user's data with
    // something this program cannot open.
    if (info.userVersion > kNewestKnownVersion)
        throw SnapshotException("snapshot integrity check failed: " + info.path + " has schema version " +
                                std::to_string(info.userVersion) + ", newer than " +
                                std::to_string(kNewestKnownVersion));
    // An empty file is a valid database to SQLite and passes the integrity check at version 0, so
    // the tables are looked up by name.
    try {
        Connection c(snapshot, SQLITE_OPEN_READONLY);
        auto names = c.column("SELECT name FROM sqlite_master WHERE type = 'table'");
        std::set<std::string> have;
        for (auto& n : names)
            if (n) have.insert(*n);
        std::string missing;
        for (const auto& t : coreTables())
            if (!have.count(t)) missing += (missing.empty() ? "" : ", ") + t;
        if (!missing.empty())
            throw SnapshotException("snapshot integrity check failed: " + info.path + " lacks the tables " + missing);
    } catch (const SnapshotException&) {
        // Passed on as it is, so the handler below does not wrap the message a second time.
        throw;
    } catch (const std::exception& e) {
        throw SnapshotException("snapshot integrity check failed: " + std::string(e.what()));
    }

    // Integrity and tables are not enough: a file missing a column the start needs would be
    // restored and then fail every start. Open a scratch copy the way the start does.
    checkOpensAsAtStart(snapshot, liveFile, info.path);

    RestoreInfo result;
    try {
        std::error_code ec;
        if (fs::exists(liveFile, ec)) {
            // Committed rows still in the write-ahead log belong in the backup too.
            try {
                // The inner block closes this connection before the file is copied.
                Connection c(liveFile, SQLITE_OPEN_READWRITE);
                c.exec("PRAGMA wal_checkpoint(TRUNCATE);");
            } catch (const std::exception& e) {
                // Not fatal: rows that stayed in the log are saved by copying the log itself
                // further down.
                std::fprintf(stderr, "db.snapshot.checkpoint.error=%s\n", e.what());
            }
            fs::path backup = withSuffix(liveFile, ".pre-restore-" + snapshotUtcStamp(nowMicros()) + ".bak");
            fs::copy_file(liveFile, backup, fs::copy_options::overwrite_existing);
            // If the checkpoint could not run, keep the log beside the copy, where SQLite finds it.
            fs::path wal = withSuffix(liveFile, "-wal");
            if (fs::exists(wal) && fs::file_size(wal) > 0)
                fs::copy_file(wal, withSuffix(backup, "-wal"), fs::copy_options::overwrite_existing);
            // Stays empty when there was no live file to back up.
            result.backupPath = utf8(backup);
        }
        if (liveFile.has_parent_path()) fs::create_directories(liveFile.parent_path());
        // Comes last, once the backup is complete; if it fails, the backup is still on disk.
        replaceFileContents(snapshot, liveFile);
    } catch (const SnapshotException&) {
        throw;
    } catch (const std::exception& e) {
        throw SnapshotException(std::string("restore failed: ") + e.what());
    }
    return result;
}

} // namespace zp
